// The shop's figures: each operation hands its work to the worker with copies
// of its arguments.
#include "core/db/areas/reports_service.h"

#include "core/db/areas/catalogue.h"
#include "core/db/areas/reports.h"
#include "core/db/database_worker.h"

// `now` is captured by value, so the queued work keeps its own copy of the instant after this call
// has returned and the caller's argument has gone away.
QCoro::Task<DashboardFigures> ReportsService::getDashboardFigures(QDateTime now)
{
    return m_db.run([now](DbConnection& db) { return reports::dashboardFigures(db, now); });
}

// Each method here has the same shape: its arguments are copied into a lambda that calls the
// matching reports function on the worker's connection, and the task from m_db.run is handed back
// as it is, without being awaited here.
QCoro::Task<PeriodFigures> ReportsService::getPeriodFigures(QDateTime start, QDateTime end)
{
    return m_db.run([start, end](DbConnection& db) { return reports::periodFigures(db, start, end); });
}

QCoro::Task<ProfitFigures> ReportsService::getProfitRange(QDateTime start, QDateTime end)
{
    return m_db.run([start, end](DbConnection& db) { return reports::getProfitRange(db, start, end); });
}

QCoro::Task<QList<Sale>> ReportsService::getSalesByDateRange(QDateTime start, QDateTime end)
{
    return m_db.run([start, end](DbConnection& db) { return reports::getSalesByDateRange(db, start, end); });
}

// The period's ends arrive here as text, not as QDateTime, and go to reports::rawTopProducts
// unchanged.
QCoro::Task<QList<ProductSales>> ReportsService::rawTopProducts(QString start, QString end)
{
    return m_db.run([start, end](DbConnection& db) { return reports::rawTopProducts(db, start, end); });
}

QCoro::Task<QList<SellerSales>> ReportsService::getMonthlySalesBySeller(QDateTime start, QDateTime end)
{
    return m_db.run([start, end](DbConnection& db) { return reports::getMonthlySalesBySeller(db, start, end); });
}

QCoro::Task<QMap<qint64, money::Cents>> ReportsService::getReturnsBySale(QDateTime start, QDateTime end)
{
    return m_db.run([start, end](DbConnection& db) { return reports::getReturnsBySale(db, start, end); });
}
