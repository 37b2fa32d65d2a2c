// The report period and its rules, run in every zone of the clock-change
// table: UTC, Berlin (31 March 2024 has 23 hours, 27 October 2024 has 25) and
// the zones whose clock jumps over midnight, where a day can start at 01:00
// (Cairo, Beirut, Santiago).
#include "core/rules/report_period.h"

#include "core/base/helpers.h"
#include "support/clock_changes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

QDate day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth);
}

// The first instant of a day in the zone in force.
QDateTime dayStart(int year, int month, int dayOfMonth)
{
    return day(year, month, dayOfMonth).startOfDay();
}

QDateTime noon(int year, int month, int dayOfMonth)
{
    return QDateTime(day(year, month, dayOfMonth), QTime(12, 0));
}

// A date between first-strong isolate marks.
QString isolated(const QString& date)
{
    return u'\u2068' + date + u'\u2069';
}

class InZone : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { m_zone = std::make_unique<ZoneScope>(GetParam()); }
    void TearDown() override { m_zone.reset(); }

private:
    std::unique_ptr<ZoneScope> m_zone;
};

struct PeriodCase
{
    const char* name;
    ReportPeriod period;
    QDateTime start;
    QDateTime end;
    int days;
};

} // namespace

TEST_P(InZone, PeriodBoundsAndDays)
{
    const PeriodCase cases[] = {
        {"May on the 10th", ReportPeriod::month(QDateTime(day(2024, 5, 10), QTime(15, 30))), dayStart(2024, 5, 1),
         dayStart(2024, 6, 1), 31},
        {"May on its last instant", ReportPeriod::month(QDateTime(day(2024, 5, 31), QTime(23, 59, 59, 999))),
         dayStart(2024, 5, 1), dayStart(2024, 6, 1), 31},
        {"March, spring forward", ReportPeriod::month(noon(2024, 3, 31)), dayStart(2024, 3, 1), dayStart(2024, 4, 1),
         31},
        {"October, fall back", ReportPeriod::month(noon(2024, 10, 2)), dayStart(2024, 10, 1), dayStart(2024, 11, 1),
         31},
        {"December rolls over", ReportPeriod::month(noon(2024, 12, 24)), dayStart(2024, 12, 1), dayStart(2025, 1, 1),
         31},
        {"February of a leap year", ReportPeriod::month(noon(2024, 2, 29)), dayStart(2024, 2, 1), dayStart(2024, 3, 1),
         29},
        {"3 to 10 May", ReportPeriod::range(day(2024, 5, 3), day(2024, 5, 10)), dayStart(2024, 5, 3),
         dayStart(2024, 5, 11), 8},
        {"one day", ReportPeriod::range(day(2024, 5, 3), day(2024, 5, 3)), dayStart(2024, 5, 3), dayStart(2024, 5, 4),
         1},
        {"range across the spring change", ReportPeriod::range(day(2024, 3, 30), day(2024, 4, 1)),
         dayStart(2024, 3, 30), dayStart(2024, 4, 2), 3},
        {"range over the new year", ReportPeriod::range(day(2024, 12, 30), day(2025, 1, 2)), dayStart(2024, 12, 30),
         dayStart(2025, 1, 3), 4},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.period.start(), c.start);
        EXPECT_EQ(c.period.end(), c.end);
        EXPECT_TRUE(c.period.start().isValid());
        EXPECT_EQ(c.period.start().date(), c.period.firstDay());
        EXPECT_EQ(c.period.end().date(), c.period.lastDay().addDays(1));
        EXPECT_EQ(c.period.days(), c.days);
    }
}

TEST_P(InZone, DaylightSavingKeepsEveryCalendarDay)
{
    // The span is an hour short where March holds a spring change (Berlin,
    // Beirut), yet the month has 31 days.
    const ReportPeriod march = ReportPeriod::month(noon(2024, 3, 15));
    const qint64 shift = march.end().offsetFromUtc() - march.start().offsetFromUtc();
    EXPECT_EQ(march.start().secsTo(march.end()), 31 * 86400 - shift);
    EXPECT_EQ(march.days(), 31);
    EXPECT_EQ(march.averagePerDay(3100, 1, noon(2024, 4, 2)), 100);
}

