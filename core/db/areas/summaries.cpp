/*
 * Keeps summary tables of sales per day, per day and product, per month and product, per day and
 * seller, and per product, so that they match the sales, sale_items and returns tables. ensure
 * creates the tables and calls rebuild when a table was missing or when the marker row no longer
 * equals the live counts and highest ids of the base tables. rebuild recomputes everything in SQL
 * and writes the marker last. addSale and addReturn fold one newly stored row into the totals with
 * upserts, then advance the marker the same way, so that current keeps matching. Each statement in
 * those two is built once as a function static and run in a fixed order through runWithId, with
 * the row's id as ?1.
 */
#include "core/db/areas/summaries.h"

#include "core/db/areas/sale_rows.h"
#include "core/db/database_schema.h"
#include "core/db/engine/db_connection.h"

#include <QString>

#include <initializer_list>

namespace summaries
{

namespace
{

// The day key of a stamp: its first ten characters (yyyy-MM-dd).
constexpr char kDayOf[] = "substr(%1, 1, 10)";

// For example, dayOf("s.created_at") gives "substr(s.created_at, 1, 10)", so every stamp of one
// calendar day falls under the same key.
QString dayOf(const char* column)
{
    return QString::fromLatin1(kDayOf).arg(QString::fromLatin1(column));
}

// What the base tables hold now, in the marker's column order.
const char kBaseState[] = "(SELECT COUNT(*) FROM sales), (SELECT COALESCE(MAX(id), 0) FROM sales), "
                          "(SELECT COUNT(*) FROM sale_items), (SELECT COALESCE(MAX(id), 0) FROM sale_items), "
                          "(SELECT COUNT(*) FROM returns), (SELECT COALESCE(MAX(id), 0) FROM returns)";

bool current(DbConnection& db)
{
    // This compares row values: the marker's six columns against the six live subqueries of
    // kBaseState. It gives 1 only when every count and highest id agrees, so a sale or return
    // stored without addSale or addReturn leads to a rebuild.
    DbStatement select =
        db.prepare(QStringLiteral("SELECT (sales_count, sales_max_id, items_count, items_max_id, returns_count, "
                                  "returns_max_id) = (")
                   + QLatin1String(kBaseState) + QStringLiteral(") FROM summary_marker WHERE id = 1"));
    // With no marker row of id 1, step finds nothing and the summaries count as stale.
    return select.step() && select.columnInt64(0) == 1;
}

// Runs each statement with `id` bound to its ?1.
void runWithId(DbConnection& db, std::initializer_list<const QString*> statements, qint64 id)
{
    // Each statement is prepared again and run in the order listed. Every ?1 in one statement is
    // the same parameter, so one bound value serves all of its uses.
    for (const QString* sql : statements) {
        DbStatement statement = db.prepare(*sql);
        statement.bindAll(id);
        statement.execute();
    }
}

} // namespace

// Only the marker table is looked for; its presence stands for the whole set.
bool exist(DbConnection& db)
{
    return hasTable(db, QStringLiteral("summary_marker"));
}

void ensure(DbConnection& db)
{
    // Files without all four base tables get no summary tables at all, and nothing is rebuilt.
    for (const char* table : {"sales", "sale_items", "returns", "products"}) {
        if (!hasTable(db, QString::fromLatin1(table)))
            return;
    }
    // A table that was missing is created empty: everything is rebuilt then.
    bool complete = true;
    // The table is tested before its DDL runs, so complete records whether every table was there
    // before this call.
    for (const SummaryTable& table : summaryTables()) {
        complete = complete && hasTable(db, QString::fromLatin1(table.name));
        db.exec(ddlFor(db, table.sql));
    }
    // A table created just now is empty, and a stale marker means missed rows. Either case
    // recomputes everything.
    if (!complete || !current(db))
        rebuild(db);
}

void rebuild(DbConnection& db)
{
    // The marker is written last, from what the tables were built from.
    for (const SummaryTable& table : summaryTables())
        db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table.name));
    // Sales and returns are merged with UNION ALL. A sale gives (1, its cents, 0) and a return
    // gives (0, 0, its cents), both on their own day. A day with sales of 1000 and 550 cents and a
    // 200-cent return sums to (2, 1550, 200).
    db.exec(QStringLiteral("INSERT INTO summary_day (day, sales_count, revenue, returns) "
                           "SELECT day, SUM(n), SUM(c), SUM(r) FROM (SELECT ")
            + dayOf("created_at") + QStringLiteral(" AS day, 1 AS n, ") + rows::cents("total_amount")
            + QStringLiteral(" AS c, 0 AS r FROM sales UNION ALL SELECT ") + dayOf("created_at")
            + QStringLiteral(", 0, 0, ") + rows::cents("total_amount")
            + QStringLiteral(" FROM returns) AS days GROUP BY day"));
    // lines counts sale_items rows and pieces sums their quantities. The product name is part of
    // the key, so one product sold under two names gets two rows.
    db.exec(QStringLiteral("INSERT INTO summary_day_product (day, product_id, product_name, lines, pieces, revenue) "
                           "SELECT ")
            + dayOf("s.created_at")
            + QStringLiteral(", si.product_id, si.product_name, COUNT(*), SUM(si.quantity), SUM(")
            + rows::cents("si.unit_price * si.quantity")
            + QStringLiteral(") FROM sale_items si JOIN sales s ON s.id = si.sale_id GROUP BY 1, 2, 3"));
    // This is built from summary_day_product, so it must run after that table is filled.
    // substr(day, 1, 7) turns yyyy-MM-dd into yyyy-MM.
    db.exec(QStringLiteral("INSERT INTO summary_month_product (month, product_id, product_name, lines, pieces, "
                           "revenue) SELECT substr(day, 1, 7), product_id, product_name, SUM(lines), SUM(pieces), "
                           "SUM(revenue) FROM summary_day_product GROUP BY 1, 2, 3"));
    // Each return is counted through the correlated subquery on the day and seller of its sale,
    // not on its own day. Sales with an empty seller_name are left out.
    db.exec(QStringLiteral("INSERT INTO summary_day_seller (day, seller_name, sales_count, revenue, returns) SELECT ")
            + dayOf("s.created_at") + QStringLiteral(", s.seller_name, COUNT(*), SUM(") + rows::cents("s.total_amount")
            + QStringLiteral("), SUM((SELECT COALESCE(SUM(") + rows::cents("r.total_amount")
            + QStringLiteral("), 0) FROM returns r WHERE r.sale_id = s.id)) FROM sales s "
                             "WHERE s.seller_name != '' GROUP BY 1, 2"));
    db.exec(QStringLiteral("INSERT INTO summary_product (product_id, pieces, revenue) "
                           "SELECT product_id, SUM(quantity), SUM(")
            + rows::cents("unit_price * quantity") + QStringLiteral(") FROM sale_items GROUP BY product_id"));
    // The marker reads the same kBaseState the tables were built from in this transaction, so
    // current matches right after a rebuild.
    db.exec(QStringLiteral("INSERT INTO summary_marker (id, sales_count, sales_max_id, items_count, "
                           "items_max_id, returns_count, returns_max_id) VALUES (1, ")
            + QLatin1String(kBaseState) + QStringLiteral(")"));
}

