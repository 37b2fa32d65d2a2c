// The rules of the scheduled copies, run in zones whose clocks jump: in
// Africa/Cairo 24 April 2026 has no 00:00-00:59 and 29 October 2026 shows
// 23:00-23:59 twice; Asia/Beirut jumps at midnight too, America/Santiago at
// midnight the other way round, Europe/Berlin at 02:00.
#include "core/rules/backup_schedule.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace
{

// Sets TZ for the life of the object.
class Zone
{
public:
    explicit Zone(const char* zone)
        : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~Zone()
    {
        if (m_previous.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previous);
        tzset();
    }

private:
    QByteArray m_previous;
};

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

std::optional<QDateTime> maybeUtc(const char* text)
{
    if (!text)
        return std::nullopt;
    return utc(text);
}

BackupPlan planAt(int hour, int minute, int keep = 7)
{
    BackupPlan plan;
    plan.folder = QStringLiteral("/media/stick/backups");
    plan.timeOfDay = QTime(hour, minute);
    plan.keep = keep;
    return plan;
}

} // namespace

TEST(BackupSchedule, WallClockInstantAcrossClockChanges)
{
    struct Case
    {
        const char* zone;
        QDate date;
        QTime time;
        const char* instant; // UTC
    };
    const Case cases[] = {
        {"UTC", QDate(2026, 4, 24), QTime(0, 30), "2026-04-24T00:30:00Z"},
        // The clock skips 00:00-00:59: the copy waits for 01:00.
        {"Africa/Cairo", QDate(2026, 4, 24), QTime(0, 0), "2026-04-23T22:00:00Z"},
        {"Africa/Cairo", QDate(2026, 4, 24), QTime(0, 30), "2026-04-23T22:00:00Z"},
        {"Africa/Cairo", QDate(2026, 4, 24), QTime(1, 0), "2026-04-23T22:00:00Z"},
        {"Africa/Cairo", QDate(2026, 4, 24), QTime(1, 30), "2026-04-23T22:30:00Z"},
        // 23:30 is shown twice (at +03 then at +02): the first showing.
        {"Africa/Cairo", QDate(2026, 10, 29), QTime(23, 30), "2026-10-29T20:30:00Z"},
        {"Africa/Cairo", QDate(2026, 10, 29), QTime(22, 30), "2026-10-29T19:30:00Z"},
        {"Asia/Beirut", QDate(2026, 3, 29), QTime(0, 15), "2026-03-28T22:00:00Z"},
        {"Asia/Beirut", QDate(2026, 10, 24), QTime(23, 30), "2026-10-24T20:30:00Z"},
        {"America/Santiago", QDate(2026, 9, 6), QTime(0, 30), "2026-09-06T04:00:00Z"},
        {"America/Santiago", QDate(2026, 4, 4), QTime(23, 30), "2026-04-05T02:30:00Z"},
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(2, 30), "2026-03-29T01:00:00Z"},
        {"Europe/Berlin", QDate(2026, 10, 25), QTime(2, 30), "2026-10-25T00:30:00Z"},
    };
    for (const Case& c : cases) {
        const Zone zone(c.zone);
        const QDateTime instant = backups::wallClockInstant(c.date, c.time);
        EXPECT_EQ(instant.toUTC(), utc(c.instant))
            << c.zone << " " << qPrintable(c.date.toString(Qt::ISODate)) << " " << qPrintable(c.time.toString())
            << " gave " << qPrintable(instant.toUTC().toString(Qt::ISODate));
    }
}

