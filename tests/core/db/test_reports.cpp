// The reporting figures on a small shop whose answers were worked out by
// hand. The period is May 2024: from 2024-05-01T00:00:00.000 to the first
// instant of June, both ends included.
//
// Products: shirt (price 50, cost 30), trousers (price 100, cost 60); a line
// of a product that no longer exists (id 999) is sold in S4.
//
//   sale  time                      seller  total  lines
//   S1    2024-04-30T23:59:59.999   Ali     500    shirt x10 @50
//   S2    2024-05-01T00:00:00.000   Ali     150    shirt x3 @50
//   S3    2024-05-10T15:30:00.000   Mona    190    trousers x2 @100 (discount 10)
//   S4    2024-05-20T09:00:00.000   -        75    gone x1 @75
//   S5    2024-06-01T00:00:00.000   Ali      50    shirt x1 @50
//   S6    2024-06-01T00:00:00.001   Mona    100    trousers x1 @100
//
//   return  sale  time          total
//   R1      S1    2024-05-05    50
//   R2      S2    2024-05-02    50
//   R3      S3    2024-06-15    100
//   R4      S5    2024-06-02    10
#include "core/db/areas/data_areas.h"
#include "support/clock_changes.h"
#include "support/shop_builders.h"

#include "core/db/areas/reports.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/records/record_support.h"
#include "core/rules/report_period.h"
#include "support/stored.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace shop;

namespace
{

// Both bounds are included, so S5 at exactly kEnd is inside the period, while S6, 1 ms later, and
// S1, 1 ms before kStart, are outside.
const QDateTime kStart(QDate(2024, 5, 1), QTime(0, 0));
const QDateTime kEnd(QDate(2024, 6, 1), QTime(0, 0));

// Builds a local time in 2024, with the time parts defaulting to midnight.
QDateTime stamp(int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second, ms));
}

class Reports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Products and sales are created in table order. Ids are kept in members so that tests
        // compare against them.
        shirt = addProduct(QStringLiteral("قميص"), 50, 30, 100);
        trousers = addProduct(QStringLiteral("بنطال"), 100, 60, 100);
        s1 = sellAt(stamp(4, 30, 23, 59, 59, 999), "Ali", 500, {line(shirt, 10, 50, {}, {}, QStringLiteral("قميص"))});
        s2 = sellAt(stamp(5, 1), "Ali", 150, {line(shirt, 3, 50, {}, {}, QStringLiteral("قميص"))});
        s3 = sellAt(stamp(5, 10, 15, 30), "Mona", 190, {line(trousers, 2, 100, {}, {}, QStringLiteral("بنطال"))});
        // S4 is sold through withProductGoneAfter with id 999, and the tests treat that product as
        // absent.
        s4 = withProductGoneAfter(999, QStringLiteral("ملغى"), [] {
            return sellAt(stamp(5, 20, 9), "", 75, {line(999, 1, 75, {}, {}, QStringLiteral("ملغى"))});
        });
        s5 = sellAt(stamp(6, 1), "Ali", 50, {line(shirt, 1, 50, {}, {}, QStringLiteral("قميص"))});
        s6 = sellAt(stamp(6, 1, 0, 0, 0, 1), "Mona", 100, {line(trousers, 1, 100, {}, {}, QStringLiteral("بنطال"))});
        // Returns are dated independently of their sales: R1's sale is in April and R3's return is
        // in June.
        giveBack(s1, stamp(5, 5, 11), 50);
        giveBack(s2, stamp(5, 2, 11), 50);
        giveBack(s3, stamp(6, 15, 11), 100);
        giveBack(s5, stamp(6, 2, 11), 10);
    }

    static qint64 sellAt(const QDateTime& when, const QString& seller, double total, const QList<SaleItem>& lines)
    {
        return sell(sale(total, std::nullopt, when, seller), lines);
    }

    // The qualified name reaches the free function this member hides, with the arguments reordered
    // to (sale, total, time).
    static void giveBack(qint64 saleId, const QDateTime& when, double total) { shop::giveBack(saleId, total, when); }

    // Members are built before SetUp runs, so the temporary database exists when products are
    // added.
    TempDatabase db;
    qint64 shirt = 0, trousers = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0;
};

} // namespace

