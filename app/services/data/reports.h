#pragma once
// Read-only figures for the dashboard, the reports screen and the workbook,
// as plain work on an open connection. Periods compare the ISO-8601 texts of
// their ends with created_at, both ends included. Money is summed in cents.
#include "models/sale.h"
#include "models/shop_figures.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class SqliteConnection;

namespace reports
{

SalesTotals getSalesSummary(SqliteConnection& db);
double getTotalProfit(SqliteConnection& db);
ProfitFigures getProfitRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
// Day key (ISO-8601 text of the day's first instant: its local midnight, or
// the first valid time where the clock jumps over midnight) -> that day's
// sales, in day order, every day of the period present.
QList<QPair<QString, double>> getDailySalesRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
QList<Sale> getSalesByDateRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
// At most ten products, most pieces first.
QList<ProductSales> rawTopProducts(SqliteConnection& db, const QString& start, const QString& end);
// The sellers of the period's sales, most sold first; sales without a seller
// have no row.
QList<SellerSales> getMonthlySalesBySeller(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
// Sale id -> amount returned on it within the period.
QMap<qint64, money::Cents> getReturnsBySale(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
// Everything the dashboard shows, for the week that ends at `now`.
DashboardFigures dashboardFigures(SqliteConnection& db, const QDateTime& now);
// A period's count, revenue and days with sales, both ends included.
PeriodFigures periodFigures(SqliteConnection& db, const QDateTime& start, const QDateTime& end);

// The same figures read straight from the sales, lines and returns, every
// row of the period (or of all time) visited: what a file without summaries
// (opened read-only) is answered with, and the measure the summaries are
// checked against.
namespace scan
{
SalesTotals getSalesSummary(SqliteConnection& db);
double getTotalProfit(SqliteConnection& db);
ProfitFigures getProfitRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
QList<QPair<QString, double>> getDailySalesRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
QList<ProductSales> rawTopProducts(SqliteConnection& db, const QString& start, const QString& end);
QList<SellerSales> getMonthlySalesBySeller(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
PeriodFigures periodFigures(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
} // namespace scan

} // namespace reports

// Running summaries of the sales, kept by the transactions that store sales
// and returns, so that the figures above never read every line. They hold
// counts, pieces and amounts in cents per day (per day and product, per day
// and seller) and per product for all time, never a cost: profits take each
// product's current cost when they are asked for. A marker row records the
// counts and highest ids of sales, sale lines and returns they were built
// from; a file whose marker does not match was written without them.
namespace summaries
{

// True when the file has the summary tables.
bool exist(SqliteConnection& db);
// Creates the tables where missing and rebuilds them from the sales, lines
// and returns when the marker does not match; the caller holds the
// transaction. Does nothing in a file without the shop's sales tables.
void ensure(SqliteConnection& db);
// Throws away and recomputes every summary (within the caller's transaction).
void rebuild(SqliteConnection& db);
// Adds the stored sale (its row and lines) or return; called inside the
// transaction that stored it. Nothing when the file has no summaries.
void addSale(SqliteConnection& db, qint64 saleId);
void addReturn(SqliteConnection& db, qint64 returnId);

} // namespace summaries
