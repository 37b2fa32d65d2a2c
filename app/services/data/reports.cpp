#include "services/data/reports.h"

#include "models/record_support.h"
#include "services/data/sale_rows.h"
#include "services/sqlite/sqlite_connection.h"
#include "utils/money.h"

#include <QHash>

namespace reports
{

namespace
{

double centsColumn(const SqliteStatement& row, int column)
{
    return money::fromCents(row.columnInt64(column));
}

QString sumOf(const char* amount)
{
    return rows::centsSum(QString::fromLatin1(amount));
}

} // namespace

QVariantMap getSalesSummary(SqliteConnection& db)
{
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT COUNT(*), ") + sumOf("total_amount") + QStringLiteral(" FROM sales"));
    select.step();
    return QVariantMap{{QStringLiteral("sales_count"), select.columnDouble(0)},
                       {QStringLiteral("total_revenue"), centsColumn(select, 1)}};
}

double getTotalProfit(SqliteConnection& db)
{
    // A line whose product is gone (or has no cost) adds nothing.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT ") + sumOf("si.unit_price * si.quantity - p.cost * si.quantity")
                   + QStringLiteral(" FROM sale_items si LEFT JOIN products p ON si.product_id = p.id"));
    select.step();
    return centsColumn(select, 0);
}

QVariantMap getProfitRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT (SELECT ") + sumOf("r.total_amount")
                   + QStringLiteral(" FROM returns r WHERE r.created_at BETWEEN ? AND ?), ")
                   + sumOf("(si.unit_price - COALESCE(p.cost, 0)) * si.quantity")
                   + QStringLiteral(" FROM sale_items si JOIN sales s ON si.sale_id = s.id "
                                    "LEFT JOIN products p ON si.product_id = p.id WHERE s.created_at BETWEEN ? AND ?"));
    select.bindAll(from, to, from, to);
    select.step();
    const money::Cents totalReturns = select.columnInt64(0);
    const money::Cents grossProfit = select.columnInt64(1);
    return QVariantMap{{QStringLiteral("gross_profit"), money::fromCents(grossProfit)},
                       {QStringLiteral("total_returns"), money::fromCents(totalReturns)},
                       {QStringLiteral("net_profit"), money::fromCents(grossProfit - totalReturns)}};
}

QList<QPair<QString, double>> getDailySalesRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    const QDate firstDay = start.toLocalTime().date();
    const QDate lastDay = end.toLocalTime().date();
    auto dayKey = [](const QDate& day) { return records::isoTimestamp(QDateTime(day, QTime(0, 0))); };

    QList<QPair<QString, double>> days;
    QHash<QString, qsizetype> position;
    for (QDate day = firstDay; day.isValid() && day <= lastDay; day = day.addDays(1)) {
        position.insert(dayKey(day), days.size());
        days.append({dayKey(day), 0.0});
    }

    SqliteStatement select = db.prepare(QStringLiteral("SELECT date(created_at) AS day, ") + sumOf("total_amount")
                                        + QStringLiteral(" FROM sales WHERE created_at BETWEEN ? AND ? GROUP BY day"));
    select.bindAll(from, to);
    while (select.step()) {
        const QDate day = QDate::fromString(select.columnText(0), Qt::ISODate);
        if (!day.isValid())
            continue;
        const QString key = dayKey(day);
        const double total = centsColumn(select, 1);
        if (auto found = position.constFind(key); found != position.cend()) {
            days[*found].second = total;
        } else {
            position.insert(key, days.size());
            days.append({key, total});
        }
    }
    return days;
}

QList<Sale> getSalesByDateRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    SqliteStatement select = db.prepare(rows::select(
        rows::kSaleColumns, "FROM sales WHERE created_at BETWEEN ? AND ? ORDER BY created_at DESC, id DESC"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    return rows::readEach(select, rows::readSale);
}

QList<QVariantMap> rawTopProducts(SqliteConnection& db, const QString& start, const QString& end)
{
    SqliteStatement select = db.prepare(
        QStringLiteral("SELECT si.product_name, SUM(si.quantity) AS total_qty, ") + sumOf("si.unit_price * si.quantity")
        + QStringLiteral(" FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE s.created_at BETWEEN ? AND ? "
                         "GROUP BY si.product_name ORDER BY total_qty DESC LIMIT 10"));
    select.bindAll(start, end);
    QList<QVariantMap> top;
    while (select.step()) {
        top.append({{QStringLiteral("product_name"), select.columnValue(0)},
                    {QStringLiteral("total_qty"), select.columnValue(1)},
                    {QStringLiteral("total_revenue"), centsColumn(select, 2)}});
    }
    return top;
}

QList<QVariantMap> getMonthlySalesBySeller(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    // The returns of a sale count whatever their own date.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT s.seller_name, COUNT(*), ") + sumOf("s.total_amount")
                   + QStringLiteral(" AS total_sales, ") + QStringLiteral("SUM((SELECT ") + sumOf("r.total_amount")
                   + QStringLiteral(" FROM returns r WHERE r.sale_id = s.id)) "
                                    "FROM sales s WHERE s.created_at BETWEEN ? AND ? AND s.seller_name != '' "
                                    "GROUP BY s.seller_name ORDER BY total_sales DESC"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    QList<QVariantMap> sellers;
    while (select.step()) {
        sellers.append({{QStringLiteral("seller_name"), select.columnValue(0)},
                        {QStringLiteral("sale_count"), select.columnValue(1)},
                        {QStringLiteral("total_sales"), centsColumn(select, 2)},
                        {QStringLiteral("total_returns"), centsColumn(select, 3)}});
    }
    return sellers;
}

QMap<qint64, double> getReturnsBySale(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT sale_id, ") + sumOf("total_amount")
                   + QStringLiteral(" FROM returns WHERE created_at BETWEEN ? AND ? GROUP BY sale_id"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    QMap<qint64, double> amounts;
    while (select.step())
        amounts.insert(select.columnInt64(0), centsColumn(select, 1));
    return amounts;
}

} // namespace reports
