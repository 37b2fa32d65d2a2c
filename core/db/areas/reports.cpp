/*
 * Computes sales, profit, returns and seller figures for reports and the dashboard. Most figures
 * can be had in two ways: the scan namespace reads the base tables directly, while the outer
 * functions, when summaries::exist reports summary tables, read whole days (and whole months, for
 * products) from those tables instead. spanOf cuts a period into summary days plus two corrections
 * from the base tables: part of the first day is subtracted, and the last day's rows up to the end
 * are added. bindSpan binds those bounds by name into each statement. Amounts are summed in cents
 * and turned into money only at the end.
 */
#include "core/db/areas/reports.h"

#include "core/base/money.h"
#include "core/db/areas/catalogue.h"
#include "core/db/areas/sale_rows.h"
#include "core/db/areas/sales.h"
#include "core/db/areas/summaries.h"
#include "core/db/engine/db_connection.h"
#include "core/db/engine/sql_dialect.h"
#include "core/records/record_support.h"
#include "core/rules/report_period.h"

#include <QHash>

namespace reports
{

namespace
{

double centsColumn(const DbStatement& row, int column)
{
    return money::fromCents(row.columnInt64(column));
}

QString sumOf(const char* amount)
{
    return rows::centsSum(QString::fromLatin1(amount));
}

// A period [from, to] of created_at texts split for the summaries, whose day
// key is the first ten characters of created_at. A text lies at or after a
// ten-character key exactly when its first ten characters do, so the days
// [first key, last key) come whole from the summaries; the rows of the first
// day stamped before `from` are taken off and the rows from the last key up to
// `to` added, both read from the base tables by the created_at index. A
// period within one day is read from the base tables only.
struct Span
{
    QString keyFrom, keyTo; // summary days: keyFrom <= day < keyTo
    QString minusFrom, minusTo; // base rows taken off: minusFrom <= created_at < minusTo
    QString plusFrom, plusTo; // base rows added: created_at BETWEEN plusFrom AND plusTo
};

Span spanOf(const QString& from, const QString& to)
{
    // With from at 10:00 on day A and to at 12:00 on day E, the summary days run from A through D,
    // the rows of day A before 10:00 are taken off, and the rows of day E up to 12:00 are added.
    const QString firstKey = from.left(10);
    const QString lastKey = to.left(10);
    if (firstKey < lastKey)
        return Span{firstKey, lastKey, firstKey, from, lastKey, to};
    // For a single day, or a `to` on an earlier day, keyFrom and keyTo are both `from`, so the
    // summary range and the minus range are empty and only plusFrom … plusTo reads rows.
    return Span{from, from, from, from, from, to};
}

// The summary days [key_from, key_to) of a span read by product: the whole
// calendar months among them from the month summary, the days before and
// after those months from the day summary.
QString productSummaryRows(const char* columns)
{
    // The three parts share one column list and are joined with UNION ALL, so rows from the month
    // and day summaries add up instead of merging as duplicates.
    const QString select = QStringLiteral("SELECT ") + QString::fromLatin1(columns);
    return select + QStringLiteral(" FROM summary_day_product t WHERE t.day >= :before_from AND t.day < :before_to ")
        + QStringLiteral("UNION ALL ") + select
        + QStringLiteral(" FROM summary_month_product t WHERE t.month >= :months_from AND t.month < :months_to ")
        + QStringLiteral("UNION ALL ") + select
        + QStringLiteral(" FROM summary_day_product t WHERE t.day >= :after_from AND t.day < :after_to");
}

// Binds, by name, every parameter a statement written over a span may hold:
// :key_from … :plus_to of the span, and :before_from … :after_to of
// productSummaryRows.
void bindSpan(DbStatement& statement, const Span& span)
{
    QVariantMap values{{QStringLiteral("key_from"), span.keyFrom},     {QStringLiteral("key_to"), span.keyTo},
                       {QStringLiteral("minus_from"), span.minusFrom}, {QStringLiteral("minus_to"), span.minusTo},
                       {QStringLiteral("plus_from"), span.plusFrom},   {QStringLiteral("plus_to"), span.plusTo}};
    const QDate first = QDate::fromString(span.keyFrom, Qt::ISODate);
    const QDate last = QDate::fromString(span.keyTo, Qt::ISODate);
    QDate monthsFrom, monthsTo;
    // Months are split out only when both keys are plain ten-character dates; a single-day span
    // carries the full timestamp in keyFrom and so always takes the day-summary branch below.
    if (first.isValid() && last.isValid() && span.keyFrom.size() == 10 && span.keyTo.size() == 10) {
        // monthsFrom is keyFrom itself when it falls on a 1st, otherwise the 1st of the next
        // month; monthsTo is the 1st of keyTo's month. With keyFrom on the 15th and keyTo on the
        // 10th three months later, the day summary covers the 15th to the end of that month and
        // the 1st to the 9th of the last month, while the month summary covers the two months
        // between.
        monthsFrom = first.day() == 1 ? first : QDate(first.year(), first.month(), 1).addMonths(1);
        monthsTo = QDate(last.year(), last.month(), 1);
    }
    // With keyFrom on the 15th and keyTo on the 10th of the next month, monthsFrom equals
    // monthsTo, so no month is read.
    if (!monthsFrom.isValid() || monthsFrom >= monthsTo) {
        // No whole month: every summary day comes from the day summary.
        values.insert(QStringLiteral("before_from"), span.keyFrom);
        values.insert(QStringLiteral("before_to"), span.keyTo);
        // Empty month bounds make month >= '' AND month < '' match nothing, and after_from equal
        // to after_to leaves the last part empty as well.
        values.insert(QStringLiteral("months_from"), QString());
        values.insert(QStringLiteral("months_to"), QString());
        values.insert(QStringLiteral("after_from"), span.keyTo);
        values.insert(QStringLiteral("after_to"), span.keyTo);
    } else {
        const QString monthsFromDay = monthsFrom.toString(Qt::ISODate);
        const QString monthsToDay = monthsTo.toString(Qt::ISODate);
        values.insert(QStringLiteral("before_from"), span.keyFrom);
        values.insert(QStringLiteral("before_to"), monthsFromDay);
        // Month keys are the first seven characters, yyyy-MM, compared as text with the month
        // column.
        values.insert(QStringLiteral("months_from"), monthsFromDay.left(7));
        values.insert(QStringLiteral("months_to"), monthsToDay.left(7));
        values.insert(QStringLiteral("after_from"), monthsToDay);
        values.insert(QStringLiteral("after_to"), span.keyTo);
    }
    statement.bindNamed(values);
}

struct DayTotal
{
    qint64 count = 0;
    money::Cents cents = 0;
};

// Sales per day key (yyyy-MM-dd) within [from, to], ascending.
QMap<QString, DayTotal> summedDays(DbConnection& db, const QString& from, const QString& to)
{
    // Summary rows bring each day's count and revenue; each base row stamped before `from` on the
    // first day adds -1 and minus its cents; each base row up to `to` adds +1 and its cents.
    // date(created_at) yields the same yyyy-MM-dd key, so all three group together. HAVING SUM(n)
    // > 0 drops a day whose sales all fell before `from`: a summary count of 3 plus three -1 rows
    // sums to 0.
    static const QString sql =
        QStringLiteral("SELECT day, SUM(n), SUM(c) FROM ("
                       "SELECT day, sales_count AS n, revenue AS c FROM summary_day "
                       "WHERE day >= :key_from AND day < :key_to AND sales_count > 0 "
                       "UNION ALL SELECT date(created_at), -1, -")
        + rows::cents("total_amount")
        + QStringLiteral(" FROM sales WHERE created_at >= :minus_from AND created_at < :minus_to "
                         "UNION ALL SELECT date(created_at), 1, ")
        + rows::cents("total_amount")
        + QStringLiteral(
            " FROM sales WHERE created_at BETWEEN :plus_from AND :plus_to) AS days GROUP BY day HAVING SUM(n) > 0");
    DbStatement select = dialect::prepare(db, sql);
    bindSpan(select, spanOf(from, to));
    QMap<QString, DayTotal> days;
    while (select.step())
        days.insert(select.columnText(0), DayTotal{select.columnInt64(1), select.columnInt64(2)});
    return days;
}

QMap<QString, DayTotal> scannedDays(DbConnection& db, const QString& from, const QString& to)
{
    // Gives the same per-day result from the base table alone, without summaries.
    DbStatement select =
        dialect::prepare(db,
                         QStringLiteral("SELECT date(created_at) AS day, COUNT(*), ") + sumOf("total_amount")
                             + QStringLiteral(" FROM sales WHERE created_at BETWEEN ? AND ? GROUP BY day"));
    select.bindAll(from, to);
    QMap<QString, DayTotal> days;
    while (select.step())
        days.insert(select.columnText(0), DayTotal{select.columnInt64(1), select.columnInt64(2)});
    return days;
}

// Every day of the period with its sales, keyed by the ISO-8601 text of its
// first instant (local midnight, or the first valid time of a day whose clock
// jumps over midnight); days outside the period's dates that had sales follow.
QList<QPair<QString, double>> dailyList(const QDateTime& start, const QDateTime& end,
                                        const QMap<QString, DayTotal>& totals)
{
    // Dates are taken in local time, so the list runs over the local calendar days from start
    // through end, each set to 0 first.
    const QDate firstDay = start.toLocalTime().date();
    const QDate lastDay = end.toLocalTime().date();
    auto dayKey = [](const QDate& day) { return records::isoTimestamp(day.startOfDay()); };

    QList<QPair<QString, double>> days;
    QHash<QString, qsizetype> position;
    // The isValid test also ends the loop at once when start yields no valid date.
    for (QDate day = firstDay; day.isValid() && day <= lastDay; day = day.addDays(1)) {
        position.insert(dayKey(day), days.size());
        days.append({dayKey(day), 0.0});
    }
    for (auto total = totals.cbegin(); total != totals.cend(); ++total) {
        const QDate day = QDate::fromString(total.key(), Qt::ISODate);
        // Keys that do not parse as an ISO date are skipped. A day already listed gets its amount;
        // any other day is appended after the period's days, in the map's ascending key order.
        if (!day.isValid())
            continue;
        const QString key = dayKey(day);
        const double amount = money::fromCents(total->cents);
        if (auto found = position.constFind(key); found != position.cend()) {
            days[*found].second = amount;
        } else {
            position.insert(key, days.size());
            days.append({key, amount});
        }
    }
    return days;
}

PeriodFigures periodOf(const QMap<QString, DayTotal>& totals)
{
    PeriodFigures figures;
    // Revenue is summed in cents and converted once, so the total is not a sum of rounded day
    // amounts. Every key counts toward salesCount and revenue, even a key that is not a valid date
    // and is therefore left out of days.
    money::Cents revenue = 0;
    for (auto total = totals.cbegin(); total != totals.cend(); ++total) {
        figures.salesCount += total->count;
        revenue += total->cents;
        const QDate day = QDate::fromString(total.key(), Qt::ISODate);
        if (day.isValid())
            figures.days.append({day, money::fromCents(total->cents)});
    }
    figures.revenue = money::fromCents(revenue);
    return figures;
}

// Rows of product name, pieces and revenue in cents.
QList<ProductSales> topProductRows(DbStatement& select)
{
    QList<ProductSales> top;
    while (select.step())
        top.append({select.columnText(0), select.columnInt64(1), select.columnInt64(2)});
    return top;
}

// Rows of seller name, sales count, sales and returns in cents.
QList<SellerSales> sellerRows(DbStatement& select)
{
    QList<SellerSales> sellers;
    while (select.step())
        sellers.append({select.columnText(0), select.columnInt64(1), select.columnInt64(2), select.columnInt64(3)});
    return sellers;
}

} // namespace

namespace scan
{

SalesTotals getSalesSummary(DbConnection& db)
{
    DbStatement select = dialect::prepare(
        db, QStringLiteral("SELECT COUNT(*), ") + sumOf("total_amount") + QStringLiteral(" FROM sales"));
    // An aggregate without GROUP BY returns one row, so a single step() is enough; the revenue
    // stays in cents.
    select.step();
    return SalesTotals{select.columnInt64(0), select.columnInt64(1)};
}

double getTotalProfit(DbConnection& db)
{
    // A line whose product is gone (or has no cost) adds nothing.
    DbStatement select =
        dialect::prepare(db,
                         QStringLiteral("SELECT ") + sumOf("si.unit_price * si.quantity - p.cost * si.quantity")
                             + QStringLiteral(" FROM sale_items si LEFT JOIN products p ON si.product_id = p.id"));
    select.step();
    return centsColumn(select, 0);
}

ProfitFigures getProfitRange(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    // Returns and line profits come from one statement: the returns subquery is column 0 and takes
    // the first two parameters, and the profit is column 1 and takes the last two. Through
    // COALESCE, a product that is gone or has no cost counts its whole line revenue here.
    DbStatement select = dialect::prepare(
        db,
        QStringLiteral("SELECT (SELECT ") + sumOf("r.total_amount")
            + QStringLiteral(" FROM returns r WHERE r.created_at BETWEEN ? AND ?), ")
            + sumOf("(si.unit_price - COALESCE(p.cost, 0)) * si.quantity")
            + QStringLiteral(" FROM sale_items si JOIN sales s ON si.sale_id = s.id "
                             "LEFT JOIN products p ON si.product_id = p.id WHERE s.created_at BETWEEN ? AND ?"));
    select.bindAll(from, to, from, to);
    select.step();
    // ProfitFigures takes the profit first and the returns second, the reverse of the column
    // order.
    return ProfitFigures{select.columnInt64(1), select.columnInt64(0)};
}

QList<QPair<QString, double>> getDailySalesRange(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    return dailyList(start, end, scannedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

QList<ProductSales> rawTopProducts(DbConnection& db, const QString& start, const QString& end)
{
    DbStatement select = dialect::prepare(
        db,
        QStringLiteral("SELECT si.product_name, SUM(si.quantity) AS total_qty, ") + sumOf("si.unit_price * si.quantity")
            + QStringLiteral(" FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE s.created_at BETWEEN ? AND ? "
                             "GROUP BY si.product_name ORDER BY total_qty DESC LIMIT 10"));
    select.bindAll(start, end);
    return topProductRows(select);
}

QList<SellerSales> getMonthlySalesBySeller(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    // The returns of a sale count whatever their own date.
    DbStatement select = dialect::prepare(
        db,
        QStringLiteral("SELECT s.seller_name, COUNT(*), ") + sumOf("s.total_amount")
            + QStringLiteral(" AS total_sales, ") + QStringLiteral("SUM((SELECT ") + sumOf("r.total_amount")
            + QStringLiteral(" FROM returns r WHERE r.sale_id = s.id)) "
                             "FROM sales s WHERE s.created_at BETWEEN ? AND ? AND s.seller_name != '' "
                             "GROUP BY s.seller_name ORDER BY total_sales DESC"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    return sellerRows(select);
}

PeriodFigures periodFigures(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    return periodOf(scannedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

} // namespace scan

SalesTotals getSalesSummary(DbConnection& db)
{
    if (!summaries::exist(db))
        return scan::getSalesSummary(db);
    // With summaries, every sale is counted from summary_day alone, with no base-table correction.
    DbStatement select = dialect::prepare(db, QStringLiteral("SELECT SUM(sales_count), SUM(revenue) FROM summary_day"));
    select.step();
    return SalesTotals{select.columnInt64(0), select.columnInt64(1)};
}

double getTotalProfit(DbConnection& db)
{
    if (!summaries::exist(db))
        return scan::getTotalProfit(db);
    // The product's current cost; the lines of a product that is gone (or has
    // no cost) add nothing.
    DbStatement select = dialect::prepare(
        db,
        QStringLiteral("SELECT SUM(t.revenue - ") + rows::cents("p.cost")
            + QStringLiteral(" * t.pieces) FROM summary_product t JOIN products p ON p.id = t.product_id "
                             "WHERE p.cost IS NOT NULL"));
    select.step();
    return centsColumn(select, 0);
}

ProfitFigures getProfitRange(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::getProfitRange(db, start, end);
    // The span's returns: summary_day's returns column covers the whole days, returns on the first
    // day before `from` are subtracted, and those up to `to` are added.
    static const QString returnsSql =
        QStringLiteral(
            "SELECT SUM(c) FROM (SELECT returns AS c FROM summary_day WHERE day >= :key_from AND day < :key_to "
            "UNION ALL SELECT -")
        + rows::cents("total_amount")
        + QStringLiteral(" FROM returns WHERE created_at >= :minus_from AND created_at < :minus_to UNION ALL SELECT ")
        + rows::cents("total_amount")
        + QStringLiteral(" FROM returns WHERE created_at BETWEEN :plus_from AND :plus_to) AS amounts");
    // The product's current cost, 0 for a product that is gone.
    static const QString lineProfit = rows::cents("(si.unit_price - COALESCE(p.cost, 0)) * si.quantity");
    static const QString linesOf = QStringLiteral(
        " FROM sales s JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON si.product_id = p.id ");
    // Product summary rows are summed per product before the cost join, so each product's cost
    // multiplies its total pieces once; the base-table corrections then work line by line with the
    // same lineProfit expression.
    static const QString profitSql = QStringLiteral("SELECT SUM(c) FROM (SELECT g.revenue - ")
        + rows::cents("COALESCE(p.cost, 0)")
        + QStringLiteral(" * g.pieces AS c FROM (SELECT product_id, SUM(pieces) AS pieces, SUM(revenue) AS revenue "
                         "FROM (")
        + productSummaryRows("t.product_id, t.pieces, t.revenue")
        + QStringLiteral(") AS t GROUP BY product_id) g LEFT JOIN products p ON p.id = g.product_id UNION ALL SELECT -")
        + lineProfit + linesOf
        + QStringLiteral("WHERE s.created_at >= :minus_from AND s.created_at < :minus_to UNION ALL SELECT ")
        + lineProfit + linesOf + QStringLiteral("WHERE s.created_at BETWEEN :plus_from AND :plus_to) AS amounts");

    // One span feeds both statements; each is bound with every span name and stepped once for its
    // single sum.
    const Span span = spanOf(records::isoTimestamp(start), records::isoTimestamp(end));
    DbStatement returns = dialect::prepare(db, returnsSql);
    bindSpan(returns, span);
    returns.step();
    const money::Cents totalReturns = returns.columnInt64(0);
    DbStatement profit = dialect::prepare(db, profitSql);
    bindSpan(profit, span);
    profit.step();
    return ProfitFigures{profit.columnInt64(0), totalReturns};
}

QList<QPair<QString, double>> getDailySalesRange(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::getDailySalesRange(db, start, end);
    return dailyList(start, end, summedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

QList<Sale> getSalesByDateRange(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    // Always reads the base table, with or without summaries, newest first by created_utc_us and
    // then id.
    DbStatement select = dialect::prepare(
        db,
        rows::select(rows::kSaleColumns,
                     "FROM sales WHERE created_at BETWEEN ? AND ? ORDER BY created_utc_us DESC, id DESC"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    return rows::readEach(select, rows::readSale);
}

QList<ProductSales> rawTopProducts(DbConnection& db, const QString& start, const QString& end)
{
    if (!summaries::exist(db))
        return scan::rawTopProducts(db, start, end);
    static const QString lineRevenue = rows::cents("si.unit_price * si.quantity");
    // n counts lines, so HAVING SUM(n) > 0 drops a product whose rows in the period were all
    // subtracted; the ten largest by net pieces are kept after the merge.
    static const QString sql =
        QStringLiteral("SELECT product_name, SUM(q) AS total_qty, SUM(c) FROM (")
        + productSummaryRows("t.product_name, t.lines AS n, t.pieces AS q, t.revenue AS c")
        + QStringLiteral(" UNION ALL SELECT si.product_name, -1, -si.quantity, -") + lineRevenue
        + QStringLiteral(" FROM sales s JOIN sale_items si ON si.sale_id = s.id "
                         "WHERE s.created_at >= :minus_from AND s.created_at < :minus_to "
                         "UNION ALL SELECT si.product_name, 1, si.quantity, ")
        + lineRevenue
        + QStringLiteral(
            " FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE s.created_at BETWEEN :plus_from AND :plus_to) "
            "AS amounts GROUP BY product_name HAVING SUM(n) > 0 ORDER BY total_qty DESC LIMIT 10");
    DbStatement select = dialect::prepare(db, sql);
    // The period arrives here already as created_at texts, unlike the other functions, which
    // format QDateTime values.
    const Span span = spanOf(start, end);
    bindSpan(select, span);
    return topProductRows(select);
}

QList<SellerSales> getMonthlySalesBySeller(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::getMonthlySalesBySeller(db, start, end);
    // The returns of a sale count whatever their own date.
    static const QString saleReturns = QStringLiteral("(SELECT COALESCE(SUM(") + rows::cents("r.total_amount")
        + QStringLiteral("), 0) FROM returns r WHERE r.sale_id = s.id)");
    // Rows come per seller and day from summary_day_seller. The base corrections carry each sale's
    // returns through saleReturns, so a subtracted sale also takes back its returns. Sellers whose
    // net count is 0 are dropped.
    static const QString sql =
        QStringLiteral("SELECT seller_name, SUM(n), SUM(c) AS total_sales, SUM(r) FROM ("
                       "SELECT seller_name, sales_count AS n, revenue AS c, returns AS r FROM summary_day_seller "
                       "WHERE day >= :key_from AND day < :key_to "
                       "UNION ALL SELECT s.seller_name, -1, -")
        + rows::cents("s.total_amount") + QStringLiteral(", -") + saleReturns
        + QStringLiteral(
            " FROM sales s WHERE s.created_at >= :minus_from AND s.created_at < :minus_to AND s.seller_name != '' "
            "UNION ALL SELECT s.seller_name, 1, ")
        + rows::cents("s.total_amount") + QStringLiteral(", ") + saleReturns
        + QStringLiteral(" FROM sales s WHERE s.created_at BETWEEN :plus_from AND :plus_to AND s.seller_name != '') "
                         "AS amounts GROUP BY seller_name HAVING SUM(n) > 0 ORDER BY total_sales DESC");
    DbStatement select = dialect::prepare(db, sql);
    bindSpan(select, spanOf(records::isoTimestamp(start), records::isoTimestamp(end)));
    return sellerRows(select);
}

QMap<qint64, money::Cents> getReturnsBySale(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    // Always reads the base table, by each return's own created_at, summed in cents per sale.
    DbStatement select =
        dialect::prepare(db,
                         QStringLiteral("SELECT sale_id, ") + sumOf("total_amount")
                             + QStringLiteral(" FROM returns WHERE created_at BETWEEN ? AND ? GROUP BY sale_id"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    QMap<qint64, money::Cents> amounts;
    while (select.step())
        amounts.insert(select.columnInt64(0), select.columnInt64(1));
    return amounts;
}

DashboardFigures dashboardFigures(DbConnection& db, const QDateTime& now)
{
    DashboardFigures figures;
    // Each figure goes through the functions above, so the summary or scan path is chosen
    // separately for each one.
    const SalesTotals totals = getSalesSummary(db);
    figures.salesCount = totals.salesCount;
    figures.revenue = money::fromCents(totals.revenue);
    figures.profit = getTotalProfit(db);
    figures.productCount = catalogue::productCount(db);
    figures.customerCount = catalogue::customerCount(db);
    figures.lowStockCount = catalogue::lowStockCount(db);
    figures.recentSales = sales::getRecentSales(db, 5);
    // The week's days come from getDailySalesRange, so every day from the week's start up to now
    // is listed, with days without sales at 0.
    figures.week = getDailySalesRange(db, report_rules::weekStart(now), now);
    return figures;
}

PeriodFigures periodFigures(DbConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::periodFigures(db, start, end);
    return periodOf(summedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

} // namespace reports
