/*
 * Stores supplier deliveries and reads them back through prepared statements on the caller's
 * connection. insertPurchase opens a transaction, runs checkDelivery on the same connection,
 * inserts the delivery row and then each line, and applies the stock moves for all lines at once
 * before committing. supplierPage pages by the pair (created_at text, id): storedStamp fetches the
 * exact stored text of the previous page's last delivery, and one IN query fills in the lines of
 * the whole page. supplierTotals and linesTotal work in cents.
 */
#include "core/db/areas/purchases.h"

#include "core/db/areas/catalogue_rows.h"
#include "core/db/areas/sale_rows.h"
#include "core/db/areas/write_checks.h"
#include "core/db/data_errors.h"
#include "core/db/engine/db_connection.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/engine/record_reader.h"
#include "core/db/stock_movement.h"
#include "core/records/record_support.h"

#include <QByteArray>
#include <QHash>

#include <string>

namespace purchases
{

namespace
{

// Everything insertPurchase stores checked first, inside its transaction:
// at least one line; the total and every cost per piece finite, whole cents
// and not negative; the supplier, when named, stored; every line of
// 1 … checks::kMaxLinePieces pieces of a product that exists and, when it has
// variants, of one of its variants; no stock figure driven past its bound.
void checkDelivery(DbConnection& db, const Purchase& purchase, const QList<PurchaseItem>& items)
{
    // Every refusal names insertPurchase; line-level checks pass the line number i + 1, and
    // delivery-level checks pass 0.
    constexpr char kOperation[] = "insertPurchase";
    checks::someLines(kOperation, items.size());
    checks::amount(kOperation, "total_amount", 0, purchase.totalAmount);
    if (purchase.supplierId)
        checks::requireExisting(db, kOperation, "supplier_id", 0, checks::Table::Supplier, *purchase.supplierId);
    // Each line's change is added to moves and check() runs once after the loop, so it sees the
    // changes of all lines together.
    checks::StockChanges moves;
    for (int i = 0; i < items.size(); ++i) {
        const PurchaseItem& item = items[i];
        checks::linePieces(kOperation, i + 1, item.quantity);
        checks::amount(kOperation, "unit_cost", i + 1, item.unitCost);
        checks::lineProduct(db, kOperation, i + 1, item.productId, item.variantId, item.size, item.color);
        moves.add(item.productId, item.variantId, item.quantity);
    }
    moves.check(db, kOperation);
}

// The stored created_at text of the page's last delivery, so the next page
// starts exactly after what was stored; a delivery gone meanwhile falls back
// to the text this program would have stored.
QString storedStamp(DbConnection& db, const PurchasePageKey& key)
{
    // The null test also sends a delivery stored without created_at to the rebuilt text built from
    // the key's timestamp and microseconds.
    DbStatement select = db.prepare(QStringLiteral("SELECT created_at FROM purchases WHERE id = ?"));
    select.bindAll(key.id);
    if (select.step() && !select.columnIsNull(0))
        return select.columnText(0);
    return records::isoTimestamp(key.createdAt, key.createdAtMicros);
}

} // namespace

qint64 insertPurchase(DbConnection& db, const Purchase& purchase, const QList<PurchaseItem>& items)
{
    // The transaction is opened before the checks, so what checkDelivery reads and what the
    // inserts below write share one transaction; a throw from any step leaves commit() unreached.
    DbTransaction transaction(db);
    checkDelivery(db, purchase, items);

    QVariantMap row = purchase.toMap();
    // The total is rounded to the cent before it is stored, replacing whatever toMap put under
    // total_amount.
    row.insert(QStringLiteral("total_amount"), money::round(purchase.totalAmount));
    const qint64 purchaseId =
        insertNewRow(db,
                     QStringLiteral("INSERT INTO purchases (supplier_id, total_amount, notes, created_at) "
                                    "VALUES (:supplier_id, :total_amount, :notes, :created_at) RETURNING id"),
                     row);

    // Movements are gathered while the lines are inserted and applied in a single moveAll call
    // after the last line.
    QList<stock::Movement> moves;
    for (const PurchaseItem& item : items) {
        DbStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO purchase_items (purchase_id, product_id, variant_id, product_name, size, color, "
            "quantity, unit_cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insertLine.bindAll(purchaseId, item.productId, item.variantId, item.productName, item.size, item.color,
                           item.quantity, money::round(item.unitCost));
        insertLine.execute();
        moves.append({item.productId, item.variantId, item.size, item.color, qint64(item.quantity)});
    }
    stock::moveAll(db, moves, stock::WhenVariantGone::Refuse);

    // Commit comes only after the delivery, every line and the stock moves have succeeded; the id
    // is returned after that.
    transaction.commit();
    return purchaseId;
}

QList<Purchase> bySupplier(DbConnection& db, qint64 supplierId)
{
    static const QString sql =
        rows::select(rows::kPurchaseColumns, "FROM purchases WHERE supplier_id = ? ORDER BY created_at DESC, id DESC");
    DbStatement statement = db.prepare(sql);
    statement.bindAll(supplierId);
    return rows::readEach(statement, rows::readPurchase);
}

QList<PurchaseItem> items(DbConnection& db, qint64 purchaseId)
{
    static const QString sql =
        rows::select(rows::kPurchaseItemColumns, "FROM purchase_items WHERE purchase_id = ? ORDER BY id");
    DbStatement statement = db.prepare(sql);
    statement.bindAll(purchaseId);
    return rows::readEach(statement, rows::readPurchaseItem);
}

QList<PurchaseWithLines> supplierPage(DbConnection& db, qint64 supplierId, const std::optional<PurchasePageKey>& after,
                                      int limit)
{
    if (limit < 1)
        throw InvalidInputError("supplierPage: the limit " + std::to_string(limit) + " is below 1");

    QList<PurchaseWithLines> page;
    {
        static const QString first = rows::select(
            rows::kPurchaseColumns, "FROM purchases WHERE supplier_id = ? ORDER BY created_at DESC, id DESC LIMIT ?");
        // The row-value comparison takes rows strictly after the key: with rows (T, 7), (T, 5) and
        // (S, 9), where T sorts after S, a key of (T, 7) starts the next page at (T, 5).
        static const QString next = rows::select(rows::kPurchaseColumns,
                                                 "FROM purchases WHERE supplier_id = ? AND (created_at, id) < (?, ?) "
                                                 "ORDER BY created_at DESC, id DESC LIMIT ?");
        DbStatement select = db.prepare(after ? next : first);
        if (after)
            select.bindAll(supplierId, storedStamp(db, *after), after->id, limit);
        else
            select.bindAll(supplierId, limit);
        while (select.step())
            page.append(PurchaseWithLines{rows::readPurchase(select), {}});
    }
    // An empty page returns here, so the IN list built below always holds at least one
    // placeholder.
    if (page.isEmpty())
        return page;

    // The page's ids are consecutive in (created_at, id) order, not in id
    // order: the lines are read by the list of ids.
    QHash<qint64, qsizetype> slot;
    // For three deliveries, ids becomes "?, ?, ?" and each id is bound to its 1-based position
    // below; slot maps each id to its index in page.
    QString ids;
    for (qsizetype i = 0; i < page.size(); ++i) {
        slot.insert(page[i].purchase.id.value_or(0), i);
        ids += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    DbStatement lines =
        db.prepare(rows::select(rows::kPurchaseItemColumns, "FROM purchase_items WHERE purchase_id IN (") + ids
                   + QStringLiteral(") ORDER BY purchase_id, id"));
    for (qsizetype i = 0; i < page.size(); ++i)
        lines.bind(int(i + 1), page[i].purchase.id.value_or(0));
    // Lines arrive ordered by purchase_id and then id, so each delivery's lines are appended in
    // stored order; column 1 is read as the line's delivery id.
    while (lines.step()) {
        const auto at = slot.constFind(lines.columnInt64(1));
        if (at != slot.constEnd())
            page[*at].lines.append(rows::readPurchaseItem(lines));
    }
    return page;
}

SupplierPurchaseTotals supplierTotals(DbConnection& db, qint64 supplierId)
{
    // COALESCE gives a supplier without deliveries a count of 0 and a sum of 0; an aggregate
    // without GROUP BY yields exactly one row, so a single step() always finds it.
    static const QString sql = QStringLiteral("SELECT COUNT(*), COALESCE(")
        + rows::centsSum(QStringLiteral("total_amount")) + QStringLiteral(", 0) FROM purchases WHERE supplier_id = ?");
    DbStatement select = db.prepare(sql);
    select.bindAll(supplierId);
    select.step();
    return SupplierPurchaseTotals{select.columnInt64(0), money::fromCents(select.columnInt64(1))};
}

money::Cents linesTotal(const QList<PurchaseItem>& items)
{
    money::Cents total = 0;
    for (const PurchaseItem& item : items)
        total += money::toCents(item.unitCost) * item.quantity;
    return total;
}

} // namespace purchases
