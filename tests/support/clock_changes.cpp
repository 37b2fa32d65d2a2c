/*
 * Implements the time zone helpers for tests. ZoneScope sets the TZ variable and calls tzset so C
 * library local time follows it, then restores or unsets TZ on destruction. clockChanges2026
 * filters a fixed table of transitions down to those of one zone.
 */
#include "support/clock_changes.h"

#include <QTimeZone>

#include <ctime>

ZoneScope::ZoneScope(const QByteArray& zone)
    : m_previous(qgetenv("TZ"))
    , m_hadZone(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    // tzset makes the C library reread TZ; without it, local-time functions would keep the old
    // zone.
    tzset();
}

ZoneScope::~ZoneScope()
{
    if (m_hadZone)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    // Rereads TZ so the restored zone takes effect for the rest of the process.
    tzset();
}

const QList<const char*>& testedZones()
{
    static const QList<const char*> zones = {"Africa/Cairo", "Asia/Beirut", "America/Santiago", "Europe/Berlin", "UTC"};
    return zones;
}

namespace
{

QDateTime utc(int month, int day, int hour)
{
    // Every transition in the table falls on a whole UTC hour.
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), QTimeZone::utc());
}

} // namespace

QList<ClockChange> clockChanges2026(const QByteArray& zone)
{
    // Offsets are in seconds east of UTC, e.g. 2 * h = 7200 is two hours ahead and -3 * h is three
    // hours behind.
    constexpr int h = 3600;
    // From the zone database: the last Friday of April and the last Thursday
    // of October in Cairo, the last Sundays of March and October in Beirut
    // and Berlin, the first Sundays of April and September in Santiago.
    static const QList<ClockChange> changes = {
        {"Africa/Cairo", "spring forward over midnight", utc(4, 23, 22), 2 * h, 3 * h, QDate(2026, 4, 24), QTime(1, 0)},
        {"Africa/Cairo", "fall back, 23:00 twice", utc(10, 29, 21), 3 * h, 2 * h, QDate(2026, 10, 29), QTime(0, 0)},
        {"Asia/Beirut", "spring forward over midnight", utc(3, 28, 22), 2 * h, 3 * h, QDate(2026, 3, 29), QTime(1, 0)},
        {"Asia/Beirut", "fall back, 23:00 twice", utc(10, 24, 21), 3 * h, 2 * h, QDate(2026, 10, 24), QTime(0, 0)},
        {"America/Santiago", "fall back, 23:00 twice", utc(4, 5, 3), -3 * h, -4 * h, QDate(2026, 4, 4), QTime(0, 0)},
        {"America/Santiago", "spring forward over midnight", utc(9, 6, 4), -4 * h, -3 * h, QDate(2026, 9, 6),
         QTime(1, 0)},
        {"Europe/Berlin", "spring forward, no 02:00", utc(3, 29, 1), 1 * h, 2 * h, QDate(2026, 3, 29), QTime(0, 0)},
        {"Europe/Berlin", "fall back, 02:00 twice", utc(10, 25, 1), 2 * h, 1 * h, QDate(2026, 10, 25), QTime(0, 0)},
        {"UTC", "no change in March", utc(3, 29, 1), 0, 0, QDate(2026, 3, 29), QTime(0, 0)},
        {"UTC", "no change in October", utc(10, 25, 1), 0, 0, QDate(2026, 10, 25), QTime(0, 0)},
    };
    // Entries keep the table's order; a zone not in the table yields an empty list.
    QList<ClockChange> found;
    for (const ClockChange& change : changes) {
        // QByteArray compares its contents with the C string, not the pointers.
        if (zone == change.zone)
            found.append(change);
    }
    return found;
}
