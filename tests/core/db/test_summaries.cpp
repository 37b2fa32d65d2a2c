// The figures read from the running summaries must equal the same figures
// read from every sale, line and return, whatever happened to the file: more
// sales and returns, a product deleted, a cost or price changed, a rebuild,
// summaries dropped or left behind by a copy of the program that did not keep
// them. Each scenario changes the shop below and compares every figure over a
// set of periods, including ends in the middle of a day and a sale stamped
// exactly at a period's end.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/db/areas/reports.h"
#include "core/db/areas/summaries.h"
#include "core/db/database_schema.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/records/record_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace shop;

namespace
{

// Builds a local time in 2024, with hour, minute, second and millisecond defaulting to zero. For
// example, stamp(5, 1) is the midnight that opens 1 May, and stamp(4, 30, 23, 59, 59, 999) is the
// last millisecond of April. A time outside 2024 has to be built directly, as the year period's
// end is.
QDateTime stamp(int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second, ms));
}

// A named span of time; every figure is asked for over each one, and the name labels a failure
// through SCOPED_TRACE.
struct Period
{
    const char* name;
    QDateTime start;
    QDateTime end;
};

const QList<Period>& periods()
{
    // Built once, on the first call. Several edges fall on a sale. May ends at the instant of the
    // midnight sale of 1 June. "3 to 10 May" ends at midnight on 11 May, where the
    // MoreSalesAndReturns scenario sells. "ends within days" starts at 13:00 on 5 May and ends at
    // 09:00 on 20 May, both the times of sales. "within one day" holds the 08:30 and 09:00 sales
    // of 20 May. The last period ends before it starts, and both readings must agree on that too.
    static const QList<Period> list = {
        {"May", stamp(5, 1), stamp(6, 1)},
        {"3 to 10 May", stamp(5, 3), stamp(5, 11)},
        {"one day", stamp(5, 20), stamp(5, 21)},
        {"ends within days", stamp(5, 5, 13), stamp(5, 20, 9)},
        {"within one day", stamp(5, 20, 8), stamp(5, 20, 10)},
        {"the year", stamp(1, 1), QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
        {"April 30 to June 2", stamp(4, 30), stamp(6, 2, 12)},
        {"whole months and a day", stamp(4, 1), stamp(6, 2)},
        {"end before start", stamp(6, 1), stamp(5, 1)},
    };
    return list;
}

// Rows sorted by name, so rows that tie on the ordering column compare alike.
template <typename Row>
QList<Row> sorted(QList<Row> rows, QString Row::*name)
{
    // Takes the rows by value and sorts the copy, so the caller's list keeps the order the report
    // returned; the lambda reads each name through the member pointer.
    std::sort(rows.begin(), rows.end(), [name](const Row& a, const Row& b) { return a.*name < b.*name; });
    return rows;
}

// Passes when each row's column is at least the next row's: 10, 3, 3 passes and 3, 10 fails. A
// list of zero or one rows checks nothing.
template <typename Row, typename Value>
void expectOrderedBy(const QList<Row>& rows, Value Row::*column)
{
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i - 1].*column, rows[i].*column);
}

