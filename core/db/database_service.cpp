#include "core/db/database_service.h"

#include "core/db/data_errors.h"
#include "core/db/database_files.h"
#include "core/db/database_lock.h"
#include "core/db/database_schema.h"
#include "core/db/database_worker.h"
#include "core/db/pg/pg_connection.h"
#include "core/db/restore_error.h"
#include "core/db/sqlite/sqlite_backup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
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
    DbStatement statement = connection.prepare(sql);
    return statement.step() ? statement.columnText(0) : QString();
}

bool isBusy(const SqliteError& e)
{
    return e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED;
}

// Switching the journal mode does not wait on the busy handler: while another
// connection opens the same new file the switch returns SQLITE_BUSY at once.
// It is tried again for as long as the busy timeout would have waited.
void configure(SqliteConnection& connection)
{
    constexpr int kAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        try {
            configureConnection(connection, QStringLiteral("WAL"));
            return;
        } catch (const SqliteError& e) {
            if (!isBusy(e) || attempt == kAttempts)
                throw;
            QThread::msleep(50);
        }
    }
}

// The marker beside the shop's file that names a backup being written; a
// marker left by a killed backup leads to its partial file.
QString backupMarker(const QString& dbPath)
{
    return dbPath + QStringLiteral(".backup-in-progress");
}

// Removes what a killed restore or backup left behind. Runs under the lock,
// so no other copy of the program is using these files.
void removeLeftovers(const QString& dbPath)
{
    removeWithSideFiles(dbPath + QStringLiteral(".restore"));
    removeWithSideFiles(dbPath + QStringLiteral(".restore-source"));
    QFile marker(backupMarker(dbPath));
    if (marker.open(QIODevice::ReadOnly)) {
        const QString partial = QString::fromUtf8(marker.readAll());
        marker.close();
        if (partial.endsWith(QLatin1String(".part")))
            removeWithSideFiles(partial);
        QFile::remove(marker.fileName());
    }
}

