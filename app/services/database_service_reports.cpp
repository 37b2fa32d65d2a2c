// Reporting: each operation hands its work to the worker with copies of its
// arguments.
#include "services/database_service.h"

#include "services/data/catalogue.h"
#include "services/data/reports.h"
#include "services/database_worker.h"

QCoro::Task<SalesTotals> DatabaseService::getSalesSummary()
{
    // Neither the summary nor the total profit takes an argument, so the lambda captures nothing
    // and returns the reports function's value as the Task result.
    return run([](SqliteConnection& db) { return reports::getSalesSummary(db); });
}

QCoro::Task<double> DatabaseService::getTotalProfit()
{
    return run([](SqliteConnection& db) { return reports::getTotalProfit(db); });
}

QCoro::Task<ProfitFigures> DatabaseService::getProfitRange(QDateTime start, QDateTime end)
{
    // start and end are captured as QDateTime values and handed straight to the range query; no
    // bounds are checked at this level.
    return run([start, end](SqliteConnection& db) { return reports::getProfitRange(db, start, end); });
}

QCoro::Task<QList<QPair<QString, double>>> DatabaseService::getDailySalesRange(QDateTime start, QDateTime end)
{
    return run([start, end](SqliteConnection& db) { return reports::getDailySalesRange(db, start, end); });
}

QCoro::Task<QList<Sale>> DatabaseService::getSalesByDateRange(QDateTime start, QDateTime end)
{
    return run([start, end](SqliteConnection& db) { return reports::getSalesByDateRange(db, start, end); });
}

QCoro::Task<QList<ProductSales>> DatabaseService::rawTopProducts(QString start, QString end)
{
    // Unlike the other range queries, this one takes its bounds as QString, so any conversion of
    // dates into text happens before this call.
    return run([start, end](SqliteConnection& db) { return reports::rawTopProducts(db, start, end); });
}

QCoro::Task<QList<SellerSales>> DatabaseService::getMonthlySalesBySeller(QDateTime start, QDateTime end)
{
    return run([start, end](SqliteConnection& db) { return reports::getMonthlySalesBySeller(db, start, end); });
}

QCoro::Task<QMap<qint64, money::Cents>> DatabaseService::getReturnsBySale(QDateTime start, QDateTime end)
{
    // Returns are keyed by sale id and valued in money::Cents, not as double like the profit
    // figures.
    return run([start, end](SqliteConnection& db) { return reports::getReturnsBySale(db, start, end); });
}

QCoro::Task<DashboardFigures> DatabaseService::getDashboardFigures(QDateTime now)
{
    // The caller supplies now, so the instant that the dashboard figures refer to is fixed outside
    // the query.
    return run([now](SqliteConnection& db) { return reports::dashboardFigures(db, now); });
}

QCoro::Task<PeriodFigures> DatabaseService::getPeriodFigures(QDateTime start, QDateTime end)
{
    return run([start, end](SqliteConnection& db) { return reports::periodFigures(db, start, end); });
}

QCoro::Task<qint64> DatabaseService::getProductCount()
{
    // Both counts come from the catalogue module rather than reports, through the same run call.
    return run([](SqliteConnection& db) { return catalogue::productCount(db); });
}

QCoro::Task<qint64> DatabaseService::getCustomerCount()
{
    return run([](SqliteConnection& db) { return catalogue::customerCount(db); });
}