// Every figure through the service against the full reading of the base
// tables, on the service's own connection.
void expectFiguresMatchTheSales()
{
    // The lambda runs on the service's connection and awaitResult waits for it. Each reports
    // function is set against its reports::scan counterpart, the first two over all time and the
    // rest once per period.
    awaitResult(service().run([](DbConnection& db) {
        EXPECT_EQ(reports::getSalesSummary(db), reports::scan::getSalesSummary(db));
        EXPECT_EQ(reports::getTotalProfit(db), reports::scan::getTotalProfit(db));
        for (const Period& period : periods()) {
            SCOPED_TRACE(period.name);
            // rawTopProducts takes its bounds as ISO text rather than QDateTime, so the ends are
            // converted once per period.
            const QString from = records::isoTimestamp(period.start);
            const QString to = records::isoTimestamp(period.end);
            EXPECT_EQ(reports::getProfitRange(db, period.start, period.end),
                      reports::scan::getProfitRange(db, period.start, period.end));
            EXPECT_EQ(reports::getDailySalesRange(db, period.start, period.end),
                      reports::scan::getDailySalesRange(db, period.start, period.end));
            const PeriodFigures figures = reports::periodFigures(db, period.start, period.end);
            const PeriodFigures scanned = reports::scan::periodFigures(db, period.start, period.end);
            // PeriodFigures is compared field by field: sales count, revenue and days.
            EXPECT_EQ(figures.salesCount, scanned.salesCount);
            EXPECT_EQ(figures.revenue, scanned.revenue);
            EXPECT_EQ(figures.days, scanned.days);
            const QList<ProductSales> top = reports::rawTopProducts(db, from, to);
            // Only the summary list's order is checked; the scanned list is compared after both
            // are sorted by name, so the two may order ties differently.
            expectOrderedBy(top, &ProductSales::pieces);
            EXPECT_EQ(sorted(top, &ProductSales::productName),
                      sorted(reports::scan::rawTopProducts(db, from, to), &ProductSales::productName));
            const QList<SellerSales> sellers = reports::getMonthlySalesBySeller(db, period.start, period.end);
            expectOrderedBy(sellers, &SellerSales::sales);
            EXPECT_EQ(
                sorted(sellers, &SellerSales::sellerName),
                sorted(reports::scan::getMonthlySalesBySeller(db, period.start, period.end), &SellerSales::sellerName));
        }
    }));
}

bool summariesPresent()
{
    // The summary_marker table is taken as the sign that the summaries exist.
    return awaitResult(service().run([](DbConnection& db) { return hasTable(db, QStringLiteral("summary_marker")); }));
}

// Sales and returns written straight into the tables, as a copy of the
// program that does not keep the summaries would write them.
void writeWithoutSummaries()
{
    // The line takes its sale id from MAX(id), so it joins the 12 May sale inserted just before
    // it; the return names sale id 2 directly. Nothing here touches summary_marker, so its counts
    // fall behind the base tables, which the rebuild test below relies on.
    exec(QStringLiteral(
        "INSERT INTO sales (total_amount, seller_name, created_at) VALUES (33.33, 'Ali', '2024-05-12T10:00:00.000');"
        "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price) "
        "VALUES ((SELECT MAX(id) FROM sales), 1, 'قميص', 1, 33.33);"
        "INSERT INTO returns (sale_id, total_amount, created_at) VALUES (2, 5.55, '2024-05-21T10:00:00.000');"));
}

// Each test gets a new TempDatabase and the same shop. Sales sit on the edges: the last
// millisecond of April, midnight on 1 May and 1 June, one millisecond later, and two 20 May sales
// written out of time order. Returns cross periods: a May return of the April sale, a June return
// of a 5 May sale, and one stamped at the instant of its sale.
class Summaries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shirt = addProduct(QStringLiteral("قميص"), 49.99, 30.1, 500);
        trousers = addProduct(QStringLiteral("بنطال"), 100, 60.45, 500);
        // Ten shirts at 49.99 make 499.9. The sale counts in April, while its return on 5 May
        // counts in May.
        const qint64 april = sellAt(stamp(4, 30, 23, 59, 59, 999), "Ali", 499.9, {line(shirt, 10, 49.99, "قميص")});
        const qint64 first = sellAt(stamp(5, 1), "Ali", 149.97, {line(shirt, 3, 49.99, "قميص")});
        const qint64 fifth = sellAt(stamp(5, 5, 13), "Mona", 190, {line(trousers, 2, 100, "بنطال")});
        // A sale with an empty seller name, of one piece of product 999 at 75, made through
        // withProductGoneAfter.
        withProductGoneAfter(999, QStringLiteral("ملغى"),
                             [] { return sellAt(stamp(5, 10, 15, 30), "", 75, {line(999, 1, 75, "ملغى")}); });
        sellAt(stamp(5, 20, 9), "Mona", 149.99, {line(shirt, 1, 49.99, "قميص"), line(trousers, 1, 100, "بنطال")});
        // Written after the 09:00 sale of the same day though stamped earlier, and priced at 20.01
        // rather than the shirt's 49.99.
        sellAt(stamp(5, 20, 8, 30), "Sara", 20.01, {line(shirt, 1, 20.01, "قميص")});
        const qint64 june = sellAt(stamp(6, 1), "Ali", 49.99, {line(shirt, 1, 49.99, "قميص")});
        // One millisecond after midnight on 1 June, so it lies in June however a period's end is
        // counted.
        sellAt(stamp(6, 1, 0, 0, 0, 1), "Mona", 100, {line(trousers, 1, 100, "بنطال")});
        // The fixture's giveBack takes the time before the amount and passes both on to
        // shop::giveBack in that function's own order.
        giveBack(first, stamp(5, 2, 11), 49.99);
        giveBack(april, stamp(5, 5, 11), 50);
        giveBack(fifth, stamp(6, 15, 11), 100);
        // Stamped at the same instant as the June sale it gives back, which is also the end of
        // May.
        giveBack(june, stamp(6, 1), 10.5);
    }

    // Leaves variant and size empty and turns the UTF-8 name into a QString.
    static SaleItem line(qint64 product, int quantity, double price, const char* name)
    {
        return shop::line(product, quantity, price, {}, {}, QString::fromUtf8(name));
    }

    // Every fixture sale has no customer; only the time, seller and lines vary.
    static qint64 sellAt(const QDateTime& when, const QString& seller, double total, const QList<SaleItem>& lines)
    {
        return sell(sale(total, std::nullopt, when, seller), lines);
    }

    static void giveBack(qint64 saleId, const QDateTime& when, double total) { shop::giveBack(saleId, total, when); }

    TempDatabase db;
    qint64 shirt = 0, trousers = 0;
};