bool writable(const QString& path)
{
#ifndef Q_OS_WIN
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

// Opens the file and brings it to the current schema: a new file gets the
// tables, a file of an older version is migrated, a newer one is left as it is;
// then the version is set, all in one exclusive transaction. A file that
// cannot be written is opened read-only and left as it is. Anything that
// fails closes the connection and reaches the caller.
std::unique_ptr<SqliteConnection> openDatabase(const QString& path, bool readOnly = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SqliteConnection::kDefaultFlags;
    // The busy timeout is set by the connection before any statement runs.
    auto connection = std::make_unique<SqliteConnection>(path, flags);
    // Reading the version is the first read of the file: a file that is no
    // database fails here.
    int version = connection->userVersion();
    if (hasNoShopTable(*connection))
        throw ForeignDatabaseError(utf8(path));
    if (readOnly) {
        if (version > 0 && version < kSchemaVersion)
            showLaterColumns(*connection, version);
        return connection;
    }
    configure(*connection);
    // A file a later version of the program has written keeps its version:
    // lowering it would have that version run its upgrade steps twice.
    if (version < kSchemaVersion) {
        DbTransaction transaction(*connection, DbTransaction::Mode::Exclusive);
        version = connection->userVersion();
        if (version == 0)
            createTables(*connection);
        else if (version < kSchemaVersion)
            upgradeSchema(*connection, version);
        if (version < kSchemaVersion)
            connection->setUserVersion(kSchemaVersion);
        transaction.commit();
    }
    DbTransaction transaction(*connection);
    createIndexes(*connection);
    transaction.commit();
    return connection;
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

// Codes that say the local copy failed (disk full, no permission on the
// documents folder, a write error), not that the chosen file is at fault.
bool isLocalFailure(const SqliteError& e)
{
    switch (e.code()) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

// A failure on the private copy: the copy's own fault when it is a local
// one, else the chosen file's (`reason`).
RestoreError stagingError(RestoreError::Reason reason, const std::string& detail, const SqliteError& e)
{
    if (isLocalFailure(e))
        return restoreError(RestoreError::Reason::CopyFailed, detail, &e);
    if (e.code() == SQLITE_CORRUPT)
        return restoreError(RestoreError::Reason::Damaged, detail, &e);
    if (e.code() == SQLITE_NOTADB)
        return restoreError(RestoreError::Reason::NotADatabase, detail, &e);
    return restoreError(reason, detail, &e);
}

// Copies the chosen file (and its -wal, which holds its latest commits) to
// `copy` byte for byte, so that SQLite never opens the user's own file and
// leaves no -shm beside it. Reading fails on the chosen file, writing on the
// copy.
void copySourceFile(const QString& source, const QString& copy)
{
    const auto copyOne = [](const QString& from, const QString& to) {
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly)) {
            throw restoreError(RestoreError::Reason::NotADatabase,
                               "cannot read " + utf8(from) + ": " + utf8(in.errorString()));
        }
        QFile out(to);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw restoreError(RestoreError::Reason::CopyFailed,
                               "cannot write " + utf8(to) + ": " + utf8(out.errorString()));
        }
        QByteArray block;
        while (!(block = in.read(1 << 20)).isEmpty()) {
            if (out.write(block) != block.size()) {
                throw restoreError(RestoreError::Reason::CopyFailed,
                                   "cannot write " + utf8(to) + ": " + utf8(out.errorString()));
            }
        }
        if (in.error() != QFileDevice::NoError) {
            throw restoreError(RestoreError::Reason::NotADatabase,
                               "cannot read " + utf8(from) + ": " + utf8(in.errorString()));
        }
        if (!out.flush()) {
            throw restoreError(RestoreError::Reason::CopyFailed,
                               "cannot write " + utf8(to) + ": " + utf8(out.errorString()));
        }
    };
    copyOne(source, copy);
    if (QFileInfo::exists(source + QStringLiteral("-wal")))
        copyOne(source + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
}

// Checks that the file at `path` is a sound database of this program: its
// pages, its tables, their columns and the kinds of their values.
void verifyRestoredFile(const QString& path)
{
    SqliteConnection connection(path, SQLITE_OPEN_READWRITE);
    DbStatement check = connection.prepare(QStringLiteral("PRAGMA integrity_check"));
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
    if (version <= 0) {
        throw restoreError(RestoreError::Reason::NotThisProgram,
                           "not a database of this program (user_version " + std::to_string(version) + ")");
    }
    const QStringList layout = layoutProblems(connection, std::min(version, kSchemaVersion));
    if (!layout.isEmpty()) {
        throw restoreError(RestoreError::Reason::NotThisProgram,
                           "not a database of this program (" + utf8(layout.mid(0, 5).join(QStringLiteral("; ")))
                               + ")");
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
    m_reconnect = new QTimer(this);
    m_reconnect->setInterval(3000);
    connect(m_reconnect, &QTimer::timeout, this, &DatabaseService::probeServer);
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
    m_worker->target.kind = DatabaseTarget::Kind::File;
    m_worker->target.filePath = path;
}

void DatabaseService::setTarget(const DatabaseTarget& target)
{
    {
        QMutexLocker lock(&m_worker->pathMutex);
        m_worker->target = target;
    }
    // A new choice starts as answering; its first operation tells.
    if (!target.isServer())
        setOnline(true);
}

DatabaseTarget DatabaseService::target() const
{
    QMutexLocker lock(&m_worker->pathMutex);
    return m_worker->target;
}

QString DatabaseService::tillCode() const
{
    QMutexLocker lock(&m_worker->pathMutex);
    return m_worker->target.tillCode;
}

bool DatabaseService::isOnline() const
{
    return m_worker->online.load();
}

QString DatabaseService::getDbPath() const
{
    {
        QMutexLocker lock(&m_worker->pathMutex);
        if (!m_worker->target.filePath.isEmpty())
            return m_worker->target.filePath;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(QDir(documents).filePath(QStringLiteral("sorvan.db")));
}

bool DatabaseService::isReadOnly() const
{
    return m_worker->readOnly.load();
}

void DatabaseService::setForceReadOnly(bool readOnly)
{
    m_worker->forceReadOnly = readOnly;
}

void DatabaseService::lockFile(const QString& path)
{
    if (m_worker->lockedPath == path)
        return;
    m_worker->lock.reset();
    m_worker->lockedPath.clear();
    m_worker->lock = lockDatabaseFile(path);
    m_worker->lockedPath = path;
}

DbConnection& DatabaseService::connection()
{
    const DatabaseTarget chosen = target();
    if (chosen.isServer())
        return serverConnection(chosen.server);
    return fileConnection();
}

DbConnection& DatabaseService::serverConnection(const PgAddress& address)
{
    std::unique_ptr<DbConnection>& held = m_worker->connection;
    if (held && held->isPostgres() && m_worker->connectedServer == address
        && !static_cast<PgConnection&>(*held).isBroken()) {
        return *held;
    }
    closeConnection();
    try {
        auto session = std::make_unique<PgConnection>(address);
        prepareServerDatabase(*session);
        held = std::move(session);
    } catch (const DbError& e) {
        if (e.kind() == DbErrorKind::Unreachable)
            setOnline(false);
        throw;
    }
    m_worker->connectedServer = address;
    ++m_worker->openCount;
    measureServerClock(*held);
    setOnline(true);
    return *held;
}

void DatabaseService::measureServerClock(DbConnection& session)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    DbStatement clock =
        session.prepare(QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS BIGINT)"));
    if (!clock.step())
        return;
    const qint64 server = clock.columnInt64(0);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    qint64 offset = server - (before + after) / 2;
    // Within a second the PC's own clock stands: the round trip blurs more.
    if (std::llabs(offset) < 1000)
        offset = 0;
    m_worker->clockOffsetMs = offset;
    if (std::llabs(offset) > 60'000) {
        std::fprintf(stderr, "sorvan: this PC's clock is %lld s %s the server's; sales take the server's time\n",
                     static_cast<long long>(std::llabs(offset) / 1000), offset > 0 ? "behind" : "ahead of");
        QMetaObject::invokeMethod(
            this, [this, offset] { Q_EMIT clockOff(offset); }, Qt::QueuedConnection);
    }
}

qint64 DatabaseService::serverClockOffsetMs() const
{
    return target().isServer() ? m_worker->clockOffsetMs.load() : 0;
}

bool DatabaseService::mayRunAgain(const DbError& error, int attempt)
{
    constexpr int kRetries = 3;
    switch (error.kind()) {
    case DbErrorKind::Unreachable:
        setOnline(false);
        return false;
    case DbErrorKind::Conflict:
        return attempt <= kRetries;
    case DbErrorKind::Constraint:
        // The same sale stored by another session a moment before this one:
        // the next run finds it.
        return error.constraint() == "idx_sales_uuid" && attempt <= kRetries;
    default:
        return false;
    }
}

void DatabaseService::setOnline(bool online)
{
    if (m_worker->online.exchange(online) == online)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, online] {
            if (online)
                m_reconnect->stop();
            else
                m_reconnect->start();
            Q_EMIT onlineChanged(online);
        },
        Qt::QueuedConnection);
}