TEST_F(Reports, AllTimeTotals)
{
    // 500 + 150 + 190 + 75 + 50 + 100 = 1065, that is 106500 cents, counted over all six sales
    // with no returns taken off.
    EXPECT_EQ(awaitResult(stored::salesSummary()), (SalesTotals{6, 106500}));
    // 200 + 60 + 80 + 20 + 40; the line of the vanished product counts nowhere.
    EXPECT_EQ(awaitResult(stored::totalProfit()), 400.0);
    // Only the two existing products count, not id 999.
    EXPECT_EQ(awaitResult(stored::productCount()), 2);
    EXPECT_EQ(awaitResult(stored::customerCount()), 0);
}

TEST_F(Reports, ProfitOfThePeriod)
{
    const ProfitFigures profit = awaitResult(DataAreas::shared().reports.getProfitRange(kStart, kEnd));
    // S2 60 + S3 80 + S4 75 (no cost known) + S5 20; returns R1 and R2 are dated in May.
    EXPECT_EQ(profit.grossProfit, 23500);
    // Returns count by their own date: R1 and R2 fall in May (50 + 50), while R3 and R4 are in
    // June. Net profit is 23500 - 10000 = 13500.
    EXPECT_EQ(profit.returns, 10000);
    EXPECT_EQ(profit.netProfit(), 13500);
}

TEST_F(Reports, SalesOfThePeriodNewestFirstWithBothEndsIncluded)
{
    QList<qint64> ids;
    for (const Sale& s : awaitResult(DataAreas::shared().reports.getSalesByDateRange(kStart, kEnd)))
        ids << *s.id;
    // Newest first. S6 and S1 lie just outside the period by one millisecond.
    EXPECT_EQ(ids, (QList<qint64>{s5, s4, s3, s2}));
}

TEST_F(Reports, DailySalesSeedEveryDayAndFillTheSoldOnes)
{
    const QList<QPair<QString, double>> days = awaitResult(stored::dailySales(kStart, kEnd));
    // 31 days of May, plus June 1 because the end instant is included.
    ASSERT_EQ(days.size(), 32); // May 1 to June 1
    EXPECT_EQ(days.first().first, "2024-05-01T00:00:00.000");
    EXPECT_EQ(days.last().first, "2024-06-01T00:00:00.000");
    const QMap<QString, double> sold = {{"2024-05-01T00:00:00.000", 150},
                                        {"2024-05-10T00:00:00.000", 190},
                                        {"2024-05-20T00:00:00.000", 75},
                                        {"2024-06-01T00:00:00.000", 50}};
    for (int i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].first, records::isoTimestamp(QDateTime(QDate(2024, 5, 1).addDays(i), QTime(0, 0))));
        // Days without sales are seeded with 0. Each sold day is keyed by its first instant.
        EXPECT_EQ(days[i].second, sold.value(days[i].first, 0.0)) << days[i].first.toStdString();
    }
}

TEST_F(Reports, TopProductsByPiecesSold)
{
    // Unlike the other report calls, this one takes the bounds as ISO strings.
    const QList<ProductSales> top = awaitResult(
        DataAreas::shared().reports.rawTopProducts(records::isoTimestamp(kStart), records::isoTimestamp(kEnd)));
    ASSERT_EQ(top.size(), 3);
    // The shirt sold 3 in S2 and 1 in S5, for 4 x 50 = 200, that is 20000 cents. Rows are named
    // from the sale lines, so the gone product still appears.
    EXPECT_EQ(top[0], (ProductSales{QStringLiteral("قميص"), 4, 20000}));
    EXPECT_EQ(top[1].productName, QStringLiteral("بنطال"));
    EXPECT_EQ(top[1].pieces, 2);
    EXPECT_EQ(top[2].productName, QStringLiteral("ملغى"));
    EXPECT_EQ(top[2].revenue, 7500);
}

TEST_F(Reports, SellersOfThePeriodWithTheReturnsOfTheirSales)
{
    // S4 has no seller. Ali: S2 and S5; R2 and R4 belong to them, whatever
    // their dates. R1 is of an April sale.
    EXPECT_EQ(awaitResult(DataAreas::shared().reports.getMonthlySalesBySeller(kStart, kEnd)),
              (QList<SellerSales>{{QStringLiteral("Ali"), 2, 20000, 6000}, {QStringLiteral("Mona"), 1, 19000, 10000}}));
}

TEST_F(Reports, ReturnsOfThePeriodPerSale)
{
    // This map is keyed by return date and counted in cents, while returnedAmountsBySale lists
    // every return as a double in whole units.
    EXPECT_EQ(awaitResult(DataAreas::shared().reports.getReturnsBySale(kStart, kEnd)),
              (QMap<qint64, money::Cents>{{s1, 5000}, {s2, 5000}}));
    EXPECT_EQ(awaitResult(stored::returnedAmountsBySale()),
              (QMap<qint64, double>{{s1, 50.0}, {s2, 50.0}, {s3, 100.0}, {s5, 10.0}}));
}

