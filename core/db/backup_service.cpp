#include "core/db/backup_service.h"

#include "core/db/database_service.h"
#include "core/db/database_worker.h"
#include "core/db/restore_error.h"
#include "core/db/sqlite/sqlite_error.h"
#include "core/settings/settings_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <exception>
#include <optional>

namespace
{

constexpr int kCheckMilliseconds = 60 * 1000;

struct ReasonWord
{
    BackupError::Reason reason;
    const char* word;
};

constexpr ReasonWord kReasonWords[] = {
    {BackupError::Reason::NoFolder, "no_folder"},      {BackupError::Reason::FolderMissing, "folder_missing"},
    {BackupError::Reason::NotAFolder, "not_a_folder"}, {BackupError::Reason::FolderNotWritable, "folder_not_writable"},
    {BackupError::Reason::DiskFull, "disk_full"},      {BackupError::Reason::CopyDamaged, "copy_damaged"},
    {BackupError::Reason::CopyFailed, "copy_failed"},  {BackupError::Reason::Busy, "busy"},
};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

void removeCopy(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Worker thread: the folder is there and is a folder. Nothing is created: a
// folder that vanished with its stick must not come back on the local disk.
void requireFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        throw BackupError(BackupError::Reason::FolderMissing, "the backup folder " + utf8(folder) + " is not there");
    if (!info.isDir())
        throw BackupError(BackupError::Reason::NotAFolder, utf8(folder) + " is not a folder");
}

// Worker thread: the folder's disk can be written and has room for a copy of
// `dbPath` (the file and its journal), as far as the file system tells;
// nothing is written when it cannot.
void requireRoom(const QString& folder, const QString& dbPath)
{
    const qint64 needed = QFileInfo(dbPath).size() + QFileInfo(dbPath + QStringLiteral("-wal")).size();
    const QStorageInfo storage(folder);
    // Pseudo file systems tell no size.
    if (!storage.isValid() || storage.bytesTotal() <= 0)
        return;
    if (storage.isReadOnly())
        throw BackupError(BackupError::Reason::FolderNotWritable, utf8(folder) + " is on a read-only disk");
    if (storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed) {
        throw BackupError(BackupError::Reason::DiskFull,
                          "the backup folder " + utf8(folder) + " has " + std::to_string(storage.bytesAvailable())
                              + " bytes free, the copy needs up to " + std::to_string(needed));
    }
}

// Worker thread: what a failure while copying or checking means, judged from
// the folder as it is now (a pulled stick explains any error) and then from
// the error itself.
BackupError classify(const QString& folder, const std::exception_ptr& failure)
{
    std::string detail = "unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const BackupError& e) {
        return e;
    } catch (const std::exception& e) {
        detail = e.what();
        try {
            requireFolder(folder);
        } catch (const BackupError& missing) {
            return BackupError(missing.reason(), std::string(missing.what()) + " (" + detail + ")");
        }
        if (dynamic_cast<const RestoreError*>(&e))
            return BackupError(BackupError::Reason::CopyDamaged, "the copy failed its check: " + detail);
        if (const auto* sqlite = dynamic_cast<const SqliteError*>(&e)) {
            switch (sqlite->code()) {
            case SQLITE_FULL:
                return BackupError(BackupError::Reason::DiskFull, detail);
            case SQLITE_CANTOPEN:
            case SQLITE_READONLY:
            case SQLITE_PERM:
                return BackupError(BackupError::Reason::FolderNotWritable, detail);
            default:
                break;
            }
        }
    } catch (...) { }
    return BackupError(BackupError::Reason::CopyFailed, detail);
}

// Worker thread: the copy at `path` opens and is sound; else it is removed,
// so no file under a copy's name is left that is not a good copy.
void checkCopy(const QString& folder, const QString& path)
{
    try {
        verifyDatabaseFile(path);
    } catch (...) {
        const BackupError error = classify(folder, std::current_exception());
        removeCopy(path);
        throw BackupError(error.reason() == BackupError::Reason::CopyFailed ? BackupError::Reason::CopyDamaged
                                                                            : error.reason(),
                          error.what());
    }
}

// Worker thread: removes the scheduled copies in `folder` beyond the newest
// `keep`, never `kept` (the copy just made) and never a file of another
// name. A copy that cannot be removed stays; the next copy tries again.
void pruneCopies(const QString& folder, const QString& kept, int keep)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : backups::copiesToRemove(names, keep)) {
        if (name == kept)
            continue;
        if (!QFile::remove(dir.filePath(name)))
            std::fprintf(stderr, "sorvan: the old backup %s could not be removed\n", qPrintable(dir.filePath(name)));
    }
}

