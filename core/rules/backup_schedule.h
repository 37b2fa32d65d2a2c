#pragma once
// When the shop's file is copied on its own: a folder, a time of day and how
// many copies to keep. The rules that follow from it (when the next copy is
// due, whether one was missed, the name of a copy, which old copies go) take
// values and give values: no widgets, no database, no files.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

struct BackupPlan
{
    // The copies go here; an empty folder means no scheduled copies.
    QString folder;
    // The local time of day a copy is taken.
    QTime timeOfDay = QTime(21, 0);
    // How many of the scheduled copies stay in the folder.
    int keep = 7;

    static constexpr int kMinKeep = 1;
    static constexpr int kMaxKeep = 365;

    bool isEnabled() const { return !folder.isEmpty() && timeOfDay.isValid(); }
    bool operator==(const BackupPlan&) const = default;
};

// What is known of the copies made so far.
struct BackupRecord
{
    // When the newest copy that passed its check was taken.
    std::optional<QDateTime> lastGood;
    // The latest failure, kept until a good copy follows it: when, and its
    // kind as the backup service names it.
    std::optional<QDateTime> failedAt;
    QString failure;

    bool operator==(const BackupRecord&) const = default;
};

namespace backups
{

enum class Health
{
    Off, // no folder chosen
    Good, // the latest scheduled copy was made
    Missed, // a scheduled copy is owed (the program was closed, or none yet)
    Failed, // the latest copy failed and none succeeded since
};

// How long after a failed scheduled copy the next try starts.
inline constexpr int kRetryMinutes = 15;

// The instant the local clock shows `time` on `date`. A time the clock skips
// (Africa/Cairo goes from 00:00 to 01:00) gives the first instant after the
// jump; a time the clock shows twice gives its first showing.
QDateTime wallClockInstant(const QDate& date, const QTime& time);

// The latest scheduled instant at or before `now`; invalid when the plan is
// off.
QDateTime lastSlot(const BackupPlan& plan, const QDateTime& now);
// The first scheduled instant after `now`; invalid when the plan is off.
QDateTime nextSlot(const BackupPlan& plan, const QDateTime& now);

// Whether a copy is owed now: the plan is on and no good copy was made since
// the latest scheduled instant (none at all counts as missed).
bool isOverdue(const BackupPlan& plan, const std::optional<QDateTime>& lastGood, const QDateTime& now);

// When the next scheduled copy should start: now when one is owed (or, after
// a failure at `lastFailure`, kRetryMinutes after it), else the next slot.
// Invalid when the plan is off.
QDateTime nextRun(const BackupPlan& plan, const std::optional<QDateTime>& lastGood,
                  const std::optional<QDateTime>& lastFailure, const QDateTime& now);

// What the dashboard and the settings tell the user.
Health health(const BackupPlan& plan, const BackupRecord& record, const QDateTime& now);

// "sorvan_backup_" + local date and time as yyyy-MM-dd_HH-mm-ss + ".db". A
// copy the user saves by hand carries the date only, so it never matches
// isScheduledCopyName().
QString copyName(const QDateTime& taken);
bool isScheduledCopyName(const QString& fileName);

// Of the file names in a folder, the scheduled copies beyond the newest
// `keep` (at least one is always kept), oldest last. Any other name is left
// alone.
QStringList copiesToRemove(const QStringList& fileNames, int keep);

} // namespace backups
