#pragma once
// Read-only figures for the dashboard, the reports screen and the workbook,
// as plain work on an open connection. Periods compare the ISO-8601 texts of
// their ends with created_at, both ends included. Money is summed in cents.
#include "models/sale.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantMap>

class SqliteConnection;

namespace reports
{

// "sales_count" and "total_revenue".
QVariantMap getSalesSummary(SqliteConnection& db);
double getTotalProfit(SqliteConnection& db);
// "gross_profit", "total_returns" and "net_profit".
QVariantMap getProfitRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
// Day key (ISO-8601 text of the local midnight) -> that day's sales, in day
// order, every day of the period present.
QList<QPair<QString, double>> getDailySalesRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
QList<Sale> getSalesByDateRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
// At most ten rows of "product_name", "total_qty", "total_revenue".
QList<QVariantMap> rawTopProducts(SqliteConnection& db, const QString& start, const QString& end);
// Rows of "seller_name", "sale_count", "total_sales", "total_returns".
QList<QVariantMap> getMonthlySalesBySeller(SqliteConnection& db, const QDateTime& start, const QDateTime& end);
// Sale id -> amount returned on it within the period.
QMap<qint64, double> getReturnsBySale(SqliteConnection& db, const QDateTime& start, const QDateTime& end);

} // namespace reports
