/*
 * Sales figures for the dashboard and reports, each answered in two ways. The scan namespace reads
 * the base tables (sales, sale_items, returns, products) directly. Once summaries::exist finds the
 * marker table, the outer functions instead read pre-summed tables by day, month, seller and
 * product, and correct the edges of the period from the base tables. Money is summed in SQL as
 * whole cents and turned into doubles only at the end. The summaries namespace creates and
 * rebuilds those tables and keeps them in step one sale or return at a time, with a marker row
 * that fingerprints the base tables.
 */
#include "services/data/reports.h"

#include "models/record_support.h"
#include "models/report_period.h"
#include "services/data/catalogue.h"
#include "services/data/sale_rows.h"
#include "services/data/sales.h"
#include "services/sqlite/sqlite_connection.h"
#include "utils/money.h"

#include <QHash>

#include <initializer_list>

namespace reports
{

namespace
{

// Turns an integer-cents column into a currency amount as a double, for the totals returned as
// doubles.
double centsColumn(const SqliteStatement& row, int column)
{
    return money::fromCents(row.columnInt64(column));
}

// The SQL text of rows::centsSum over an amount expression. Callers read its result with
// columnInt64 as whole cents.
QString sumOf(const char* amount)
{
    return rows::centsSum(QString::fromLatin1(amount));
}

// One amount in whole cents, rounded as centsSum rounds each term.
QString centsOf(const char* amount)
{
    // An amount of 0.125 becomes ROUND(12.5) = 13 cents.
    return QStringLiteral("CAST(ROUND((%1) * 100) AS INTEGER)").arg(QString::fromLatin1(amount));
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

// With `from` at 10:00 on day A and `to` at 18:00 on a later day C, the summary days are [A, C).
// The base rows from A's key up to 10:00 are taken off, and those from C's key through 18:00 are
// added. When both fall on one day, keyFrom = keyTo = from, so the summary and minus ranges are
// empty and only BETWEEN from AND to is read. A `from` on a later day than `to` gives an empty
// plus range as well.
Span spanOf(const QString& from, const QString& to)
{
    const QString firstKey = from.left(10);
    const QString lastKey = to.left(10);
    if (firstKey < lastKey)
        return Span{firstKey, lastKey, firstKey, from, lastKey, to};
    return Span{from, from, from, from, from, to};
}

// Binds ?1 … ?6 of a statement written over a span.
void bindSpan(SqliteStatement& statement, const Span& span)
{
    // Binds the six values in Span's field order, which the statements number ?1 … ?6 to match.
    statement.bindAll(span.keyFrom, span.keyTo, span.minusFrom, span.minusTo, span.plusFrom, span.plusTo);
}

// The summary days [keyFrom, keyTo) of a span read by product: the whole
// calendar months among them from the month summary, the days before and
// after those months from the day summary. Binds ?7 … ?12.
QString productSummaryRows(const char* columns)
{
    // Stacks three SELECTs of the same columns with UNION ALL so that the caller's GROUP BY adds
    // them up. Each part is empty when its two bounds are equal.
    const QString select = QStringLiteral("SELECT ") + QString::fromLatin1(columns);
    return select + QStringLiteral(" FROM summary_day_product t WHERE t.day >= ?7 AND t.day < ?8 UNION ALL ") + select
        + QStringLiteral(" FROM summary_month_product t WHERE t.month >= ?9 AND t.month < ?10 UNION ALL ") + select
        + QStringLiteral(" FROM summary_day_product t WHERE t.day >= ?11 AND t.day < ?12");
}

void bindProductParts(SqliteStatement& statement, const Span& span)
{
    // The keys are bare days only in a multi-day span. A single-day span carries full timestamps,
    // which fail the size check and take the all-days binding.
    const QDate first = QDate::fromString(span.keyFrom, Qt::ISODate);
    const QDate last = QDate::fromString(span.keyTo, Qt::ISODate);
    QDate monthsFrom, monthsTo;
    if (first.isValid() && last.isValid() && span.keyFrom.size() == 10 && span.keyTo.size() == 10) {
        // Whole months start at the first key when that key is a 1st, else at the 1st of the next
        // month, and end (exclusive) at the 1st of the last key's month. Suppose keyFrom is the
        // 15th of a month and keyTo the 10th three months later. The 15th to the month's end comes
        // from the day table, the two whole months between from the month table, and the 1st to
        // the 9th of the last month from the day table.
        monthsFrom = first.day() == 1 ? first : QDate(first.year(), first.month(), 1).addMonths(1);
        monthsTo = QDate(last.year(), last.month(), 1);
    }
    if (!monthsFrom.isValid() || monthsFrom >= monthsTo) {
        // With no whole month, all days come through ?7/?8. The month part gets two empty texts
        // and the trailing day part gets keyTo twice, so both ranges are empty.
        statement.bind(7, span.keyFrom).bind(8, span.keyTo).bind(9, QString()).bind(10, QString());
        statement.bind(11, span.keyTo).bind(12, span.keyTo);
        return;
    }
    const QString monthsFromDay = monthsFrom.toString(Qt::ISODate);
    const QString monthsToDay = monthsTo.toString(Qt::ISODate);
    statement.bind(7, span.keyFrom).bind(8, monthsFromDay);
    // Month keys are yyyy-MM, the first seven characters of the day texts. These compare in
    // calendar order.
    statement.bind(9, monthsFromDay.left(7)).bind(10, monthsToDay.left(7));
    statement.bind(11, monthsToDay).bind(12, span.keyTo);
}

struct DayTotal
{
    qint64 count = 0;
    money::Cents cents = 0;
};

// Sales per day key (yyyy-MM-dd) within [from, to], ascending.
QMap<QString, DayTotal> summedDays(SqliteConnection& db, const QString& from, const QString& to)
{
    // Summary days in [?1, ?2) are joined by one row per base sale: n = −1 for sales taken off
    // (?3, ?4) and n = +1 for sales added (?5, ?6). Summary rows with sales_count 0 (days with
    // only returns) are skipped. HAVING SUM(n) > 0 drops days left with no sale, such as a first
    // day whose k sales all lay before `from`, where k and k times −1 sum to 0.
    static const QString sql = QStringLiteral("SELECT day, SUM(n), SUM(c) FROM ("
                                              "SELECT day, sales_count AS n, revenue AS c FROM summary_day "
                                              "WHERE day >= ?1 AND day < ?2 AND sales_count > 0 "
                                              "UNION ALL SELECT date(created_at), -1, -")
        + centsOf("total_amount")
        + QStringLiteral(" FROM sales WHERE created_at >= ?3 AND created_at < ?4 "
                         "UNION ALL SELECT date(created_at), 1, ")
        + centsOf("total_amount")
        + QStringLiteral(" FROM sales WHERE created_at BETWEEN ?5 AND ?6) GROUP BY day HAVING SUM(n) > 0");
    SqliteStatement select = db.prepare(sql);
    bindSpan(select, spanOf(from, to));
    QMap<QString, DayTotal> days;
    // QMap keeps the days in ascending key order for dailyList and periodOf.
    while (select.step())
        days.insert(select.columnText(0), DayTotal{select.columnInt64(1), select.columnInt64(2)});
    return days;
}

QMap<QString, DayTotal> scannedDays(SqliteConnection& db, const QString& from, const QString& to)
{
    // Used when there are no summaries: one grouped pass over the period's sales.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT date(created_at) AS day, COUNT(*), ") + sumOf("total_amount")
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
    // Calendar dates are taken in local time, so the list follows the local clock whatever zone
    // start and end carry.
    const QDate firstDay = start.toLocalTime().date();
    const QDate lastDay = end.toLocalTime().date();
    auto dayKey = [](const QDate& day) { return records::isoTimestamp(day.startOfDay()); };

    QList<QPair<QString, double>> days;
    QHash<QString, qsizetype> position;
    // Lists one zero entry per local date from firstDay to lastDay, recording each key's index for
    // the fill-in below. An invalid start leaves the list empty before totals are added.
    for (QDate day = firstDay; day.isValid() && day <= lastDay; day = day.addDays(1)) {
        position.insert(dayKey(day), days.size());
        days.append({dayKey(day), 0.0});
    }
    for (auto total = totals.cbegin(); total != totals.cend(); ++total) {
        const QDate day = QDate::fromString(total.key(), Qt::ISODate);
        // A total whose key is not a yyyy-MM-dd date is left out of the list.
        if (!day.isValid())
            continue;
        const QString key = dayKey(day);
        const double amount = money::fromCents(total->cents);
        if (auto found = position.constFind(key); found != position.cend()) {
            days[*found].second = amount;
        } else {
            // A day with sales outside firstDay … lastDay is appended after the range, in
            // ascending key order because totals is a QMap.
            position.insert(key, days.size());
            days.append({key, amount});
        }
    }
    return days;
}

PeriodFigures periodOf(const QMap<QString, DayTotal>& totals)
{
    // Counts and cents are summed as integers and converted to a double once. A total with an
    // unreadable key still counts toward salesCount and revenue but gets no entry in days.
    PeriodFigures figures;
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
QList<ProductSales> topProductRows(SqliteStatement& select)
{
    QList<ProductSales> top;
    while (select.step())
        top.append({select.columnText(0), select.columnInt64(1), select.columnInt64(2)});
    return top;
}

// Rows of seller name, sales count, sales and returns in cents.
QList<SellerSales> sellerRows(SqliteStatement& select)
{
    QList<SellerSales> sellers;
    while (select.step())
        sellers.append({select.columnText(0), select.columnInt64(1), select.columnInt64(2), select.columnInt64(3)});
    return sellers;
}

} // namespace

namespace scan
{

SalesTotals getSalesSummary(SqliteConnection& db)
{
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT COUNT(*), ") + sumOf("total_amount") + QStringLiteral(" FROM sales"));
    // An aggregate without GROUP BY always returns one row, so the step result is not checked.
    select.step();
    return SalesTotals{select.columnInt64(0), select.columnInt64(1)};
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

ProfitFigures getProfitRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    // The returns subquery comes first in the text, so its two ? take the first from/to pair.
    // Columns come back as (returns, profit) and are swapped into ProfitFigures. Here a line whose
    // product is gone counts with cost 0.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT (SELECT ") + sumOf("r.total_amount")
                   + QStringLiteral(" FROM returns r WHERE r.created_at BETWEEN ? AND ?), ")
                   + sumOf("(si.unit_price - COALESCE(p.cost, 0)) * si.quantity")
                   + QStringLiteral(" FROM sale_items si JOIN sales s ON si.sale_id = s.id "
                                    "LEFT JOIN products p ON si.product_id = p.id WHERE s.created_at BETWEEN ? AND ?"));
    select.bindAll(from, to, from, to);
    select.step();
    return ProfitFigures{select.columnInt64(1), select.columnInt64(0)};
}

QList<QPair<QString, double>> getDailySalesRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    return dailyList(start, end, scannedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

QList<ProductSales> rawTopProducts(SqliteConnection& db, const QString& start, const QString& end)
{
    // Lines are grouped by the name stored on each line, so lines of different products with one
    // name merge. The ten products with the most pieces are kept.
    SqliteStatement select = db.prepare(
        QStringLiteral("SELECT si.product_name, SUM(si.quantity) AS total_qty, ") + sumOf("si.unit_price * si.quantity")
        + QStringLiteral(" FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE s.created_at BETWEEN ? AND ? "
                         "GROUP BY si.product_name ORDER BY total_qty DESC LIMIT 10"));
    select.bindAll(start, end);
    return topProductRows(select);
}

QList<SellerSales> getMonthlySalesBySeller(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    // The returns of a sale count whatever their own date.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT s.seller_name, COUNT(*), ") + sumOf("s.total_amount")
                   + QStringLiteral(" AS total_sales, ") + QStringLiteral("SUM((SELECT ") + sumOf("r.total_amount")
                   + QStringLiteral(" FROM returns r WHERE r.sale_id = s.id)) "
                                    "FROM sales s WHERE s.created_at BETWEEN ? AND ? AND s.seller_name != '' "
                                    "GROUP BY s.seller_name ORDER BY total_sales DESC"));
    // Sales with an empty seller name are left out.
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    return sellerRows(select);
}

PeriodFigures periodFigures(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    return periodOf(scannedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

} // namespace scan

SalesTotals getSalesSummary(SqliteConnection& db)
{
    // Without the marker table the scan versions answer. exist checks only that the table is
    // there.
    if (!summaries::exist(db))
        return scan::getSalesSummary(db);
    // Days with only returns hold sales_count and revenue 0, so they add nothing here.
    SqliteStatement select = db.prepare(QStringLiteral("SELECT SUM(sales_count), SUM(revenue) FROM summary_day"));
    select.step();
    return SalesTotals{select.columnInt64(0), select.columnInt64(1)};
}

double getTotalProfit(SqliteConnection& db)
{
    if (!summaries::exist(db))
        return scan::getTotalProfit(db);
    // The product's current cost; the lines of a product that is gone (or has
    // no cost) add nothing.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT SUM(t.revenue - ") + centsOf("p.cost")
                   + QStringLiteral(" * t.pieces) FROM summary_product t JOIN products p ON p.id = t.product_id "
                                    "WHERE p.cost IS NOT NULL"));
    select.step();
    return centsColumn(select, 0);
}

ProfitFigures getProfitRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::getProfitRange(db, start, end);
    // summary_day books returns under the return's own day, so the same span edges are applied to
    // returns.created_at.
    static const QString returnsSql =
        QStringLiteral("SELECT SUM(c) FROM (SELECT returns AS c FROM summary_day WHERE day >= ?1 AND day < ?2 "
                       "UNION ALL SELECT -")
        + centsOf("total_amount")
        + QStringLiteral(" FROM returns WHERE created_at >= ?3 AND created_at < ?4 UNION ALL SELECT ")
        + centsOf("total_amount") + QStringLiteral(" FROM returns WHERE created_at BETWEEN ?5 AND ?6)");
    // The product's current cost, 0 for a product that is gone.
    static const QString lineProfit = centsOf("(si.unit_price - COALESCE(p.cost, 0)) * si.quantity");
    static const QString linesOf = QStringLiteral(
        " FROM sales s JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON si.product_id = p.id ");
    // Summary rows are first grouped per product so that each product's pieces are costed once at
    // its current cost. The edge lines from the base tables are then taken off (?3, ?4) and added
    // (?5, ?6) with the same cost rule per line.
    static const QString profitSql = QStringLiteral("SELECT SUM(c) FROM (SELECT g.revenue - ")
        + centsOf("COALESCE(p.cost, 0)")
        + QStringLiteral(" * g.pieces AS c FROM (SELECT product_id, SUM(pieces) AS pieces, SUM(revenue) AS revenue "
                         "FROM (")
        + productSummaryRows("t.product_id, t.pieces, t.revenue")
        + QStringLiteral(") GROUP BY product_id) g LEFT JOIN products p ON p.id = g.product_id UNION ALL SELECT -")
        + lineProfit + linesOf + QStringLiteral("WHERE s.created_at >= ?3 AND s.created_at < ?4 UNION ALL SELECT ")
        + lineProfit + linesOf + QStringLiteral("WHERE s.created_at BETWEEN ?5 AND ?6)");

    const Span span = spanOf(records::isoTimestamp(start), records::isoTimestamp(end));
    SqliteStatement returns = db.prepare(returnsSql);
    bindSpan(returns, span);
    returns.step();
    const money::Cents totalReturns = returns.columnInt64(0);
    SqliteStatement profit = db.prepare(profitSql);
    bindSpan(profit, span);
    // The two binders fill one statement: ?1 … ?6 from the span and ?7 … ?12 for the summary
    // parts.
    bindProductParts(profit, span);
    profit.step();
    // Profit and returns come from two separate statements over the same span.
    return ProfitFigures{profit.columnInt64(0), totalReturns};
}

QList<QPair<QString, double>> getDailySalesRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::getDailySalesRange(db, start, end);
    // The same list as the scan version, built from summary days corrected at the edges.
    return dailyList(start, end, summedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

QList<Sale> getSalesByDateRange(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    SqliteStatement select = db.prepare(rows::select(
        rows::kSaleColumns, "FROM sales WHERE created_at BETWEEN ? AND ? ORDER BY created_utc_us DESC, id DESC"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    return rows::readEach(select, rows::readSale);
}

QList<ProductSales> rawTopProducts(SqliteConnection& db, const QString& start, const QString& end)
{
    if (!summaries::exist(db))
        return scan::rawTopProducts(db, start, end);
    static const QString lineRevenue = centsOf("si.unit_price * si.quantity");
    // n counts lines: the summary lines plus ±1 per edge line. HAVING SUM(n) > 0 therefore drops a
    // product whose lines in the summary days were all taken off again. start and end arrive here
    // as ISO texts.
    static const QString sql = QStringLiteral("SELECT product_name, SUM(q) AS total_qty, SUM(c) FROM (")
        + productSummaryRows("t.product_name, t.lines AS n, t.pieces AS q, t.revenue AS c")
        + QStringLiteral(" UNION ALL SELECT si.product_name, -1, -si.quantity, -") + lineRevenue
        + QStringLiteral(" FROM sales s JOIN sale_items si ON si.sale_id = s.id "
                         "WHERE s.created_at >= ?3 AND s.created_at < ?4 "
                         "UNION ALL SELECT si.product_name, 1, si.quantity, ")
        + lineRevenue
        + QStringLiteral(" FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE s.created_at BETWEEN ?5 AND ?6) "
                         "GROUP BY product_name HAVING SUM(n) > 0 ORDER BY total_qty DESC LIMIT 10");
    SqliteStatement select = db.prepare(sql);
    const Span span = spanOf(start, end);
    // Bounds are the given texts, not converted through isoTimestamp.
    bindSpan(select, span);
    bindProductParts(select, span);
    return topProductRows(select);
}

QList<SellerSales> getMonthlySalesBySeller(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::getMonthlySalesBySeller(db, start, end);
    // The returns of a sale count whatever their own date.
    static const QString saleReturns = QStringLiteral("(SELECT COALESCE(SUM(") + centsOf("r.total_amount")
        + QStringLiteral("), 0) FROM returns r WHERE r.sale_id = s.id)");
    // Edge sales carry their returns with them, so taking off a sale also takes off its returns.
    // HAVING drops sellers left with no sale.
    static const QString sql =
        QStringLiteral("SELECT seller_name, SUM(n), SUM(c) AS total_sales, SUM(r) FROM ("
                       "SELECT seller_name, sales_count AS n, revenue AS c, returns AS r FROM summary_day_seller "
                       "WHERE day >= ?1 AND day < ?2 "
                       "UNION ALL SELECT s.seller_name, -1, -")
        + centsOf("s.total_amount") + QStringLiteral(", -") + saleReturns
        + QStringLiteral(" FROM sales s WHERE s.created_at >= ?3 AND s.created_at < ?4 AND s.seller_name != '' "
                         "UNION ALL SELECT s.seller_name, 1, ")
        + centsOf("s.total_amount") + QStringLiteral(", ") + saleReturns
        + QStringLiteral(" FROM sales s WHERE s.created_at BETWEEN ?5 AND ?6 AND s.seller_name != '') "
                         "GROUP BY seller_name HAVING SUM(n) > 0 ORDER BY total_sales DESC");
    SqliteStatement select = db.prepare(sql);
    bindSpan(select, spanOf(records::isoTimestamp(start), records::isoTimestamp(end)));
    return sellerRows(select);
}

QMap<qint64, money::Cents> getReturnsBySale(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    // Returns are selected by their own date and grouped by the sale they give back, in cents.
    // This read never uses the summaries.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT sale_id, ") + sumOf("total_amount")
                   + QStringLiteral(" FROM returns WHERE created_at BETWEEN ? AND ? GROUP BY sale_id"));
    select.bindAll(records::isoTimestamp(start), records::isoTimestamp(end));
    QMap<qint64, money::Cents> amounts;
    while (select.step())
        amounts.insert(select.columnInt64(0), select.columnInt64(1));
    return amounts;
}

DashboardFigures dashboardFigures(SqliteConnection& db, const QDateTime& now)
{
    DashboardFigures figures;
    const SalesTotals totals = getSalesSummary(db);
    figures.salesCount = totals.salesCount;
    figures.revenue = money::fromCents(totals.revenue);
    figures.profit = getTotalProfit(db);
    figures.productCount = catalogue::productCount(db);
    figures.customerCount = catalogue::customerCount(db);
    figures.lowStockCount = catalogue::lowStockCount(db);
    figures.recentSales = sales::getRecentSales(db, 5);
    // The week runs from report_rules::weekStart(now) to now, one entry per local day.
    figures.week = getDailySalesRange(db, report_rules::weekStart(now), now);
    return figures;
}

PeriodFigures periodFigures(SqliteConnection& db, const QDateTime& start, const QDateTime& end)
{
    if (!summaries::exist(db))
        return scan::periodFigures(db, start, end);
    return periodOf(summedDays(db, records::isoTimestamp(start), records::isoTimestamp(end)));
}

} // namespace reports
namespace summaries
{

namespace
{

// The day key of a stamp: its first ten characters (yyyy-MM-dd).
constexpr char kDayOf[] = "substr(%1, 1, 10)";

// dayOf("s.created_at") gives "substr(s.created_at, 1, 10)".
QString dayOf(const char* column)
{
    return QString::fromLatin1(kDayOf).arg(QString::fromLatin1(column));
}

// Rounds exactly as reports' centsOf does, so stored summary cents equal the edge cents computed
// there.
QString centsOf(const char* amount)
{
    return QStringLiteral("CAST(ROUND((%1) * 100) AS INTEGER)").arg(QString::fromLatin1(amount));
}

// The six summary tables. ensure reads each table's name as the sixth word of its statement.
const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS summary_day (day TEXT PRIMARY KEY, sales_count INTEGER NOT NULL, "
    "revenue INTEGER NOT NULL, returns INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS summary_day_product (day TEXT NOT NULL, product_id INTEGER, product_name TEXT, "
    "lines INTEGER NOT NULL, pieces INTEGER NOT NULL, revenue INTEGER NOT NULL, "
    "PRIMARY KEY (day, product_id, product_name))",
    "CREATE TABLE IF NOT EXISTS summary_month_product (month TEXT NOT NULL, product_id INTEGER, product_name TEXT, "
    "lines INTEGER NOT NULL, pieces INTEGER NOT NULL, revenue INTEGER NOT NULL, "
    "PRIMARY KEY (month, product_id, product_name))",
    "CREATE TABLE IF NOT EXISTS summary_day_seller (day TEXT NOT NULL, seller_name TEXT NOT NULL, "
    "sales_count INTEGER NOT NULL, revenue INTEGER NOT NULL, returns INTEGER NOT NULL, "
    "PRIMARY KEY (day, seller_name))",
    "CREATE TABLE IF NOT EXISTS summary_product (product_id INTEGER PRIMARY KEY, pieces INTEGER NOT NULL, "
    "revenue INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS summary_marker (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "sales_count INTEGER NOT NULL, sales_max_id INTEGER NOT NULL, items_count INTEGER NOT NULL, "
    "items_max_id INTEGER NOT NULL, returns_count INTEGER NOT NULL, returns_max_id INTEGER NOT NULL)",
};

// What the base tables hold now, in the marker's column order.
const char kBaseState[] = "(SELECT COUNT(*) FROM sales), (SELECT COALESCE(MAX(id), 0) FROM sales), "
                          "(SELECT COUNT(*) FROM sale_items), (SELECT COALESCE(MAX(id), 0) FROM sale_items), "
                          "(SELECT COUNT(*) FROM returns), (SELECT COALESCE(MAX(id), 0) FROM returns)";

// True when sqlite_master lists a table of that name.
bool hasTable(SqliteConnection& db, const QString& name)
{
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    select.bindAll(name);
    return select.step();
}

bool current(SqliteConnection& db)
{
    // Row-value equality gives 1 only when all six stored values match the base tables now. With
    // no marker row, step fails and the summaries count as stale.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT (sales_count, sales_max_id, items_count, items_max_id, returns_count, "
                                  "returns_max_id) = (")
                   + QLatin1String(kBaseState) + QStringLiteral(") FROM summary_marker WHERE id = 1"));
    return select.step() && select.columnInt64(0) == 1;
}

// Runs each statement with `id` bound to its ?1.
void runWithId(SqliteConnection& db, std::initializer_list<const QString*> statements, qint64 id)
{
    // The statements run in the order given, each prepared and executed on its own.
    for (const QString* sql : statements) {
        SqliteStatement statement = db.prepare(*sql);
        statement.bindAll(id);
        statement.execute();
    }
}

} // namespace

bool exist(SqliteConnection& db)
{
    // Checks presence only. Whether the figures still match is checked by current() inside ensure.
    return hasTable(db, QStringLiteral("summary_marker"));
}

void ensure(SqliteConnection& db)
{
    // If any base table is missing, nothing is created.
    for (const char* table : {"sales", "sale_items", "returns", "products"}) {
        if (!hasTable(db, QString::fromLatin1(table)))
            return;
    }
    // A table that was missing is created empty: everything is rebuilt then.
    bool complete = true;
    for (const char* sql : kTables) {
        // section(' ', 5, 5) takes the sixth space-separated word, "summary_day" from "CREATE
        // TABLE IF NOT EXISTS summary_day (…". The check runs before exec creates the table. Once
        // one table is missing, && skips the remaining checks.
        complete = complete && hasTable(db, QString::fromLatin1(sql).section(QLatin1Char(' '), 5, 5));
        db.exec(QString::fromLatin1(sql));
    }
    // A newly created marker has no row, so current() is false and a rebuild follows.
    if (!complete || !current(db))
        rebuild(db);
}

void rebuild(SqliteConnection& db)
{
    // The marker is not cleared here; it is replaced as the last step.
    for (const char* table :
         {"summary_day", "summary_day_product", "summary_month_product", "summary_day_seller", "summary_product"})
        db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Sales add n = 1 and their cents. Returns add n = 0 and their cents under their own day, so a
    // day with only returns gets a row with sales_count 0.
    db.exec(QStringLiteral("INSERT INTO summary_day (day, sales_count, revenue, returns) "
                           "SELECT day, SUM(n), SUM(c), SUM(r) FROM (SELECT ")
            + dayOf("created_at") + QStringLiteral(" AS day, 1 AS n, ") + centsOf("total_amount")
            + QStringLiteral(" AS c, 0 AS r FROM sales UNION ALL SELECT ") + dayOf("created_at")
            + QStringLiteral(", 0, 0, ") + centsOf("total_amount") + QStringLiteral(" FROM returns) GROUP BY day"));
    db.exec(QStringLiteral("INSERT INTO summary_day_product (day, product_id, product_name, lines, pieces, revenue) "
                           "SELECT ")
            + dayOf("s.created_at")
            + QStringLiteral(", si.product_id, si.product_name, COUNT(*), SUM(si.quantity), SUM(")
            + centsOf("si.unit_price * si.quantity")
            + QStringLiteral(") FROM sale_items si JOIN sales s ON s.id = si.sale_id GROUP BY 1, 2, 3"));
    // Derived from summary_day_product, so it must run after that table is filled.
    db.exec(QStringLiteral("INSERT INTO summary_month_product (month, product_id, product_name, lines, pieces, "
                           "revenue) SELECT substr(day, 1, 7), product_id, product_name, SUM(lines), SUM(pieces), "
                           "SUM(revenue) FROM summary_day_product GROUP BY 1, 2, 3"));
    // Each sale's returns are booked on the sale's day and seller, whatever the return's date.
    db.exec(QStringLiteral("INSERT INTO summary_day_seller (day, seller_name, sales_count, revenue, returns) SELECT ")
            + dayOf("s.created_at") + QStringLiteral(", s.seller_name, COUNT(*), SUM(") + centsOf("s.total_amount")
            + QStringLiteral("), SUM((SELECT COALESCE(SUM(") + centsOf("r.total_amount")
            + QStringLiteral("), 0) FROM returns r WHERE r.sale_id = s.id)) FROM sales s "
                             "WHERE s.seller_name != '' GROUP BY 1, 2"));
    db.exec(QStringLiteral("INSERT INTO summary_product (product_id, pieces, revenue) "
                           "SELECT product_id, SUM(quantity), SUM(")
            + centsOf("unit_price * quantity") + QStringLiteral(") FROM sale_items GROUP BY product_id"));
    // Written last, once the summaries match the base tables, so current() holds afterwards.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO summary_marker (id, sales_count, sales_max_id, items_count, "
                           "items_max_id, returns_count, returns_max_id) VALUES (1, ")
            + QLatin1String(kBaseState) + QStringLiteral(")"));
}