void addSale(DbConnection& db, qint64 saleId)
{
    // Files without summaries get nothing; ensure is what creates them.
    if (!exist(db))
        return;
    // The upsert either creates the day with one sale or adds one sale and the new sale's cents
    // (excluded.revenue) to it. The returns column is left as it is.
    static const QString day = QStringLiteral("INSERT INTO summary_day (day, sales_count, revenue, returns) SELECT ")
        + dayOf("created_at") + QStringLiteral(", 1, ") + rows::cents("total_amount")
        + QStringLiteral(", 0 FROM sales WHERE id = ?1 ON CONFLICT (day) DO UPDATE SET "
                         "sales_count = summary_day.sales_count + 1, revenue = summary_day.revenue + excluded.revenue");
    // A sale with an empty seller_name selects no row, so nothing is inserted or updated.
    static const QString seller =
        QStringLiteral("INSERT INTO summary_day_seller (day, seller_name, sales_count, revenue, returns) SELECT ")
        + dayOf("created_at") + QStringLiteral(", seller_name, 1, ") + rows::cents("total_amount")
        + QStringLiteral(
            ", 0 FROM sales WHERE id = ?1 AND seller_name != '' ON CONFLICT (day, seller_name) "
            "DO UPDATE SET sales_count = summary_day_seller.sales_count + 1, revenue = summary_day_seller.revenue + excluded.revenue");
    static const QString products =
        QStringLiteral("INSERT INTO summary_day_product (day, product_id, product_name, lines, pieces, revenue) "
                       "SELECT ")
        + dayOf("s.created_at") + QStringLiteral(", si.product_id, si.product_name, COUNT(*), SUM(si.quantity), SUM(")
        + rows::cents("si.unit_price * si.quantity")
        + QStringLiteral(
            ") FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.sale_id = ?1 "
            "GROUP BY 1, 2, 3 "
            "ON CONFLICT (day, product_id, product_name) DO UPDATE SET lines = summary_day_product.lines + excluded.lines, "
            "pieces = summary_day_product.pieces + excluded.pieces, revenue = summary_day_product.revenue + excluded.revenue");
    // The month is taken from the sale's stamp directly, not from summary_day_product.
    static const QString months =
        QStringLiteral("INSERT INTO summary_month_product (month, product_id, product_name, lines, pieces, revenue) "
                       "SELECT substr(s.created_at, 1, 7), si.product_id, si.product_name, COUNT(*), SUM(si.quantity), "
                       "SUM(")
        + rows::cents("si.unit_price * si.quantity")
        + QStringLiteral(
            ") FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.sale_id = ?1 "
            "GROUP BY 1, 2, 3 "
            "ON CONFLICT (month, product_id, product_name) DO UPDATE SET lines = summary_month_product.lines + excluded.lines, "
            "pieces = summary_month_product.pieces + excluded.pieces, revenue = summary_month_product.revenue + excluded.revenue");
    static const QString allTime =
        QStringLiteral("INSERT INTO summary_product (product_id, pieces, revenue) SELECT product_id, SUM(quantity), "
                       "SUM(")
        + rows::cents("unit_price * quantity")
        + QStringLiteral(
            ") FROM sale_items WHERE sale_id = ?1 GROUP BY product_id ON CONFLICT (product_id) "
            "DO UPDATE SET pieces = summary_product.pieces + excluded.pieces, revenue = summary_product.revenue + excluded.revenue");
    // This moves the sales and sale-line figures of the marker as kBaseState would now read them
    // for the newly stored sale and its lines. The counts grow by one sale and by that sale's
    // number of lines, and each highest id becomes the larger of the stored one and the new one.
    // The return figures are untouched.
    static const QString marker = QStringLiteral(
        "UPDATE summary_marker SET sales_count = sales_count + 1, sales_max_id = CASE WHEN sales_max_id > ?1 THEN sales_max_id ELSE ?1 END, "
        "items_count = items_count + (SELECT COUNT(*) FROM sale_items WHERE sale_id = ?1), "
        "items_max_id = (SELECT CASE WHEN items_max_id > last THEN items_max_id ELSE last END FROM "
        "(SELECT COALESCE(MAX(id), 0) AS last FROM sale_items WHERE sale_id = ?1) AS lines)");
    // The marker is run last, after every summary has taken the sale.
    runWithId(db, {&day, &seller, &products, &months, &allTime, &marker}, saleId);
}