void DatabaseService::probeServer()
{
    if (isOnline() || !target().isServer())
        return;
    // Opening is the whole probe: it marks the service online when the
    // server answers. Waits behind the operations already queued.
    m_worker->pool.start([this] {
        try {
            connection();
        } catch (...) {
            // Still away (or refusing): the next tick tries again, and the
            // next operation reports why.
        }
    });
}

SqliteConnection& DatabaseService::fileConnection()
{
    const QString path = getDbPath();
    std::unique_ptr<DbConnection>& held = m_worker->connection;
    if (held && m_worker->connectionPath == path)
        return static_cast<SqliteConnection&>(*held);
    closeConnection();
    lockFile(path);
    removeLeftovers(path);
    const bool readOnly = m_worker->forceReadOnly.load() || (QFileInfo::exists(path) && !writable(path));
    try {
        held = openDatabase(path, readOnly);
    } catch (...) {
        closeConnection();
        throw;
    }
    m_worker->connectionPath = path;
    m_worker->readOnly = readOnly;
    ++m_worker->openCount;
    return static_cast<SqliteConnection&>(*held);
}

void DatabaseService::closeConnection()
{
    m_worker->connection.reset();
    m_worker->connectionPath.clear();
    m_worker->readOnly = false;
    m_worker->lock.reset();
    m_worker->lockedPath.clear();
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
    if (target().isServer()) {
        throw DbError(DbErrorKind::Other,
                      "a copy of a server database is taken on the server (pg_dump), "
                      "not by a till");
    }
    SqliteConnection& source = fileConnection();
    // Compared by identity, so a link or another spelling of the shop's file,
    // its journal or its lock is refused before anything is written.
    if (databaseFiles::isOwnFile(destination, source.path()))
        throw std::runtime_error("the backup cannot replace the database it copies or one of its side files");
    // Written beside the destination first, so a failed backup never leaves a
    // half-written file under the chosen name. The marker names the partial
    // file so that the next start removes it if this process is killed.
    const QString partial = destination + QStringLiteral(".part");
    const QString marker = backupMarker(source.path());
    removeWithSideFiles(partial);
    try {
        {
            QFile note(marker);
            if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
                note.write(QFileInfo(partial).absoluteFilePath().toUtf8());
        }
        {
            SqliteConnection target(partial);
            copyDatabase(source, target);
        }
        makeStandalone(partial);
        replaceFile(partial, destination);
        QFile::remove(marker);
    } catch (...) {
        removeWithSideFiles(partial);
        QFile::remove(marker);
        throw;
    }
}