void logFailure(const char* what, const std::exception& error)
{
    std::fprintf(stderr, "sorvan: %s: %s\n", what, error.what());
    std::fflush(stderr);
}

} // namespace

QString BackupError::word(Reason reason)
{
    for (const ReasonWord& entry : kReasonWords) {
        if (entry.reason == reason)
            return QString::fromLatin1(entry.word);
    }
    return QStringLiteral("copy_failed");
}

BackupError::Reason BackupError::fromWord(const QString& word)
{
    for (const ReasonWord& entry : kReasonWords) {
        if (word == QLatin1String(entry.word))
            return entry.reason;
    }
    return Reason::CopyFailed;
}

BackupService& BackupService::instance()
{
    // Never destroyed, like the services it works with.
    static BackupService* service = new BackupService(DatabaseService::instance(), SettingsService::instance());
    return *service;
}

BackupService::BackupService(DatabaseService& db, SettingsService& settings, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_settings(settings)
    , m_clock([] { return QDateTime::currentDateTime(); })
{ }

BackupService::~BackupService() = default;

void BackupService::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime BackupService::now() const
{
    return m_clock();
}

BackupPlan BackupService::plan() const
{
    return m_settings.backupPlan();
}

BackupRecord BackupService::record() const
{
    return m_settings.backupRecord();
}

backups::Health BackupService::health() const
{
    return backups::health(plan(), record(), now());
}

void BackupService::start()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kCheckMilliseconds);
        connect(m_timer, &QTimer::timeout, this, &BackupService::check);
    }
    m_timer->start();
    check();
}

bool BackupService::isStarted() const
{
    return m_timer && m_timer->isActive();
}

void BackupService::check()
{
    // A shop's server is copied on the server (pg_dump), not by each till.
    if (!isStarted() || m_running || m_db.target().isServer())
        return;
    const QDateTime at = now();
    const BackupRecord known = record();
    const QDateTime due = backups::nextRun(plan(), known.lastGood, known.failedAt, at);
    if (due.isValid() && due <= at)
        runScheduled();
}

void BackupService::setPlan(const BackupPlan& plan)
{
    m_settings.save(SettingsChanges().setBackupPlan(plan));
    Q_EMIT stateChanged();
    check();
}

QCoro::Task<void> BackupService::runScheduled()
{
    try {
        auto copying = backupNow();
        co_await copying;
    } catch (const std::exception& e) {
        // Recorded by backupNow; the dashboard and the settings show it.
        logFailure("the scheduled backup failed", e);
    }
}

QCoro::Task<QString> BackupService::backupNow()
{
    if (m_running)
        throw BackupError(BackupError::Reason::Busy, "a backup is being taken already");
    const BackupPlan chosen = plan();
    if (chosen.folder.isEmpty())
        throw BackupError(BackupError::Reason::NoFolder, "no backup folder is chosen");

    QPointer<BackupService> self(this);
    DatabaseService& db = m_db;
    const QDateTime taken = now();
    const QString folder = chosen.folder;
    const QString name = backups::copyName(taken);
    const QString path = QDir(folder).filePath(name);
    const int keep = chosen.keep;
    m_running = true;
    Q_EMIT stateChanged();

    std::exception_ptr failure;
    try {
        const QString dbPath = db.getDbPath();
        auto looking = db.run([folder, dbPath](DbConnection&) {
            requireFolder(folder);
            requireRoom(folder, dbPath);
        });
        co_await looking;
        auto copying = db.backupTo(path);
        co_await copying;
        auto checking = db.run([folder, path, name, keep](DbConnection&) {
            checkCopy(folder, path);
            pruneCopies(folder, name, keep);
        });
        co_await checking;
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<BackupError> refused;
    if (failure) {
        try {
            auto judging = db.run([folder, failure](DbConnection&) { return classify(folder, failure); });
            refused = co_await judging;
        } catch (const std::exception& e) {
            refused = BackupError(BackupError::Reason::CopyFailed, e.what());
        }
    }
    if (!self)
        co_return path;

    BackupRecord next = record();
    if (refused) {
        next.failedAt = taken;
        next.failure = BackupError::word(refused->reason());
    } else {
        next.lastGood = taken;
        next.failedAt.reset();
        next.failure.clear();
    }
    m_running = false;
    std::exception_ptr unsaved;
    try {
        m_settings.save(SettingsChanges().setBackupRecord(next));
    } catch (...) {
        // The record in memory is right for this run; the next start may
        // take one copy more.
        unsaved = std::current_exception();
    }
    Q_EMIT stateChanged();
    if (refused)
        throw *refused;
    if (unsaved)
        std::rethrow_exception(unsaved);
    co_return path;
}
