#pragma once
// Copies of the shop's file taken on their own: at the time of day of the
// plan in the settings, and at start-up when the program was closed at that
// time. A copy is SQLite's consistent online copy taken on the database
// worker, checked there (it opens, passes the integrity check, holds the
// tables the program reads), named by its date and time, and only then
// counted: the oldest scheduled copies beyond the plan's count are removed
// and the time of the copy is recorded in the settings. A failure is
// recorded too, and stays the state until a copy succeeds.
#include "core/rules/backup_schedule.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>
#include <string>

class DatabaseService;
class QTimer;
class SettingsService;

// Why a copy was not made. The core says what happened (a reason and an
// English technical detail); the screen that shows it chooses the words.
class BackupError : public std::runtime_error
{
public:
    enum class Reason
    {
        NoFolder, // no folder chosen
        FolderMissing, // the folder is not there (a stick pulled, a disk unmounted)
        NotAFolder, // a file stands where the folder should be
        FolderNotWritable, // the folder cannot be written (read-only, no permission)
        DiskFull, // no room left for the copy
        CopyDamaged, // the copy was written but failed its check; it was removed
        CopyFailed, // any other failure while writing the copy
        Busy, // a copy is being taken already
    };

    BackupError(Reason reason, const std::string& detail)
        : std::runtime_error(detail)
        , m_reason(reason)
    { }

    Reason reason() const { return m_reason; }

    // The word a reason is recorded under in the settings, and back; an
    // unknown word reads as CopyFailed.
    static QString word(Reason reason);
    static Reason fromWord(const QString& word);

private:
    Reason m_reason;
};

class BackupService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The application's one schedule, over the shared database and settings.
    static BackupService& instance();

    // Tests build their own; the application uses instance().
    BackupService(DatabaseService& db, SettingsService& settings, QObject* parent = nullptr);
    ~BackupService() override;

    // Tests: the clock the schedule follows (the system clock by default).
    void setClock(Clock clock);

    // Starts the schedule: checks at once (a copy owed since the program was
    // last running is taken now) and then once a minute, so a sleeping
    // computer or a changed clock is caught up with.
    void start();
    bool isStarted() const;

    // Takes a copy now into the plan's folder, checks it, removes the oldest
    // scheduled copies beyond the plan's count and records it; throws
    // BackupError (recorded as the state) when the copy was not made.
    // Gives the copy's path.
    QCoro::Task<QString> backupNow();
    // Stores a new plan and checks it at once (a first folder gets a copy now);
    // throws SettingsWriteError when it cannot be stored.
    void setPlan(const BackupPlan& plan);

    bool isRunning() const { return m_running; }
    BackupPlan plan() const;
    BackupRecord record() const;
    backups::Health health() const;
    QDateTime now() const;

    // Whether a scheduled copy is due and none is running; when it is, it is
    // started (its failure is recorded, never thrown).
    void check();

Q_SIGNALS:
    // The plan, the record or whether a copy is running changed.
    void stateChanged();

private:
    QCoro::Task<void> runScheduled();
    QCoro::Task<void> recordFailure(BackupError error);

    DatabaseService& m_db;
    SettingsService& m_settings;
    Clock m_clock;
    QTimer* m_timer = nullptr;
    bool m_running = false;
};