TEST(ReportsEdges, EmptyShopStillCountsReturnsOfThePeriod)
{
    TempDatabase db;
    EXPECT_EQ(awaitResult(stored::salesSummary()), SalesTotals{});
    EXPECT_EQ(awaitResult(stored::totalProfit()), 0.0);
    EXPECT_TRUE(awaitResult(DataAreas::shared().reports.getMonthlySalesBySeller(kStart, kEnd)).isEmpty());

    // A sale before the period, returned within it.
    const qint64 product = addProduct(QStringLiteral("p"), 30, 10, 1);
    // Sold in April and given back in May: no gross profit in May, but the 30 returned counts, so
    // net profit goes negative.
    shop::giveBack(sell(sale(30, std::nullopt, stamp(4, 3)), {line(product, 1, 30)}), 30, stamp(5, 3));
    const ProfitFigures profit = awaitResult(DataAreas::shared().reports.getProfitRange(kStart, kEnd));
    EXPECT_EQ(profit, (ProfitFigures{0, 3000}));
    EXPECT_EQ(profit.netProfit(), -3000);
}

TEST(ReportsEdges, LastSevenDaysEndWithToday)
{
    TempDatabase db;
    const qint64 product = addProduct("p", 1, 0, 100);
    const QDate today = QDate::currentDate();
    // Sold one second into today, so it is in the range.
    sell(sale(7, std::nullopt, today.startOfDay().addMSecs(1000)), {line(product, 1, 7)});
    // Sold an hour before the range begins, so it must count on no day.
    sell(sale(9, std::nullopt, today.addDays(-6).startOfDay().addSecs(-3600)), {line(product, 1, 9)});

    const QList<QPair<QString, double>> days =
        awaitResult(stored::dailySales(today.addDays(-6).startOfDay(), QDateTime::currentDateTime()));
    // Seven days, from six days ago to today, both included.
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.first().first, records::isoTimestamp(today.addDays(-6).startOfDay()));
    EXPECT_EQ(days.last().first, records::isoTimestamp(today.startOfDay()));
    EXPECT_EQ(days.last().second, 7.0);
    double sum = 0;
    for (const auto& day : days)
        sum += day.second;
    EXPECT_EQ(sum, 7.0);
}

TEST(ReportsEdges, TopProductsStopAtTen)
{
    TempDatabase db;
    const qint64 product = addProduct("p", 1, 0, 100);
    QList<SaleItem> lines;
    // Twelve named lines of 1 to 12 pieces, plus a nameless line of 20, all of one product id.
    for (int i = 1; i <= 12; ++i)
        lines << line(product, i, 1, {}, {}, QStringLiteral("item %1").arg(i));
    lines << line(product, 20, 1, {}, {}, QString());
    sell(sale(1, std::nullopt, stamp(5, 15)), lines);
    const QList<ProductSales> top = awaitResult(
        DataAreas::shared().reports.rawTopProducts(records::isoTimestamp(kStart), records::isoTimestamp(kEnd)));
    // The lines share a product id yet come back as separate rows, so they are not merged by id.
    // The ten largest are 20, then 12 down to 4, and the lines of 1 to 3 are dropped.
    ASSERT_EQ(top.size(), 10);
    EXPECT_EQ(top[0].productName, QString()); // a line stored without a name
    EXPECT_EQ(top[0].pieces, 20);
    EXPECT_EQ(top[9].pieces, 4);
}

// Sales stamped on either side of each clock change of 2026, in every zone of
// the table: the days before, of and after the change are keyed by their
// first instant, each sale counts on its own local day, the running summaries
// agree with the sales, and the dashboard's week reads on every day after the
// change.
class AcrossClockChanges : public ::testing::TestWithParam<const char*>
{ };