void addSale(SqliteConnection& db, qint64 saleId)
{
    if (!exist(db))
        return;
    // If no sale has the id, the SELECT yields no row and nothing is inserted. An existing day row
    // is added to.
    static const QString day = QStringLiteral("INSERT INTO summary_day (day, sales_count, revenue, returns) SELECT ")
        + dayOf("created_at") + QStringLiteral(", 1, ") + centsOf("total_amount")
        + QStringLiteral(", 0 FROM sales WHERE id = ?1 ON CONFLICT (day) DO UPDATE SET "
                         "sales_count = sales_count + 1, revenue = revenue + excluded.revenue");
    static const QString seller =
        QStringLiteral("INSERT INTO summary_day_seller (day, seller_name, sales_count, revenue, returns) SELECT ")
        + dayOf("created_at") + QStringLiteral(", seller_name, 1, ") + centsOf("total_amount")
        + QStringLiteral(", 0 FROM sales WHERE id = ?1 AND seller_name != '' ON CONFLICT (day, seller_name) "
                         "DO UPDATE SET sales_count = sales_count + 1, revenue = revenue + excluded.revenue");
    // Adds one row per product id and name in the sale, or adds to an existing row.
    static const QString products =
        QStringLiteral("INSERT INTO summary_day_product (day, product_id, product_name, lines, pieces, revenue) "
                       "SELECT ")
        + dayOf("s.created_at") + QStringLiteral(", si.product_id, si.product_name, COUNT(*), SUM(si.quantity), SUM(")
        + centsOf("si.unit_price * si.quantity")
        + QStringLiteral(") FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.sale_id = ?1 "
                         "GROUP BY si.product_id, si.product_name "
                         "ON CONFLICT (day, product_id, product_name) DO UPDATE SET lines = lines + excluded.lines, "
                         "pieces = pieces + excluded.pieces, revenue = revenue + excluded.revenue");
    static const QString months =
        QStringLiteral("INSERT INTO summary_month_product (month, product_id, product_name, lines, pieces, revenue) "
                       "SELECT substr(s.created_at, 1, 7), si.product_id, si.product_name, COUNT(*), SUM(si.quantity), "
                       "SUM(")
        + centsOf("si.unit_price * si.quantity")
        + QStringLiteral(") FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.sale_id = ?1 "
                         "GROUP BY si.product_id, si.product_name "
                         "ON CONFLICT (month, product_id, product_name) DO UPDATE SET lines = lines + excluded.lines, "
                         "pieces = pieces + excluded.pieces, revenue = revenue + excluded.revenue");
    static const QString allTime =
        QStringLiteral("INSERT INTO summary_product (product_id, pieces, revenue) SELECT product_id, SUM(quantity), "
                       "SUM(")
        + centsOf("unit_price * quantity")
        + QStringLiteral(") FROM sale_items WHERE sale_id = ?1 GROUP BY product_id ON CONFLICT (product_id) "
                         "DO UPDATE SET pieces = pieces + excluded.pieces, revenue = revenue + excluded.revenue");
    // Moves the marker by what was just added so current() keeps matching the base tables. It runs
    // last.
    static const QString marker = QStringLiteral(
        "UPDATE summary_marker SET sales_count = sales_count + 1, sales_max_id = MAX(sales_max_id, ?1), "
        "items_count = items_count + (SELECT COUNT(*) FROM sale_items WHERE sale_id = ?1), "
        "items_max_id = MAX(items_max_id, COALESCE((SELECT MAX(id) FROM sale_items WHERE sale_id = ?1), 0))");
    // Must be called once per sale, after the sale and its lines are stored. A second call counts
    // the sale twice.
    runWithId(db, {&day, &seller, &products, &months, &allTime, &marker}, saleId);
}

