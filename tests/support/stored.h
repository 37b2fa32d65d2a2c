#pragma once
// What the program never asks for as a whole but tests check against: every
// product, every sale, all balances, ... read by the data areas' own
// functions on the service's worker, as the program's operations are.
#include "core/db/areas/catalogue.h"
#include "core/db/areas/ledger.h"
#include "core/db/areas/purchases.h"
#include "core/db/areas/reports.h"
#include "core/db/areas/sales.h"
#include "core/db/database_worker.h"

#include <QCoro/QCoroTask>

namespace stored
{

inline QCoro::Task<QList<Product>> allProducts()
{
    return DatabaseService::instance().run([](DbConnection& db) { return catalogue::allProducts(db); });
}

inline QCoro::Task<QList<Product>> searchProducts(QString query)
{
    return DatabaseService::instance().run([query](DbConnection& db) { return catalogue::searchProducts(db, query); });
}

inline QCoro::Task<QHash<qint64, qint64>> variantCounts()
{
    return DatabaseService::instance().run([](DbConnection& db) { return catalogue::variantCounts(db); });
}

inline QCoro::Task<qint64> productCount()
{
    return DatabaseService::instance().run([](DbConnection& db) { return catalogue::productCount(db); });
}

inline QCoro::Task<qint64> lowStockCount()
{
    return DatabaseService::instance().run([](DbConnection& db) { return catalogue::lowStockCount(db); });
}

inline QCoro::Task<QList<Customer>> allCustomers()
{
    return DatabaseService::instance().run([](DbConnection& db) { return catalogue::allCustomers(db); });
}

inline QCoro::Task<qint64> customerCount()
{
    return DatabaseService::instance().run([](DbConnection& db) { return catalogue::customerCount(db); });
}

inline QCoro::Task<QList<Sale>> allSales()
{
    return DatabaseService::instance().run([](DbConnection& db) { return sales::getSales(db); });
}

inline QCoro::Task<QList<Sale>> recentSales(int limit)
{
    return DatabaseService::instance().run([limit](DbConnection& db) { return sales::getRecentSales(db, limit); });
}

// Sale id -> total refunded on it; sales without returns are absent.
inline QCoro::Task<QMap<qint64, double>> returnedAmountsBySale()
{
    return DatabaseService::instance().run([](DbConnection& db) { return sales::getReturnedAmountsBySale(db); });
}

// A debt on one of the customer's sales, checked as the sale's own debt is.
inline QCoro::Task<qint64> insertDebt(qint64 customerId, qint64 saleId, double amount)
{
    return DatabaseService::instance().run(
        [customerId, saleId, amount](DbConnection& db) { return ledger::insertDebt(db, customerId, saleId, amount); });
}

// Customer id -> what the customer still owes.
inline QCoro::Task<QMap<qint64, double>> debtBalances()
{
    return DatabaseService::instance().run([](DbConnection& db) { return ledger::getAllDebtBalances(db); });
}

inline QCoro::Task<QList<Purchase>> purchasesBySupplier(qint64 supplierId)
{
    return DatabaseService::instance().run(
        [supplierId](DbConnection& db) { return purchases::bySupplier(db, supplierId); });
}

inline QCoro::Task<QList<PurchaseItem>> purchaseItems(qint64 purchaseId)
{
    return DatabaseService::instance().run([purchaseId](DbConnection& db) { return purchases::items(db, purchaseId); });
}

inline QCoro::Task<SalesTotals> salesSummary()
{
    return DatabaseService::instance().run([](DbConnection& db) { return reports::getSalesSummary(db); });
}

inline QCoro::Task<double> totalProfit()
{
    return DatabaseService::instance().run([](DbConnection& db) { return reports::getTotalProfit(db); });
}

inline QCoro::Task<QList<QPair<QString, double>>> dailySales(QDateTime start, QDateTime end)
{
    return DatabaseService::instance().run(
        [start, end](DbConnection& db) { return reports::getDailySalesRange(db, start, end); });
}

} // namespace stored
