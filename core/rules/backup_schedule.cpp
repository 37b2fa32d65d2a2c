/*
 * Works out when a scheduled copy is due and which old copy files to delete, from a plan, the
 * known copies and the current time. Every slot goes through wallClockInstant, so a time of day
 * the clock skips or repeats still maps to one instant. lastSlot and nextSlot build on it,
 * isOverdue compares the last good copy with lastSlot, and nextRun and health add the latest
 * failure on top. Nothing here keeps state or touches files.
 */
#include "core/rules/backup_schedule.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace backups
{

namespace
{

bool showsExactly(const QDateTime& instant, const QDate& date, const QTime& time)
{
    // Comparing the shown date and time catches a requested wall time that QDateTime made invalid
    // or moved because the local clock does not show it.
    return instant.isValid() && instant.date() == date && instant.time() == time;
}

} // namespace

QDateTime wallClockInstant(const QDate& date, const QTime& time)
{
    const QDateTime guess(date, time);
    if (showsExactly(guess, date, time)) {
        // On a day the clock goes back, part of it is shown twice; the first
        // showing is the one that comes before the jump.
        const qint64 repeated = date.startOfDay().offsetFromUtc() - date.addDays(1).startOfDay().offsetFromUtc();
        if (repeated > 0) {
            const QDateTime earlier = guess.addSecs(-repeated);
            if (showsExactly(earlier, date, time))
                return earlier;
        }
        return guess;
    }
    // The clock skips this time: the first whole minute it shows after it.
    QTime step(time.hour(), time.minute());
    // Walks forward a minute at a time from the requested minute, dropping its seconds; with the
    // clock jumping from 00:00 to 01:00, 00:30 gives 01:00.
    while (true) {
        const QTime following = step.addSecs(60);
        // QTime::addSecs wraps at midnight, so a following time not after the step means the day
        // ran out; the start of the next day is used then.
        if (following <= step)
            break;
        step = following;
        const QDateTime candidate(date, step);
        if (showsExactly(candidate, date, step))
            return candidate;
    }
    return date.addDays(1).startOfDay();
}

QDateTime lastSlot(const BackupPlan& plan, const QDateTime& now)
{
    if (!plan.isEnabled())
        return {};
    const QDate today = now.toLocalTime().date();
    const QDateTime slot = wallClockInstant(today, plan.timeOfDay);
    // A slot exactly at now counts as the last one, so at 21:00 sharp today's 21:00 copy is owed,
    // not yesterday's.
    return slot <= now ? slot : wallClockInstant(today.addDays(-1), plan.timeOfDay);
}

QDateTime nextSlot(const BackupPlan& plan, const QDateTime& now)
{
    if (!plan.isEnabled())
        return {};
    const QDate today = now.toLocalTime().date();
    const QDateTime slot = wallClockInstant(today, plan.timeOfDay);
    // The slot must be strictly after now, so at 21:00 sharp this gives tomorrow's 21:00.
    return slot > now ? slot : wallClockInstant(today.addDays(1), plan.timeOfDay);
}

bool isOverdue(const BackupPlan& plan, const std::optional<QDateTime>& lastGood, const QDateTime& now)
{
    if (!plan.isEnabled())
        return false;
    return !lastGood || *lastGood < lastSlot(plan, now);
}

QDateTime nextRun(const BackupPlan& plan, const std::optional<QDateTime>& lastGood,
                  const std::optional<QDateTime>& lastFailure, const QDateTime& now)
{
    if (!plan.isEnabled())
        return {};
    if (!isOverdue(plan, lastGood, now))
        return nextSlot(plan, now);
    // A failure counts only when newer than the last good copy; the retry then waits kRetryMinutes
    // from it. A failure at 21:00 gives 21:15 until 21:15, and now after that.
    if (lastFailure && (!lastGood || *lastFailure > *lastGood)) {
        const QDateTime retry = lastFailure->addSecs(kRetryMinutes * 60);
        if (retry > now)
            return retry;
    }
    return now;
}

Health health(const BackupPlan& plan, const BackupRecord& record, const QDateTime& now)
{
    if (!plan.isEnabled())
        return Health::Off;
    // A failure newer than the last good copy is reported ahead of a missed slot, so an overdue
    // plan whose latest copy failed reads Failed.
    if (record.failedAt && (!record.lastGood || *record.failedAt > *record.lastGood))
        return Health::Failed;
    return isOverdue(plan, record.lastGood, now) ? Health::Missed : Health::Good;
}

QString copyName(const QDateTime& taken)
{
    return QStringLiteral("sorvan_backup_") + taken.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".db");
}

bool isScheduledCopyName(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^sorvan_backup_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.db$"));
    return pattern.match(fileName).hasMatch();
}

QStringList copiesToRemove(const QStringList& fileNames, int keep)
{
    QStringList copies;
    for (const QString& name : fileNames) {
        if (isScheduledCopyName(name))
            copies << name;
    }
    // The names hold the date and time at fixed widths: newest sorts first.
    std::sort(copies.begin(), copies.end(), std::greater<>());
    // Duplicates go after sorting, so a name listed twice does not take two kept places.
    copies.removeDuplicates();
    // A keep of zero or less still keeps one; ten copies with keep 7 give back the three oldest.
    return copies.mid(std::max(keep, BackupPlan::kMinKeep));
}

} // namespace backups