TEST(BackupSchedule, DueOverdueAndHealth)
{
    using backups::Health;
    struct Case
    {
        const char* name;
        const char* zone;
        BackupPlan plan;
        const char* lastGood; // UTC, or none
        const char* failedAt; // UTC, or none
        const char* now; // UTC
        bool overdue;
        const char* nextRun; // UTC; none when the plan is off
        Health health;
    };
    BackupPlan off = planAt(21, 0);
    off.folder.clear();
    const Case cases[] = {
        {"before today's time", "UTC", planAt(21, 0), "2026-12-16T21:00:05Z", nullptr, "2026-12-17T20:00:00Z", false,
         "2026-12-17T21:00:00Z", Health::Good},
        {"at today's time", "UTC", planAt(21, 0), "2026-12-16T21:00:05Z", nullptr, "2026-12-17T21:00:00Z", true,
         "2026-12-17T21:00:00Z", Health::Missed},
        {"just after today's copy", "UTC", planAt(21, 0), "2026-12-17T21:00:03Z", nullptr, "2026-12-17T21:00:04Z",
         false, "2026-12-18T21:00:00Z", Health::Good},
        {"never copied", "UTC", planAt(21, 0), nullptr, nullptr, "2026-12-17T10:00:00Z", true, "2026-12-17T10:00:00Z",
         Health::Missed},
        {"closed for three days, started in the morning", "UTC", planAt(21, 0), "2026-12-13T21:00:05Z", nullptr,
         "2026-12-17T09:00:00Z", true, "2026-12-17T09:00:00Z", Health::Missed},
        {"failed five minutes ago: retried later", "UTC", planAt(21, 0), "2026-12-16T21:00:05Z", "2026-12-17T21:00:00Z",
         "2026-12-17T21:05:00Z", true, "2026-12-17T21:15:00Z", Health::Failed},
        {"failed twenty minutes ago: retried now", "UTC", planAt(21, 0), "2026-12-16T21:00:05Z", "2026-12-17T21:00:00Z",
         "2026-12-17T21:20:00Z", true, "2026-12-17T21:20:00Z", Health::Failed},
        {"a failure out of schedule, last slot copied", "UTC", planAt(21, 0), "2026-12-16T21:00:05Z",
         "2026-12-17T10:00:00Z", "2026-12-17T10:01:00Z", false, "2026-12-17T21:00:00Z", Health::Failed},
        {"a good copy after a failure", "UTC", planAt(21, 0), "2026-12-17T21:20:00Z", "2026-12-17T21:00:00Z",
         "2026-12-17T21:30:00Z", false, "2026-12-18T21:00:00Z", Health::Good},
        {"no folder", "UTC", off, nullptr, "2026-12-17T21:00:00Z", "2026-12-17T22:00:00Z", false, nullptr, Health::Off},
        // 00:30 does not exist on 24 April in Cairo: that day's copy is at 01:00.
        {"Cairo, the evening before the jump", "Africa/Cairo", planAt(0, 30), "2026-04-22T22:30:05Z", nullptr,
         "2026-04-23T21:59:00Z", false, "2026-04-23T22:00:00Z", Health::Good},
        {"Cairo, after the copy at the jump", "Africa/Cairo", planAt(0, 30), "2026-04-23T22:00:10Z", nullptr,
         "2026-04-23T23:00:00Z", false, "2026-04-24T21:30:00Z", Health::Good},
        {"Cairo, started after the jump without the copy", "Africa/Cairo", planAt(0, 30), "2026-04-22T22:30:05Z",
         nullptr, "2026-04-24T05:00:00Z", true, "2026-04-24T05:00:00Z", Health::Missed},
        // 23:30 on 29 October is shown twice: one copy, at the first showing.
        {"Cairo, the second 23:40", "Africa/Cairo", planAt(23, 30), "2026-10-29T20:30:10Z", nullptr,
         "2026-10-29T21:40:00Z", false, "2026-10-30T21:30:00Z", Health::Good},
        {"Cairo, just before the first 23:30", "Africa/Cairo", planAt(23, 30), "2026-10-28T20:30:10Z", nullptr,
         "2026-10-29T20:29:00Z", false, "2026-10-29T20:30:00Z", Health::Good},
        {"Beirut, the first 23:30 missed, now the second", "Asia/Beirut", planAt(23, 30), "2026-10-23T20:30:10Z",
         nullptr, "2026-10-24T21:35:00Z", true, "2026-10-24T21:35:00Z", Health::Missed},
        {"Santiago, the midnight that does not exist", "America/Santiago", planAt(0, 0), "2026-09-05T04:00:10Z",
         nullptr, "2026-09-06T03:59:00Z", false, "2026-09-06T04:00:00Z", Health::Good},
        {"Berlin, the hour shown twice", "Europe/Berlin", planAt(2, 30), "2026-10-25T00:30:10Z", nullptr,
         "2026-10-25T01:45:00Z", false, "2026-10-26T01:30:00Z", Health::Good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Zone zone(c.zone);
        const QDateTime now = utc(c.now);
        const BackupRecord record{maybeUtc(c.lastGood), maybeUtc(c.failedAt), QStringLiteral("folder_missing")};
        EXPECT_EQ(backups::isOverdue(c.plan, record.lastGood, now), c.overdue);
        const QDateTime next = backups::nextRun(c.plan, record.lastGood, record.failedAt, now);
        if (c.nextRun)
            EXPECT_EQ(next.toUTC(), utc(c.nextRun)) << qPrintable(next.toUTC().toString(Qt::ISODate));
        else
            EXPECT_FALSE(next.isValid());
        EXPECT_EQ(backups::health(c.plan, record, now), c.health);
    }
}

TEST(BackupSchedule, CopyNamesFollowTheLocalClock)
{
    const Zone zone("Africa/Cairo");
    const QDateTime atTheJump = utc("2026-04-23T22:00:05Z");
    EXPECT_EQ(backups::copyName(atTheJump), QStringLiteral("sorvan_backup_2026-04-24_01-00-05.db"));
    EXPECT_TRUE(backups::isScheduledCopyName(backups::copyName(atTheJump)));
}

TEST(BackupSchedule, OnlyScheduledCopiesBeyondTheCountAreRemoved)
{
    // Unsorted, with files the program never made or made by hand.
    const QStringList folder = {
        QStringLiteral("sorvan_backup_2026-12-15_21-00-00.db"),
        QStringLiteral("sorvan_backup_2026-12-17_21-00-00.db"),
        QStringLiteral("sorvan_backup_2026-12-01.db"), // saved by hand
        QStringLiteral("sorvan_backup_2026-12-16_21-00-00.db"),
        QStringLiteral("sorvan_backup_2026-12-14_21-00-00.db.part"),
        QStringLiteral("sorvan_backup_2026-12-13_21-00-00.db.bak"),
        QStringLiteral("SORVAN_BACKUP_2026-12-12_21-00-00.DB"),
        QStringLiteral("sorvan_backup_2026-12-11_21-00-00.db"),
        QStringLiteral("sorvan.db"),
        QStringLiteral("family photos.jpg"),
    };
    struct Case
    {
        int keep;
        QStringList removed;
    };
    const Case cases[] = {
        {2,
         {QStringLiteral("sorvan_backup_2026-12-15_21-00-00.db"),
          QStringLiteral("sorvan_backup_2026-12-11_21-00-00.db")}},
        {3, {QStringLiteral("sorvan_backup_2026-12-11_21-00-00.db")}},
        {4, {}},
        {30, {}},
        // Never fewer than one copy.
        {0,
         {QStringLiteral("sorvan_backup_2026-12-16_21-00-00.db"),
          QStringLiteral("sorvan_backup_2026-12-15_21-00-00.db"),
          QStringLiteral("sorvan_backup_2026-12-11_21-00-00.db")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backups::copiesToRemove(folder, c.keep), c.removed) << "keep " << c.keep;
}