void addReturn(SqliteConnection& db, qint64 returnId)
{
    if (!exist(db))
        return;
    // The return is booked under its own day.
    static const QString day = QStringLiteral("INSERT INTO summary_day (day, sales_count, revenue, returns) SELECT ")
        + dayOf("created_at") + QStringLiteral(", 0, 0, ") + centsOf("total_amount")
        + QStringLiteral(" FROM returns WHERE id = ?1 ON CONFLICT (day) DO UPDATE SET "
                         "returns = returns + excluded.returns");
    // Counted on the day and seller of the sale it gives back.
    static const QString seller =
        QStringLiteral("INSERT INTO summary_day_seller (day, seller_name, sales_count, revenue, returns) SELECT ")
        + dayOf("s.created_at") + QStringLiteral(", s.seller_name, 0, 0, ") + centsOf("r.total_amount")
        + QStringLiteral(" FROM returns r JOIN sales s ON s.id = r.sale_id WHERE r.id = ?1 AND s.seller_name != '' "
                         "ON CONFLICT (day, seller_name) DO UPDATE SET returns = returns + excluded.returns");
    static const QString marker = QStringLiteral(
        "UPDATE summary_marker SET returns_count = returns_count + 1, returns_max_id = MAX(returns_max_id, ?1)");
    // Must be called once per return, after the return row is stored.
    runWithId(db, {&day, &seller, &marker}, returnId);
}

} // namespace summaries
