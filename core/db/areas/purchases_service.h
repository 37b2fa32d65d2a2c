#pragma once
// Deliveries from suppliers: stored with their lines, raising stock; a
// supplier's deliveries a page at a time.
// Operations run on the database worker (services/database_service.h) in the
// order they are started; failures are rethrown to the awaiting caller.
#include "core/records/purchase.h"
#include "core/records/purchase_item.h"
#include "core/records/purchase_summary.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class DatabaseService;

class PurchasesService
{
public:
    explicit PurchasesService(DatabaseService& database)
        : m_db(database)
    { }

    // Stores the delivery and raises the stock of every line's product and
    // variant by its pieces, in one transaction. Refused with
    // InvalidInputError, nothing stored, for a line with negative pieces, a
    // cost per piece that is negative or not finite, a variant that is not
    // the product's, or no variant for a product that has variants.
    QCoro::Task<qint64> insertPurchase(Purchase purchase, QList<PurchaseItem> items);
    // Up to `limit` of the supplier's deliveries with their lines, newest
    // first (then by id), starting after `after` when given.
    QCoro::Task<QList<PurchaseWithLines>> getSupplierPurchasesPage(qint64 supplierId,
                                                                   std::optional<PurchasePageKey> after, int limit);
    // How many deliveries the supplier has and their stored totals summed.
    QCoro::Task<SupplierPurchaseTotals> getSupplierPurchaseTotals(qint64 supplierId);

private:
    DatabaseService& m_db;
};
