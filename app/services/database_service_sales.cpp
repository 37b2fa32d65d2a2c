// Sales and returns: each operation hands its work to the worker with copies
// of its arguments.
#include "services/database_service.h"

#include "services/data/sales.h"
#include "services/database_worker.h"

QCoro::Task<qint64> DatabaseService::insertSale(Sale sale, QList<SaleItem> items)
{
    // This overload passes no debt customer or unpaid amount; the three-argument sales::insertSale
    // handles that case.
    return run([sale, items](SqliteConnection& db) { return sales::insertSale(db, sale, items); });
}

QCoro::Task<qint64> DatabaseService::insertSale(Sale sale, QList<SaleItem> items, std::optional<qint64> debtCustomerId,
                                                double unpaidAmount)
{
    // debtCustomerId and unpaidAmount are copied in alongside the sale, so sales::insertSale
    // receives the sale and its debt details in one lambda on one connection.
    return run([sale, items, debtCustomerId, unpaidAmount](SqliteConnection& db) {
        return sales::insertSale(db, sale, items, debtCustomerId, unpaidAmount);
    });
}

QCoro::Task<QList<Sale>> DatabaseService::getSales()
{
    return run([](SqliteConnection& db) { return sales::getSales(db); });
}

QCoro::Task<QList<Sale>> DatabaseService::getRecentSales(int limit)
{
    // limit is handed on untouched; what zero or a negative value means is decided in
    // sales::getRecentSales.
    return run([limit](SqliteConnection& db) { return sales::getRecentSales(db, limit); });
}

QCoro::Task<QList<SaleItem>> DatabaseService::getSaleItems(qint64 saleId)
{
    return run([saleId](SqliteConnection& db) { return sales::getSaleItems(db, saleId); });
}

QCoro::Task<QMap<qint64, qint64>> DatabaseService::getReturnedQuantities(qint64 saleId)
{
    return run([saleId](SqliteConnection& db) { return sales::getReturnedQuantities(db, saleId); });
}

QCoro::Task<double> DatabaseService::getReturnedAmountForSale(qint64 saleId)
{
    return run([saleId](SqliteConnection& db) { return sales::getReturnedAmountForSale(db, saleId); });
}

QCoro::Task<QMap<qint64, double>> DatabaseService::getReturnedAmountsBySale()
{
    return run([](SqliteConnection& db) { return sales::getReturnedAmountsBySale(db); });
}

QCoro::Task<QList<SaleSummary>> DatabaseService::getSalesPage(QString search, std::optional<SalePageKey> after,
                                                              int limit)
{
    // search, after and limit pass through unchanged; sales::getSalesPage interprets an empty
    // search string or an absent key.
    return run([search, after, limit](SqliteConnection& db) { return sales::getSalesPage(db, search, after, limit); });
}

QCoro::Task<QList<Sale>> DatabaseService::getCustomerSalesPage(qint64 customerId, std::optional<SalePageKey> after,
                                                               int limit)
{
    // This uses the same paging scheme as getSalesPage, with a customer id in place of a search
    // text.
    return run([customerId, after, limit](SqliteConnection& db) {
        return sales::getCustomerSalesPage(db, customerId, after, limit);
    });
}

QCoro::Task<StoredReturn> DatabaseService::storeReturn(ReturnModel returnModel, QList<ReturnItem> items)
{
    // The return header and its items travel in one lambda, so storeReturn receives both on the
    // same connection and reports the outcome as a StoredReturn.
    return run([returnModel, items](SqliteConnection& db) { return sales::storeReturn(db, returnModel, items); });
}
