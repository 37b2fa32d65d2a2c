/*
 * Stores a supplier delivery and its lines inside one SqliteTransaction, raising stock line by
 * line through stock::move. It also reads deliveries and their lines back and sums delivery lines
 * in integer cents.
 */
#include "services/data/purchases.h"

#include "services/data/catalogue_rows.h"
#include "services/sqlite/record_reader.h"
#include "services/sqlite/sqlite_connection.h"
#include "services/sqlite/sqlite_transaction.h"
#include "services/stock_movement.h"

namespace purchases
{

qint64 insertPurchase(SqliteConnection& db, const Purchase& purchase, const QList<PurchaseItem>& items)
{
    // The header row, every line and every stock movement commit together, or none of them do.
    SqliteTransaction transaction(db);

    QVariantMap row = purchase.toMap();
    // The total from toMap is replaced by the given total rounded to the cent. It is never checked
    // against the lines.
    row.insert(QStringLiteral("total_amount"), money::round(purchase.totalAmount));
    const qint64 purchaseId =
        insertNewRow(db,
                     QStringLiteral("INSERT INTO purchases (id, supplier_id, total_amount, notes, created_at) "
                                    "VALUES (:id, :supplier_id, :total_amount, :notes, :created_at)"),
                     row);

    // Lines are inserted and stocked in list order, each pointing to purchaseId.
    for (const PurchaseItem& item : items) {
        SqliteStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO purchase_items (purchase_id, product_id, variant_id, product_name, size, color, "
            "quantity, unit_cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insertLine.bindAll(purchaseId, item.productId, item.variantId, item.productName, item.size, item.color,
                           item.quantity, money::round(item.unitCost));
        insertLine.execute();
        // The line's quantity moves stock up for that product and variant, inside the same
        // transaction. No stock change is committed unless every line and its movement succeed.
        stock::move(db, item.productId, item.variantId, item.size, item.color, qint64(item.quantity));
    }

    transaction.commit();
    return purchaseId;
}

QList<Purchase> bySupplier(SqliteConnection& db, qint64 supplierId)
{
    static const QString sql =
        rows::select(rows::kPurchaseColumns, "FROM purchases WHERE supplier_id = ? ORDER BY created_at DESC, id DESC");
    SqliteStatement statement = db.prepare(sql);
    statement.bindAll(supplierId);
    return rows::readEach(statement, rows::readPurchase);
}

QList<PurchaseItem> items(SqliteConnection& db, qint64 purchaseId)
{
    static const QString sql =
        rows::select(rows::kPurchaseItemColumns, "FROM purchase_items WHERE purchase_id = ? ORDER BY id");
    SqliteStatement statement = db.prepare(sql);
    statement.bindAll(purchaseId);
    return rows::readEach(statement, rows::readPurchaseItem);
}

money::Cents linesTotal(const QList<PurchaseItem>& items)
{
    money::Cents total = 0;
    // Each unit cost is turned into cents before multiplying, so the sum stays in integers: three
    // pieces at 2.50 add 250 × 3 = 750.
    for (const PurchaseItem& item : items)
        total += money::toCents(item.unitCost) * item.quantity;
    return total;
}

} // namespace purchases