TEST_P(InZone, WeekStartsSixDaysBeforeToday)
{
    const struct
    {
        QDateTime now;
        QDateTime start;
    } cases[] = {
        {QDateTime(day(2024, 6, 1), QTime(18, 0)), dayStart(2024, 5, 26)},
        {QDateTime(day(2024, 4, 2), QTime(1, 0, 1)), dayStart(2024, 3, 27)},
        {QDateTime(day(2025, 1, 3), QTime(9, 0)), dayStart(2024, 12, 28)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report_rules::weekStart(c.now), c.start) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(report_rules::weekStart(c.now).date().daysTo(c.now.date()), 6);
    }
}

// Around each clock change of 2026: the day of the change starts at its first
// valid instant, and every period, week and label touching it is a real
// time of that zone.
TEST_P(InZone, PeriodsAroundTheClockChanges)
{
    const QList<ClockChange> changes = clockChanges2026(GetParam());
    ASSERT_EQ(changes.size(), 2);
    for (const ClockChange& change : changes) {
        SCOPED_TRACE(change.name);
        // The process really runs in the zone.
        EXPECT_EQ(change.at.addSecs(-1).toLocalTime().offsetFromUtc(), change.offsetBefore);
        EXPECT_EQ(change.at.toLocalTime().offsetFromUtc(), change.offsetAfter);
        EXPECT_EQ(change.at.toLocalTime().date(), change.day);

        const QDateTime firstInstant(change.day, change.dayStarts);
        ASSERT_TRUE(firstInstant.isValid());
        const ReportPeriod oneDay = ReportPeriod::range(change.day, change.day);
        EXPECT_EQ(oneDay.start(), firstInstant);
        EXPECT_EQ(oneDay.start().time(), change.dayStarts);
        EXPECT_EQ(oneDay.end(), change.day.addDays(1).startOfDay());
        // 23 hours on a spring day, 25 on a fall day, wherever in the day the
        // clock moves.
        EXPECT_EQ(oneDay.start().secsTo(oneDay.end()), 86400 - (change.offsetAfter - change.offsetBefore));
        EXPECT_EQ(oneDay.label(),
                  u'\u2067' + isolated(helpers::formatDate(firstInstant)) + QStringLiteral(" ← ")
                      + isolated(helpers::formatDate(firstInstant)) + u'\u2069');
        EXPECT_EQ(oneDay.days(), 1);

        // Days on both sides of the change, and the month that holds it.
        const ReportPeriod around = ReportPeriod::range(change.day.addDays(-1), change.day.addDays(1));
        EXPECT_EQ(around.start().date(), change.day.addDays(-1));
        EXPECT_EQ(around.end().date(), change.day.addDays(2));
        EXPECT_EQ(around.start().secsTo(around.end()), 3 * 86400 - (change.offsetAfter - change.offsetBefore));
        const ReportPeriod month = ReportPeriod::month(change.at);
        EXPECT_TRUE(month.start().isValid());
        EXPECT_TRUE(month.end().isValid());
        EXPECT_EQ(month.days(), change.day.daysInMonth());

        // Every week of the dashboard that begins on or holds the day.
        for (int after = 0; after <= 6; ++after) {
            const QDateTime now(change.day.addDays(after), QTime(12, 0));
            const QDateTime start = report_rules::weekStart(now);
            SCOPED_TRACE(after);
            EXPECT_TRUE(start.isValid());
            EXPECT_EQ(start, now.date().addDays(-6).startOfDay());
            if (after == 6) {
                EXPECT_EQ(start, firstInstant);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, InZone, ::testing::ValuesIn(testedZones()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QByteArray(info.param).replace('/', '_').toStdString();
                         });

TEST(ReportPeriod, AveragePerDay)
{
    const ReportPeriod may = ReportPeriod::month(noon(2024, 5, 10));
    const ReportPeriod week = ReportPeriod::range(day(2024, 5, 3), day(2024, 5, 10));
    const ReportPeriod oneDay = ReportPeriod::range(day(2024, 5, 3), day(2024, 5, 3));
    const QDateTime after = noon(2024, 7, 1);
    const struct
    {
        const ReportPeriod& period;
        money::Cents total;
        qint64 count;
        money::Cents average;
    } cases[] = {
        {may, 310000, 4, 10000}, // 3100.00 / 31
        {may, 100, 1, 3}, // 3.2258 cents
        {may, 0, 0, 0},           {may, 500, 0, 0}, // no sales: nothing to average
        {week, 100000, 3, 12500}, {week, 4, 1, 1}, // 0.5 cents, halves away from zero
        {week, -4, 1, -1},        {oneDay, 12345, 2, 12345},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.period.averagePerDay(c.total, c.count, after), c.average) << c.total << " / " << c.period.days();
}

// While a month runs its average divides by the days so far, today
// included; a month that is over by all its days; one not begun by none.
TEST_P(InZone, AverageDividesByTheDaysSoFar)
{
    const ReportPeriod december = ReportPeriod::month(noon(2026, 12, 17));
    const ClockChange spring = clockChanges2026(GetParam()).at(0);
    const ReportPeriod jumpMonth = ReportPeriod::month(spring.at);
    const struct
    {
        const char* name;
        const ReportPeriod& period;
        QDateTime now;
        int daysSoFar;
        bool running;
        money::Cents average; // of 291,028.94
    } cases[] = {
        {"the 17th of the running month", december, noon(2026, 12, 17), 17, true, 1711935},
        {"its first instant", december, dayStart(2026, 12, 1), 1, true, 29102894},
        {"its last day", december, QDateTime(day(2026, 12, 31), QTime(23, 59)), 31, false, 938803},
        {"a past month", december, noon(2027, 2, 3), 31, false, 938803},
        {"a month in the future", december, noon(2026, 11, 30), 0, false, 0},
        // Cairo, Beirut and Santiago jump from the last second of one day
        // to 01:00 of the next.
        {"the second before the change day", jumpMonth, spring.day.startOfDay().addSecs(-1), spring.day.day() - 1, true,
         -1},
        {"the change day's first instant", jumpMonth, spring.day.startOfDay(), spring.day.day(), true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.period.daysSoFar(c.now), c.daysSoFar);
        EXPECT_EQ(c.period.isRunning(c.now), c.running);
        if (c.average >= 0) {
            EXPECT_EQ(c.period.averagePerDay(29102894, 900, c.now), c.average);
        }
    }
}

TEST(ReportPeriod, Labels)
{
    EXPECT_EQ(ReportPeriod::month(noon(2024, 5, 10)).label(), QStringLiteral("مايو") + QStringLiteral(" 2024"));
    EXPECT_EQ(ReportPeriod::month(noon(2025, 1, 1)).label(), report_rules::monthName(1) + QStringLiteral(" 2025"));
    // Each date isolated, the whole right to left: the first day reads first.
    EXPECT_EQ(ReportPeriod::range(day(2026, 12, 1), day(2026, 12, 15)).label(),
              QStringLiteral("\u2067\u20681 ديسمبر 2026\u2069 ← \u206815 ديسمبر 2026\u2069\u2069"));
    EXPECT_FALSE(ReportPeriod::month(noon(2024, 5, 10)).isRange());
    EXPECT_TRUE(ReportPeriod::range(day(2024, 5, 3), day(2024, 5, 3)).isRange());
}

TEST(ReportPeriod, PickersStartWithinWhatTheyCanShow)
{
    const QDate today = day(2024, 5, 10);
    const ReportPeriod january = ReportPeriod::month(noon(2024, 1, 15));
    const ReportPeriod thisMonth = ReportPeriod::month(noon(2024, 5, 2));
    const ReportPeriod old = ReportPeriod::range(day(2019, 6, 1), day(2019, 6, 3));
    const struct
    {
        const char* name;
        QDate got;
        QDate expected;
    } cases[] = {
        // Viewing January, a start of 1 March: the end picker cannot open before 1 March.
        {"second after a later first", january.secondPickerInitial(day(2024, 3, 1), today), day(2024, 3, 1)},
        {"second on the period's last day", january.secondPickerInitial(day(2024, 1, 3), today), day(2024, 1, 31)},
        {"second not after today", thisMonth.secondPickerInitial(day(2024, 5, 1), today), today},
        {"second when first is today", thisMonth.secondPickerInitial(today, today), today},
        {"first on the period's first day", january.firstPickerInitial(today), day(2024, 1, 1)},
        {"first not before the earliest day", old.firstPickerInitial(today), ReportPeriod::earliestDay()},
        {"month picker", january.monthPickerInitial(today), day(2024, 1, 1)},
        {"month picker before the earliest day", old.monthPickerInitial(today), ReportPeriod::earliestDay()},
        {"month picker not after today", ReportPeriod::month(noon(2024, 7, 1)).monthPickerInitial(today), today},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(ReportRules, ValueAxis)
{
    const struct
    {
        double largest;
        double max;
        double step;
    } cases[] = {
        {0, 1, 0.25}, // all zero: a flat line along the bottom
        {0.2, 0.24, 0.1}, // a quarter would be 0.05: never closer than 0.1
        {0.4, 0.48, 0.1}, {100, 120, 25}, {1234.5, 1481.4, 308.625},
    };
    for (const auto& c : cases) {
        const report_rules::ValueAxis axis = report_rules::valueAxis(c.largest);
        EXPECT_DOUBLE_EQ(axis.max, c.max) << c.largest;
        EXPECT_DOUBLE_EQ(axis.gridStep, c.step) << c.largest;
        EXPECT_GE(axis.gridStep, 0.1);
    }
}

TEST(ReportRules, CommissionAndBadge)
{
    const struct
    {
        money::Cents net;
        double rate;
        money::Cents commission;
        const char* badge;
    } cases[] = {
        {95000, 5, 4750, "5%"}, // (1000 - 50) at 5 % = 47.50
        {100000, 2.5, 2500, "3%"}, // the badge rounds halves up, the commission uses 2.5
        {100000, 0, 0, "0%"},
        {333, 2.5, 8, "3%"}, // 8.325 cents
        {100000, 1.49, 1490, "1%"},
        {1030, 2.5, 26, "3%"}, // 25.75 cents: halves and above go up
        {1020, 2.5, 26, "3%"}, // 25.5 cents
        {1019, 2.5, 25, "3%"}, // 25.475 cents
        {1, 49.99, 0, "50%"},
        {1, 50, 1, "50%"}, // half a cent
        {0, 7, 0, "7%"},
        {-1030, 2.5, -26, "3%"}, // a net below zero, halves away from zero
        {100000, 0.4999, 500, "0%"},
        {100000, std::nan(""), 0, "0%"},
        {100000, std::numeric_limits<double>::infinity(), 0, "0%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report_rules::commission(c.net, c.rate), c.commission) << c.net << " @ " << c.rate;
        EXPECT_EQ(report_rules::rateBadge(c.rate), QString::fromLatin1(c.badge)) << c.rate;
    }
}

// The total under the sellers is the sum of the commissions as each row shows
// them, never the commission of the summed nets.
TEST(ReportRules, TotalCommissionAddsTheShownRows)
{
    auto seller = [](money::Cents sales, money::Cents returns) {
        return SellerSales{QStringLiteral("s"), 1, sales, returns};
    };
    const struct
    {
        const char* what;
        QList<SellerSales> sellers;
        double rate;
        money::Cents total;
    } cases[] = {
        {"three at 10.30 net", {seller(1030, 0), seller(1100, 70), seller(2060, 1030)}, 2.5, 78}, // not 77.25
        {"no sellers", {}, 5, 0},
        {"no rate", {seller(95000, 0), seller(9900, 0)}, 0, 0},
        {"returns take off", {seller(100000, 5000), seller(9900, 0)}, 5, 4750 + 495}, // 950.00 and 99.00 at 5 %
        {"all returned", {seller(5000, 5000)}, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report_rules::totalCommission(c.sellers, c.rate), c.total) << c.what;
        money::Cents shown = 0;
        for (const SellerSales& row : c.sellers)
            shown += report_rules::commission(row.net(), c.rate);
        EXPECT_EQ(shown, c.total) << c.what;
    }
}

TEST(ReportRules, Names)
{
    EXPECT_EQ(report_rules::monthName(5), QStringLiteral("مايو"));
    EXPECT_EQ(report_rules::monthName(12), QStringLiteral("ديسمبر"));
    // 5 May 2024 was a Sunday, 11 May a Saturday.
    EXPECT_EQ(report_rules::weekdayName(day(2024, 5, 5)), QStringLiteral("الأحد"));
    EXPECT_EQ(report_rules::weekdayName(day(2024, 5, 11)), QStringLiteral("السبت"));
    EXPECT_EQ(report_rules::weekdayName(day(2024, 5, 6)), QStringLiteral("الاثنين"));
}