void DatabaseService::restoreOnWorker(const QString& source)
{
    if (target().isServer()) {
        throw DbError(DbErrorKind::Other,
                      "a server database is restored on the server (pg_restore), "
                      "not by a till");
    }
    const QString dbPath = getDbPath();
    if (!QFileInfo(source).isFile())
        throw restoreError(RestoreError::Reason::SourceMissing, "no such file: " + utf8(source));
    // Checked before the chosen file is read: reading the shop's own file or
    // one of its side files through another descriptor would drop the
    // connection's locks on it.
    if (databaseFiles::isOwnFile(source, dbPath)) {
        throw restoreError(RestoreError::Reason::SameAsCurrent,
                           "the chosen file is the shop's database itself or one of its side files");
    }
    // Only the copy of the program that holds the lock may replace the file:
    // another one would go on writing into the file this one replaces.
    try {
        lockFile(dbPath);
    } catch (const DatabaseInUseError& e) {
        throw restoreError(RestoreError::Reason::InUseElsewhere, e.what());
    }

    // 1. A private copy of the chosen file, made through SQLite from a byte
    //    copy of it (and of its -wal): this reads every page (a file that is
    //    no database fails here) and leaves the chosen file and the shop's
    //    file untouched.
    const QString staging = dbPath + QStringLiteral(".restore");
    const QString sourceCopy = dbPath + QStringLiteral(".restore-source");
    removeWithSideFiles(staging);
    removeWithSideFiles(sourceCopy);
    try {
        copySourceFile(source, sourceCopy);
        try {
            SqliteConnection chosen(sourceCopy, SQLITE_OPEN_READWRITE);
            chosen.userVersion();
            SqliteConnection copy(staging);
            copyDatabase(chosen, copy);
        } catch (const SqliteError& e) {
            throw stagingError(RestoreError::Reason::NotADatabase, "cannot copy the chosen file", e);
        }
        removeWithSideFiles(sourceCopy);
        // 2. Sound and ours, and it opens as the program will open it: the
        //    open leaves it in the journal mode the program uses.
        try {
            verifyRestoredFile(staging);
        } catch (const SqliteError& e) {
            throw stagingError(RestoreError::Reason::NotADatabase, "cannot check the chosen file", e);
        }
        try {
            openDatabase(staging).reset();
        } catch (const SqliteError& e) {
            throw stagingError(RestoreError::Reason::NotThisProgram, "the chosen file does not open as a shop database",
                               e);
        } catch (const ForeignDatabaseError& e) {
            throw restoreError(RestoreError::Reason::NotThisProgram, e.what());
        }

        // 3. Fold the current journal into the current file and close it. The
        //    lock stays: no other copy can open the file meanwhile.
        if (m_worker->connection) {
            queryText(static_cast<SqliteConnection&>(*m_worker->connection),
                      QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            m_worker->connection.reset();
            m_worker->connectionPath.clear();
            m_worker->readOnly = false;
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
        removeWithSideFiles(sourceCopy);
        throw;
    }
}

void verifyDatabaseFile(const QString& path)
{
    verifyRestoredFile(path);
}
