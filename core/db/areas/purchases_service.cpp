// Deliveries from suppliers: stored with their lines, raising stock.
#include "core/db/areas/purchases_service.h"

#include "core/db/areas/purchases.h"
#include "core/db/database_worker.h"

// The delivery and its lines are captured by copy, so the worker reads its own copies whatever the
// caller does after starting the call.
QCoro::Task<qint64> PurchasesService::insertPurchase(Purchase purchase, QList<PurchaseItem> items)
{
    return m_db.run([purchase, items](DbConnection& db) { return purchases::insertPurchase(db, purchase, items); });
}

QCoro::Task<QList<PurchaseWithLines>>
PurchasesService::getSupplierPurchasesPage(qint64 supplierId, std::optional<PurchasePageKey> after, int limit)
{
    // The optional page key is captured by copy along with the supplier id and the limit.
    return m_db.run(
        [supplierId, after, limit](DbConnection& db) { return purchases::supplierPage(db, supplierId, after, limit); });
}

QCoro::Task<SupplierPurchaseTotals> PurchasesService::getSupplierPurchaseTotals(qint64 supplierId)
{
    return m_db.run([supplierId](DbConnection& db) { return purchases::supplierTotals(db, supplierId); });
}