// One change to the shop. It is given the product ids that SetUp stored, and its name becomes the
// test's name.
struct Scenario
{
    const char* name;
    std::function<void(qint64 shirt, qint64 trousers)> change;
};

// Drops all six summary tables, marker included, leaving only the base tables.
void dropSummaries()
{
    exec(QStringLiteral("DROP TABLE summary_day; DROP TABLE summary_day_product; DROP TABLE summary_day_seller; "
                        "DROP TABLE summary_month_product; DROP TABLE summary_product; DROP TABLE summary_marker;"));
}

const Scenario kScenarios[] = {
    {"AsStored", [](qint64, qint64) {}},
    {"MoreSalesAndReturns",
     [](qint64 shirt, qint64 trousers) {
         // 2 × 75.02 + 100.01 = 250.05, one minute before 21 May. The next sale lies at midnight
         // on 11 May, the end of "3 to 10 May". The July return falls inside the year only.
         const qint64 id = sell(sale(250.05, std::nullopt, stamp(5, 20, 23, 59), QStringLiteral("Sara")),
                                {shop::line(shirt, 2, 75.02), shop::line(trousers, 1, 100.01)});
         sell(sale(10, std::nullopt, stamp(5, 11), QStringLiteral("Ali")), {shop::line(shirt, 1, 10)});
         // At namespace scope this is shop::giveBack, which takes the amount before the time.
         giveBack(id, 75.02, stamp(7, 1, 9));
     }},
    {"ProductDeleted", [](qint64 shirt, qint64) { awaitResult(DataAreas::shared().catalogue.deleteProduct(shirt)); }},
    {"CostAndPriceChanged",
     [](qint64, qint64 trousers) {
         // Changes the trousers' cost and price after they were sold, so both readings must take
         // the same cost for lines already stored.
         exec(QStringLiteral("UPDATE products SET cost = 71.15, price = 120 WHERE id = %1").arg(trousers));
     }},
    {"ProductWithoutCost",
     [](qint64 shirt, qint64) { exec(QStringLiteral("UPDATE products SET cost = NULL WHERE id = %1").arg(shirt)); }},
    {"Rebuilt", [](qint64, qint64) { awaitResult(service().run([](DbConnection& db) { summaries::rebuild(db); })); }},
    {"DroppedStillOpen", [](qint64, qint64) { dropSummaries(); }},
    {"DroppedReopened",
     [](qint64, qint64) {
         dropSummaries();
         // The next call to the service opens the file again and finds the summaries gone.
         awaitResult(service().closeDb());
     }},
    {"WrittenWithoutThemReopened",
     [](qint64, qint64) {
         // Leaves the summaries stale; after the close, the next use reopens the file and meets
         // them stale.
         writeWithoutSummaries();
         awaitResult(service().closeDb());
     }},
    {"WrittenWithoutThemThenASaleReopened",
     [](qint64 shirt, qint64) {
         writeWithoutSummaries();
         // A sale through the program lands on summaries already stale from the direct writes,
         // before the reopen.
         sell(sale(5, std::nullopt, stamp(5, 12, 11), QStringLiteral("Ali")), {shop::line(shirt, 1, 5)});
         awaitResult(service().closeDb());
     }},
};