void addReturn(DbConnection& db, qint64 returnId)
{
    if (!exist(db))
        return;
    // Only the returns column grows, by the return's cents, on the return's own day. sales_count
    // and revenue of that day stay as they are.
    static const QString day = QStringLiteral("INSERT INTO summary_day (day, sales_count, revenue, returns) SELECT ")
        + dayOf("created_at") + QStringLiteral(", 0, 0, ") + rows::cents("total_amount")
        + QStringLiteral(" FROM returns WHERE id = ?1 ON CONFLICT (day) DO UPDATE SET "
                         "returns = summary_day.returns + excluded.returns");
    // Counted on the day and seller of the sale it gives back.
    static const QString seller =
        QStringLiteral("INSERT INTO summary_day_seller (day, seller_name, sales_count, revenue, returns) SELECT ")
        + dayOf("s.created_at") + QStringLiteral(", s.seller_name, 0, 0, ") + rows::cents("r.total_amount")
        + QStringLiteral(
            " FROM returns r JOIN sales s ON s.id = r.sale_id WHERE r.id = ?1 AND s.seller_name != '' "
            "ON CONFLICT (day, seller_name) DO UPDATE SET returns = summary_day_seller.returns + excluded.returns");
    // The same larger-of rule as in addSale, for the return's id.
    static const QString marker = QStringLiteral(
        "UPDATE summary_marker SET returns_count = returns_count + 1, returns_max_id = CASE WHEN returns_max_id > ?1 THEN returns_max_id ELSE ?1 END");
    runWithId(db, {&day, &seller, &marker}, returnId);
}

} // namespace summaries
