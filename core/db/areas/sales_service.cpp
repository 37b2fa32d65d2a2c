// Sales and returns: each operation hands its work to the worker with copies
// of its arguments.
#include "core/db/areas/sales_service.h"

#include "core/db/areas/ledger.h"
#include "core/db/areas/sales.h"
#include "core/db/database_worker.h"

QCoro::Task<qint64> SalesService::insertSale(Sale sale, QList<SaleItem> items, std::optional<qint64> debtCustomerId,
                                             double unpaidAmount)
{
    // The till code comes from the database connection and not from the caller, so the sale is
    // stored under this PC's till whatever the incoming record holds.
    sale.tillCode = m_db.tillCode();
    // The lambda captures copies of the sale, its lines and the debt arguments, so the work that
    // runs later on the worker does not rely on this coroutine's parameters.
    return m_db.run([sale, items, debtCustomerId, unpaidAmount](DbConnection& db) {
        return sales::insertSale(db, sale, items, debtCustomerId, unpaidAmount);
    });
}

QCoro::Task<Sale> SalesService::storeSale(Sale sale, QList<SaleItem> items, std::optional<qint64> debtCustomerId,
                                          double unpaidAmount)
{
    // This is set before the sale goes to the worker because sales::storeSale draws the receipt
    // number from this till's counter.
    sale.tillCode = m_db.tillCode();
    // On a server the sale takes the server's time, so the tills' sales keep
    // one order and their days whatever a PC's clock says.
    if (const qint64 offset = m_db.serverClockOffsetMs())
        sale.createdAt = sale.createdAt.addMSecs(offset);
    // An offset of 0 leaves createdAt as given. An offset of 1500 moves 10:00:00.000 to
    // 10:00:01.500.
    return m_db.run([sale, items, debtCustomerId, unpaidAmount](DbConnection& db) {
        return sales::storeSale(db, sale, items, debtCustomerId, unpaidAmount);
    });
}

QCoro::Task<QList<SaleItem>> SalesService::getSaleItems(qint64 saleId)
{
    return m_db.run([saleId](DbConnection& db) { return sales::getSaleItems(db, saleId); });
}

QCoro::Task<QList<SaleSummary>> SalesService::getSalesPage(QString search, std::optional<SalePageKey> after, int limit)
{
    // The search is passed untrimmed. sales::getSalesPage trims it and checks the limit, so a
    // limit of 0 comes back as an InvalidInputError when the task is awaited.
    return m_db.run([search, after, limit](DbConnection& db) { return sales::getSalesPage(db, search, after, limit); });
}

QCoro::Task<QList<Sale>> SalesService::getCustomerSalesPage(qint64 customerId, std::optional<SalePageKey> after,
                                                            int limit)
{
    return m_db.run([customerId, after, limit](DbConnection& db) {
        return sales::getCustomerSalesPage(db, customerId, after, limit);
    });
}

QCoro::Task<StoredReturn> SalesService::storeReturn(ReturnModel returnModel, QList<ReturnItem> items)
{
    // The return gets no till code or clock shift here. Its fields reach sales::storeReturn as the
    // caller gave them.
    return m_db.run([returnModel, items](DbConnection& db) { return sales::storeReturn(db, returnModel, items); });
}

QCoro::Task<QMap<qint64, qint64>> SalesService::getReturnedQuantities(qint64 saleId)
{
    return m_db.run([saleId](DbConnection& db) { return sales::getReturnedQuantities(db, saleId); });
}

QCoro::Task<double> SalesService::getReturnedAmountForSale(qint64 saleId)
{
    return m_db.run([saleId](DbConnection& db) { return sales::getReturnedAmountForSale(db, saleId); });
}
