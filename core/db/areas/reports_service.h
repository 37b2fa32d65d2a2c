#pragma once
// The shop's figures for the dashboard, the reports screen and the workbook,
// read from the running summaries where the file has them.
// Operations run on the database worker (services/database_service.h) in the
// order they are started; failures are rethrown to the awaiting caller.
#include "core/records/sale.h"
#include "core/records/shop_figures.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class DatabaseService;

class ReportsService
{
public:
    explicit ReportsService(DatabaseService& database)
        : m_db(database)
    { }

    // Everything the dashboard shows, for the week that ends at `now`.
    QCoro::Task<DashboardFigures> getDashboardFigures(QDateTime now);
    // A period's count, revenue and days with sales (both ends included, as
    // getSalesByDateRange).
    QCoro::Task<PeriodFigures> getPeriodFigures(QDateTime start, QDateTime end);
    QCoro::Task<ProfitFigures> getProfitRange(QDateTime start, QDateTime end);
    QCoro::Task<QList<Sale>> getSalesByDateRange(QDateTime start, QDateTime end);
    // At most ten products, most pieces first.
    QCoro::Task<QList<ProductSales>> rawTopProducts(QString start, QString end);
    // The sellers of the period's sales, most sold first.
    QCoro::Task<QList<SellerSales>> getMonthlySalesBySeller(QDateTime start, QDateTime end);
    // Sale id -> amount returned on it within the period.
    QCoro::Task<QMap<qint64, money::Cents>> getReturnsBySale(QDateTime start, QDateTime end);

private:
    DatabaseService& m_db;
};