// Lets gtest print a Scenario by its name in messages instead of by its raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class SummaryScenarios : public Summaries, public ::testing::WithParamInterface<Scenario>
{ };

} // namespace

// Applies the scenario to the fresh shop, then sets every summary figure against the scan.
TEST_P(SummaryScenarios, EqualTheFullReading)
{
    GetParam().change(shirt, trousers);
    expectFiguresMatchTheSales();
}

// The name generator makes each scenario's name the test's suffix; gtest takes only letters,
// digits and underscores there, and every name keeps to them.
INSTANTIATE_TEST_SUITE_P(Changes, SummaryScenarios, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST_F(Summaries, AFileWithoutThemOrWithStaleOnesIsRebuiltOnOpen)
{
    writeWithoutSummaries();
    const auto marker = [] {
        // The four counters the marker keeps.
        return rows(QStringLiteral("SELECT sales_count, sales_max_id, items_count, returns_count FROM summary_marker"));
    };
    // The same four counters read from the base tables, under the marker's column names, so the
    // two rows compare equal when the counts match.
    const auto base = [] {
        return rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM sales) AS sales_count, (SELECT MAX(id) FROM sales) "
                                   "AS sales_max_id, (SELECT COUNT(*) FROM sale_items) AS items_count, "
                                   "(SELECT COUNT(*) FROM returns) AS returns_count"));
    };
    EXPECT_NE(marker(), base()); // stale: the direct writes are not in the summaries
    awaitResult(service().closeDb());
    EXPECT_EQ(marker(), base()); // the next use reopened the file and rebuilt them
    // The direct sale of 12 May is counted once; SetUp has no other sale that day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sales_count FROM summary_day WHERE day = '2024-05-12'")).toInt(), 1);

    // One summary missing while the marker still matches: all are rebuilt.
    exec(QStringLiteral("DROP TABLE summary_day_seller;"));
    awaitResult(service().closeDb());
    EXPECT_EQ(marker(), base());
    // Eight is the count of sales carrying a seller name: seven from SetUp and the direct one by
    // Ali. The SetUp sale with an empty seller name is not among them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(sales_count) FROM summary_day_seller")).toInt(), 8);
}

TEST_F(Summaries, ABackupWithoutThemRestoresAndGetsThemBack)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "a server database is copied by the server's own tools, not by the program";
    // The backup goes into the test's own temporary directory.
    const QString backup = db.env().path(QStringLiteral("backup.db"));
    awaitResult(service().backupTo(backup));
    {
        // The block closes this direct connection to the copy before the restore opens it.
        SqliteConnection file(backup);
        file.exec(QStringLiteral("DROP TABLE summary_day; DROP TABLE summary_day_product; DROP TABLE "
                                 "summary_day_seller; DROP TABLE summary_product; DROP TABLE summary_marker;"));
    }
    // Restoring a copy that lacks the summaries must bring them back and keep every figure right.
    awaitResult(service().restoreFrom(backup));
    EXPECT_TRUE(summariesPresent());
    expectFiguresMatchTheSales();
}

TEST_F(Summaries, AreWrittenInTheSaleTransaction)
{
    // A sale whose last statement fails leaves neither the sale nor its
    // figures behind.
    failOnInsert(QStringLiteral("summary_product"), 1);
    EXPECT_THROW(sell(sale(9, std::nullopt, stamp(5, 12), QStringLiteral("Ali")), {shop::line(shirt, 1, 9)}),
                 std::exception);
    // Clears the injected failure so the checks below read the file normally.
    clearFailures(QStringLiteral("summary_product"));
    expectFiguresMatchTheSales();
    // SetUp makes no sale on 12 May, so a row for that day could only come from the refused sale.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM summary_day WHERE day = '2024-05-12'")).toInt(), 0);
}