TEST_P(AcrossClockChanges, SalesCountOnTheirOwnDays)
{
    // The zone set here holds for the whole test, so local dates follow that zone's clock changes.
    const ZoneScope zone(GetParam());
    for (const ClockChange& change : clockChanges2026(GetParam())) {
        SCOPED_TRACE(change.name);
        TempDatabase db;
        const qint64 product = addProduct(QStringLiteral("قميص"), 10, 4, 100);
        // Ten minutes either side of the change instant, converted to local time, so the two sales
        // may fall on different local days.
        const QDateTime before = change.at.addSecs(-10 * 60).toLocalTime();
        const QDateTime after = change.at.addSecs(10 * 60).toLocalTime();
        const qint64 early = sell(sale(11, std::nullopt, before), {line(product, 1, 11)});
        const qint64 late = sell(sale(22, std::nullopt, after), {line(product, 2, 11)});
        // The return of 5 is dated after the change. The figures below show it does not reduce
        // revenue.
        giveBack(early, 5, after);

        // The expected days run from the day before through two days after, so the period's end is
        // the first instant of the last of those days.
        const ReportPeriod period = ReportPeriod::range(change.day.addDays(-1), change.day.addDays(1));
        const QList<QPair<QString, double>> days = awaitResult(stored::dailySales(period.start(), period.end()));
        QList<QPair<QString, double>> expected;
        for (int i = -1; i <= 2; ++i) {
            const QDate day = change.day.addDays(i);
            // A sale counts on the local date it falls on, which can differ from change.day when
            // the change happens near midnight.
            const double amount = (before.date() == day ? 11.0 : 0.0) + (after.date() == day ? 22.0 : 0.0);
            expected.append({records::isoTimestamp(day.startOfDay()), amount});
        }
        EXPECT_EQ(days, expected);
        // The change day is keyed by change.dayStarts, which need not be midnight on a day whose
        // start the clock change moves.
        EXPECT_EQ(expected.at(1).first, records::isoTimestamp(QDateTime(change.day, change.dayStarts)));

        awaitResult(service().run([&](DbConnection& connection) {
            // Each reports:: result must equal the reports::scan:: one for the same bounds. The
            // three ends tried are the full period, just after the change, and the start of the
            // change day.
            for (const QDateTime& end : {period.end(), after, change.day.startOfDay()}) {
                EXPECT_EQ(reports::getDailySalesRange(connection, period.start(), end),
                          reports::scan::getDailySalesRange(connection, period.start(), end));
                const PeriodFigures figures = reports::periodFigures(connection, period.start(), end);
                const PeriodFigures scanned = reports::scan::periodFigures(connection, period.start(), end);
                EXPECT_EQ(figures.salesCount, scanned.salesCount);
                EXPECT_EQ(figures.revenue, scanned.revenue);
                EXPECT_EQ(figures.days, scanned.days);
                EXPECT_EQ(reports::getProfitRange(connection, period.start(), end),
                          reports::scan::getProfitRange(connection, period.start(), end));
            }
        }));
        const PeriodFigures figures =
            awaitResult(DataAreas::shared().reports.getPeriodFigures(period.start(), period.end()));
        EXPECT_EQ(figures.salesCount, 2);
        // 11 + 22 = 33. The return of 5 is not taken off revenue.
        EXPECT_EQ(figures.revenue, 33.0);

        QList<qint64> ids;
        for (const Sale& s : awaitResult(DataAreas::shared().reports.getSalesByDateRange(period.start(), period.end())))
            ids << *s.id;
        // Compared as a set, since the order of the two sales is not part of what is checked.
        EXPECT_EQ(QSet<qint64>(ids.cbegin(), ids.cend()), (QSet<qint64>{early, late}));

        for (int daysAfter = 0; daysAfter <= 7; ++daysAfter) {
            SCOPED_TRACE(daysAfter);
            // Noon on the change day and on each of the seven days after it.
            const QDateTime now(change.day.addDays(daysAfter), QTime(12, 0));
            const DashboardFigures dashboard = awaitResult(DataAreas::shared().reports.getDashboardFigures(now));
            ASSERT_EQ(dashboard.week.size(), 7);
            EXPECT_EQ(dashboard.week.last().first, records::isoTimestamp(now.date().startOfDay()));
            double sum = 0;
            for (const auto& day : dashboard.week)
                sum += day.second;
            const QDateTime weekStart = report_rules::weekStart(now);
            auto within = [&](const QDateTime& when) { return when >= weekStart && when <= now; };
            // The week's sum must match exactly the sales that fall between
            // report_rules::weekStart(now) and now.
            EXPECT_EQ(sum, (within(before) ? 11.0 : 0.0) + (within(after) ? 22.0 : 0.0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, AcrossClockChanges, ::testing::ValuesIn(testedZones()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Zone names contain '/', which is not allowed in a test name, so it
                             // is replaced with '_'.
                             return QByteArray(info.param).replace('/', '_').toStdString();
                         });
