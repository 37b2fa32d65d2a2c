#pragma once
// Read-only figures for the dashboard, the reports screen and the workbook,
// as plain work on an open connection. Periods compare the ISO-8601 texts of
// their ends with created_at, both ends included. Money is summed in cents.
#include "core/records/sale.h"
#include "core/records/shop_figures.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class DbConnection;

namespace reports
{

SalesTotals getSalesSummary(DbConnection& db);
double getTotalProfit(DbConnection& db);
ProfitFigures getProfitRange(DbConnection& db, const QDateTime& start, const QDateTime& end);
// Day key (ISO-8601 text of the day's first instant: its local midnight, or
// the first valid time where the clock jumps over midnight) -> that day's
// sales, in day order, every day of the period present.
QList<QPair<QString, double>> getDailySalesRange(DbConnection& db, const QDateTime& start, const QDateTime& end);
QList<Sale> getSalesByDateRange(DbConnection& db, const QDateTime& start, const QDateTime& end);
// At most ten products, most pieces first.
QList<ProductSales> rawTopProducts(DbConnection& db, const QString& start, const QString& end);
// The sellers of the period's sales, most sold first; sales without a seller
// have no row.
QList<SellerSales> getMonthlySalesBySeller(DbConnection& db, const QDateTime& start, const QDateTime& end);
// Sale id -> amount returned on it within the period.
QMap<qint64, money::Cents> getReturnsBySale(DbConnection& db, const QDateTime& start, const QDateTime& end);
// Everything the dashboard shows, for the week that ends at `now`.
DashboardFigures dashboardFigures(DbConnection& db, const QDateTime& now);
// A period's count, revenue and days with sales, both ends included.
PeriodFigures periodFigures(DbConnection& db, const QDateTime& start, const QDateTime& end);

// The same figures read straight from the sales, lines and returns, every
// row of the period (or of all time) visited: what a file without summaries
// (opened read-only) is answered with, and the measure the summaries are
// checked against.
namespace scan
{
SalesTotals getSalesSummary(DbConnection& db);
double getTotalProfit(DbConnection& db);
ProfitFigures getProfitRange(DbConnection& db, const QDateTime& start, const QDateTime& end);
QList<QPair<QString, double>> getDailySalesRange(DbConnection& db, const QDateTime& start, const QDateTime& end);
QList<ProductSales> rawTopProducts(DbConnection& db, const QString& start, const QString& end);
QList<SellerSales> getMonthlySalesBySeller(DbConnection& db, const QDateTime& start, const QDateTime& end);
PeriodFigures periodFigures(DbConnection& db, const QDateTime& start, const QDateTime& end);
} // namespace scan

} // namespace reports
