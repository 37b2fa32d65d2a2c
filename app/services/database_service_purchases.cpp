// Deliveries from suppliers: stored with their lines, raising stock.
#include "services/database_service.h"
#include "services/database_worker.h"

#include "services/data/purchases.h"
#include "services/database_worker.h"

QCoro::Task<qint64> DatabaseService::insertPurchase(Purchase purchase, QList<PurchaseItem> items)
{
    // The purchase and its items are captured by value, so the caller's objects may change or go
    // away after this call without affecting what the lambda works on.
    return run([purchase, items](SqliteConnection& db) { return purchases::insertPurchase(db, purchase, items); });
}

QCoro::Task<QList<PurchaseWithLines>>
DatabaseService::getSupplierPurchasesPage(qint64 supplierId, std::optional<PurchasePageKey> after, int limit)
{
    // after and limit are passed unchanged to purchases::supplierPage, which decides what a
    // missing key and the page size mean.
    return run([supplierId, after, limit](SqliteConnection& db) {
        return purchases::supplierPage(db, supplierId, after, limit);
    });
}

QCoro::Task<SupplierPurchaseTotals> DatabaseService::getSupplierPurchaseTotals(qint64 supplierId)
{
    // The totals for one supplier come back as the SupplierPurchaseTotals built by
    // purchases::supplierTotals.
    return run([supplierId](SqliteConnection& db) { return purchases::supplierTotals(db, supplierId); });
}

QCoro::Task<QList<Purchase>> DatabaseService::getPurchasesBySupplier(qint64 supplierId)
{
    return run([supplierId](SqliteConnection& db) { return purchases::bySupplier(db, supplierId); });
}

QCoro::Task<QList<PurchaseItem>> DatabaseService::getPurchaseItems(qint64 purchaseId)
{
    return run([purchaseId](SqliteConnection& db) { return purchases::items(db, purchaseId); });
}
