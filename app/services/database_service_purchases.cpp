// Deliveries from suppliers: stored with their lines, raising stock.
#include "services/database_service.h"
#include "services/sqlite/record_reader.h"

#include "services/stock_movement.h"

// The work lambdas capture by reference: this coroutine's frame keeps the
// arguments alive until the worker has finished with them. Tasks are named
// before they are awaited because g++ 12 destroys temporaries of a co_await
// expression twice; a lambda holding only references is safe either way.

QCoro::Task<qint64> DatabaseService::insertPurchase(Purchase purchase, QList<PurchaseItem> items)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteTransaction transaction(db);

        const qint64 purchaseId = insertNewRow(db,
            QStringLiteral("INSERT INTO purchases (id, supplier_id, total_amount, notes, created_at) "
                           "VALUES (:id, :supplier_id, :total_amount, :notes, :created_at)"),
            purchase.toMap());

        for (const PurchaseItem& item : items) {
            SqliteStatement insertLine = db.prepare(QStringLiteral(
                "INSERT INTO purchase_items (purchase_id, product_id, variant_id, product_name, size, color, "
                "quantity, unit_cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            insertLine.bindAll(purchaseId, item.productId, item.variantId, item.productName, item.size, item.color,
                               item.quantity, item.unitCost);
            insertLine.execute();
            stock::move(db, item.productId, item.variantId, item.size, item.color, qint64(item.quantity));
        }

        transaction.commit();
        return purchaseId;
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<Purchase>> DatabaseService::getPurchasesBySupplier(qint64 supplierId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(
            QStringLiteral("SELECT * FROM purchases WHERE supplier_id = ? ORDER BY created_at DESC, id DESC"));
        select.bindAll(supplierId);
        return readAll<Purchase>(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<PurchaseItem>> DatabaseService::getPurchaseItems(qint64 purchaseId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT * FROM purchase_items WHERE purchase_id = ? ORDER BY id"));
        select.bindAll(purchaseId);
        return readAll<PurchaseItem>(select);
    });
    co_return co_await std::move(task);
}
