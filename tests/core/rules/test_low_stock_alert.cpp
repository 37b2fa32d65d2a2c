// When the dashboard's low-stock alert opens: once a shop day unless the
// count grows, with the day read on the local clock, also where it jumps
// over midnight or repeats the hour before it.
#include "core/rules/low_stock_alert.h"

#include "support/clock_changes.h"

#include <gtest/gtest.h>

namespace
{

using low_stock_alert::Shown;

QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

} // namespace

TEST(LowStockAlert, OnceADayUnlessTheCountGrows)
{
    const ZoneScope zone("UTC");
    const Shown morning{QDate(2026, 12, 17), 40};
    const struct
    {
        const char* name;
        Shown last;
        QDateTime now;
        qint64 count;
        bool due;
    } cases[] = {
        {"first visit ever", Shown{}, at(12, 17, 9), 40, true},
        {"first visit of the day", Shown{QDate(2026, 12, 16), 40}, at(12, 17, 9), 40, true},
        {"second visit, same count", morning, at(12, 17, 15), 40, false},
        {"second visit, fewer", morning, at(12, 17, 15), 12, false},
        {"second visit, one more", morning, at(12, 17, 15), 41, true},
        {"next day, fewer", morning, at(12, 18, 0), 3, true},
        {"the clock set back a day", morning, at(12, 16, 23, 59), 40, true},
        {"nothing running low", Shown{}, at(12, 17, 9), 0, false},
        {"a day that did not read", Shown{QDate(), 40}, at(12, 17, 9), 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(low_stock_alert::isDue(c.last, c.now, c.count), c.due);
    }
}

// Around the changes of Cairo and Beirut: the first instant of a day that
// starts at 01:00 is a new day; the repeated hour before a midnight that
// falls back stays the day before.
TEST(LowStockAlert, TheShopDayAcrossMidnightClockChanges)
{
    for (const char* zoneName : {"Africa/Cairo", "Asia/Beirut"}) {
        const ZoneScope zone(zoneName);
        const QList<ClockChange> changes = clockChanges2026(zoneName);
        ASSERT_EQ(changes.size(), 2);
        const ClockChange& spring = changes.at(0);
        const ClockChange& fall = changes.at(1);
        const auto seenAt = [](const QDateTime& instant, qint64 count) {
            return Shown{low_stock_alert::shopDay(instant), count};
        };
        const struct
        {
            const char* name;
            Shown last;
            QDateTime now;
            bool due;
        } cases[] = {
            {"a minute before the jump, then its first instant", seenAt(spring.at.addSecs(-60), 7), spring.at, true},
            {"the jumped day's first instant, then its noon", seenAt(spring.at, 7), QDateTime(spring.day, QTime(12, 0)),
             false},
            {"23:30, then 23:30 again after falling back", seenAt(fall.at.addSecs(-1800), 7), fall.at.addSecs(1800),
             false},
            {"the repeated hour, then the day after it", seenAt(fall.at.addSecs(1800), 7), fall.at.addSecs(3660), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zoneName) + ": " + c.name);
            EXPECT_EQ(low_stock_alert::isDue(c.last, c.now, 7), c.due);
        }
        EXPECT_EQ(low_stock_alert::shopDay(spring.at), spring.day);
        EXPECT_EQ(low_stock_alert::shopDay(spring.at.addSecs(-1)), spring.day.addDays(-1));
        EXPECT_EQ(low_stock_alert::shopDay(fall.at.addSecs(3599)), fall.day);
        EXPECT_EQ(low_stock_alert::shopDay(fall.at.addSecs(3600)), fall.day.addDays(1));
    }
}
