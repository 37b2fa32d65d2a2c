#include "services/database_service.h"

#include "services/database_schema.h"
#include "services/database_worker.h"
#include "services/restore_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

std::string utf8(const QString& text)
{
    return text.toStdString();
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// The journal files SQLite may keep beside a database file.
const char* const kSideSuffixes[] = {"-wal", "-shm", "-journal"};

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : kSideSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

// Makes a rename inside `folder` survive a power cut.
void syncFolder(const QString& folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Puts `from` in the place of `to` in one step; a file at `to` is replaced.
void replaceFile(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error)
        throw std::runtime_error("cannot move " + utf8(from) + " to " + utf8(to) + ": " + error.message());
    syncFolder(QFileInfo(to).absolutePath());
}

QString queryText(SqliteConnection& connection, const QString& sql)
{
    SqliteStatement statement = connection.prepare(sql);
    return statement.step() ? statement.columnText(0) : QString();
}

void configure(SqliteConnection& connection)
{
    configureConnection(connection, QStringLiteral("WAL"));
}

// Opens the file and brings it to the current schema: a new file gets the
// tables, a file of version 1 to 5 is migrated, a newer one is left as it is;
// then the version is set, all in one exclusive transaction. Anything that
// fails closes the connection and reaches the caller.
std::unique_ptr<SqliteConnection> openDatabase(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto connection = std::make_unique<SqliteConnection>(path);
    // Reading the version is the first read of the file: a file that is no
    // database fails here.
    int version = connection->userVersion();
    configure(*connection);
    if (version != kSchemaVersion) {
        SqliteTransaction transaction(*connection, SqliteTransaction::Mode::Exclusive);
        version = connection->userVersion();
        if (version == 0)
            createTables(*connection);
        else if (version < kSchemaVersion)
            upgradeSchema(*connection, version);
        if (version != kSchemaVersion)
            connection->setUserVersion(kSchemaVersion);
        transaction.commit();
    }
    SqliteTransaction transaction(*connection);
    createIndexes(*connection);
    transaction.commit();
    return connection;
}

// Copies every page of `source` into `destination` with SQLite's online
// backup: the copy is one consistent state even while the source is in use.
void copyDatabase(SqliteConnection& source, SqliteConnection& destination)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
    if (!backup)
        throw SqliteError::fromConnection(destination.handle(), sqlite3_errcode(destination.handle()), "backup");
    const int stepResult = sqlite3_backup_step(backup, -1);
    const int finishResult = sqlite3_backup_finish(backup);
    // A failed step leaves no message on either connection; the code says it.
    if (stepResult != SQLITE_DONE)
        throw SqliteError::fromConnection(nullptr, stepResult, "backup");
    if (finishResult != SQLITE_OK)
        throw SqliteError::fromConnection(nullptr, finishResult, "backup");
}

// Leaves the file at `path` as one self-contained file in rollback-journal
// mode (the copied header may still say WAL).
void makeStandalone(const QString& path)
{
    SqliteConnection connection(path);
    queryText(connection, QStringLiteral("PRAGMA journal_mode = DELETE"));
}

RestoreError restoreError(RestoreError::Reason reason, const std::string& detail, const std::exception* cause = nullptr)
{
    std::string text = detail;
    if (cause)
        text += " (" + std::string(cause->what()) + ")";
    return RestoreError(reason, text);
}

// Checks that the file at `path` is a sound database of this program.
void verifyRestoredFile(const QString& path)
{
    SqliteConnection connection(path, SQLITE_OPEN_READWRITE);
    SqliteStatement check = connection.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (check.step()) {
        const QString line = check.columnText(0);
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (!problems.isEmpty()) {
        throw restoreError(RestoreError::Reason::Damaged,
                           "integrity check failed: " + utf8(problems.mid(0, 3).join(QStringLiteral("; "))));
    }
    const int version = connection.userVersion();
    QSet<QString> present;
    SqliteStatement tables = connection.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (tables.step())
        present.insert(tables.columnText(0));
    QStringList missing;
    if (version > 0) {
        for (const QString& table : expectedTables(std::min(version, kSchemaVersion))) {
            if (!present.contains(table))
                missing << table;
        }
    }
    if (version <= 0 || !missing.isEmpty()) {
        std::string detail = "not a database of this program";
        if (version <= 0)
            detail += " (user_version " + std::to_string(version) + ")";
        if (!missing.isEmpty())
            detail += " (missing tables: " + utf8(missing.join(QStringLiteral(", "))) + ")";
        throw restoreError(RestoreError::Reason::NotThisProgram, detail);
    }
}

} // namespace

DatabaseService& DatabaseService::instance()
{
    // Never destroyed: jobs may still be queued while static objects go.
    static DatabaseService* service = new DatabaseService();
    return *service;
}

DatabaseService::DatabaseService()
    : m_worker(std::make_unique<Worker>())
{
    m_worker->pool.setMaxThreadCount(1);
    m_worker->pool.setExpiryTimeout(-1);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Let queued writes finish and fold the journal back into the file.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_worker->pool.start([this] { closeConnection(); });
            m_worker->pool.waitForDone();
        });
    }
}

