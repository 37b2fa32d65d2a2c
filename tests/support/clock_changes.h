#pragma once
// Days and clocks in the zones the shop's figures are tested in: the process's
// local zone set for one scope, and the two clock changes of 2026 in each zone
// (UTC has none and gets two ordinary instants on the same dates as Berlin).
#include <QByteArray>
#include <QDateTime>
#include <QList>

// Makes `zone` the local time zone (TZ and tzset) for its lifetime and puts
// back what was there before.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& zone);
    ~ZoneScope();
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone = false;
};

struct ClockChange
{
    const char* zone;
    const char* name;
    // The instant the clock changes (UTC) and the offsets before and after it.
    QDateTime at;
    int offsetBefore;
    int offsetAfter;
    // The local day that holds the first instant after the change and that
    // day's first valid local time (01:00 where the clock jumps over
    // midnight).
    QDate day;
    QTime dayStarts;
};

// Africa/Cairo, Asia/Beirut, America/Santiago, Europe/Berlin and UTC.
const QList<const char*>& testedZones();
// The changes of `zone` in 2026, in time order.
QList<ClockChange> clockChanges2026(const QByteArray& zone);