DatabaseService::~DatabaseService() = default;

int DatabaseService::openCount() const
{
    return m_worker->openCount.load();
}

void DatabaseService::setDatabasePath(const QString& path)
{
    QMutexLocker lock(&m_worker->pathMutex);
    m_worker->path = path;
}

QString DatabaseService::getDbPath() const
{
    {
        QMutexLocker lock(&m_worker->pathMutex);
        if (!m_worker->path.isEmpty())
            return m_worker->path;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(QDir(documents).filePath(QStringLiteral("sorvan.db")));
}

SqliteConnection& DatabaseService::connection()
{
    const QString path = getDbPath();
    std::unique_ptr<SqliteConnection>& held = m_worker->connection;
    if (held && held->path() == path)
        return *held;
    closeConnection();
    held = openDatabase(path);
    ++m_worker->openCount;
    return *held;
}

void DatabaseService::closeConnection()
{
    m_worker->connection.reset();
}

QCoro::Task<void> DatabaseService::closeDb()
{
    return runOnWorker([this] { closeConnection(); });
}

QCoro::Task<void> DatabaseService::backupTo(QString destination)
{
    return runOnWorker([this, destination] { backupOnWorker(destination); });
}

QCoro::Task<void> DatabaseService::restoreFrom(QString source)
{
    // Named before it is awaited (see database_worker.h).
    auto restore = runOnWorker([this, source] { restoreOnWorker(source); });
    co_await restore;
    Q_EMIT restored();
}

void DatabaseService::backupOnWorker(const QString& destination)
{
    SqliteConnection& source = connection();
    if (sameFile(destination, source.path()))
        throw std::runtime_error("the backup cannot replace the database it copies");
    // Written beside the destination first, so a failed backup never leaves a
    // half-written file under the chosen name.
    const QString partial = destination + QStringLiteral(".part");
    removeWithSideFiles(partial);
    try {
        {
            SqliteConnection target(partial);
            copyDatabase(source, target);
        }
        makeStandalone(partial);
        replaceFile(partial, destination);
    } catch (...) {
        removeWithSideFiles(partial);
        throw;
    }
}

void DatabaseService::restoreOnWorker(const QString& source)
{
    const QString dbPath = getDbPath();
    if (!QFileInfo(source).isFile())
        throw restoreError(RestoreError::Reason::SourceMissing, "no such file: " + utf8(source));
    if (sameFile(source, dbPath))
        throw restoreError(RestoreError::Reason::SameAsCurrent, "the chosen file is the shop's database itself");

    // 1. A private copy of the chosen file, made through SQLite: this reads
    //    every page (a file that is no database fails here) and picks up the
    //    chosen file's own -wal if it has one. The shop's file is not touched.
    const QString staging = dbPath + QStringLiteral(".restore");
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    removeWithSideFiles(staging);
    try {
        try {
            SqliteConnection chosen(source, SQLITE_OPEN_READONLY);
            SqliteConnection copy(staging);
            copyDatabase(chosen, copy);
        } catch (const SqliteError& e) {
            // Writing the copy failed (disk full, no permission), the chosen
            // file is a damaged database (a truncated copy, for one), or it
            // is no database at all.
            RestoreError::Reason reason = RestoreError::Reason::NotADatabase;
            if (e.code() == SQLITE_CORRUPT)
                reason = RestoreError::Reason::Damaged;
            else if (e.code() == SQLITE_FULL || e.code() == SQLITE_READONLY || e.code() == SQLITE_PERM
                     || e.code() == SQLITE_IOERR)
                reason = RestoreError::Reason::CopyFailed;
            throw restoreError(reason, "cannot copy the chosen file", &e);
        }
        // 2. Sound and ours, and it opens as the program will open it.
        try {
            verifyRestoredFile(staging);
        } catch (const SqliteError& e) {
            throw restoreError(RestoreError::Reason::NotADatabase, "cannot check the chosen file", &e);
        }
        try {
            openDatabase(staging).reset();
            makeStandalone(staging);
        } catch (const SqliteError& e) {
            throw restoreError(RestoreError::Reason::NotThisProgram, "the chosen file does not open as a shop database",
                               &e);
        }

        // 3. Fold the current journal into the current file and close it.
        if (m_worker->connection) {
            queryText(*m_worker->connection, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            closeConnection();
        }
        const QFileInfo leftover(dbPath + QStringLiteral("-wal"));
        if (leftover.exists() && leftover.size() > 0) {
            throw restoreError(RestoreError::Reason::InUseElsewhere,
                               "another process holds " + utf8(dbPath) + " (its -wal is not empty)");
        }
        // 4. No side file of the old database may be applied to the new one.
        for (const char* suffix : kSideSuffixes)
            QFile::remove(dbPath + QLatin1String(suffix));
        // 5. One atomic step: either the old file or the restored one.
        try {
            replaceFile(staging, dbPath);
        } catch (const std::runtime_error& e) {
            throw restoreError(RestoreError::Reason::CopyFailed, "cannot put the restored file in place", &e);
        }
    } catch (...) {
        removeWithSideFiles(staging);
        throw;
    }
}
