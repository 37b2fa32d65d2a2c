#include "services/database_service.h"

#include "services/database_schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

#include <filesystem>
#include <stdexcept>
#include <string>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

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

// Journal mode and durability of every connection to the shop's file.
// WAL with synchronous=FULL: a commit returns only once its frames are synced
// to the -wal file, so a completed sale survives a killed process and a power
// cut, at one sync per commit. Foreign keys stay unenforced, as the data
// access code deletes dependent rows itself.
void configure(SqliteConnection& connection)
{
    queryText(connection, QStringLiteral("PRAGMA journal_mode = WAL"));
    connection.exec(QStringLiteral("PRAGMA synchronous = FULL;"
                                   "PRAGMA foreign_keys = OFF;"
                                   "PRAGMA temp_store = MEMORY;"
                                   "PRAGMA cache_size = -16000;"));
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

std::runtime_error restoreError(const QString& reason, const std::exception* cause = nullptr)
{
    std::string text = utf8(reason);
    if (cause)
        text += " (" + std::string(cause->what()) + ")";
    return std::runtime_error(text);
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
        throw restoreError(QStringLiteral("الملف المختار تالف: ") + problems.mid(0, 3).join(QStringLiteral("; ")));
    }
    const int version = connection.userVersion();
    QSet<QString> present;
    SqliteStatement tables =
        connection.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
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
        QString reason = QStringLiteral("الملف المختار ليس قاعدة بيانات لهذا البرنامج");
        if (!missing.isEmpty())
            reason += QStringLiteral(" (missing tables: ") + missing.join(QStringLiteral(", ")) + QLatin1Char(')');
        throw restoreError(reason);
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
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Let queued writes finish and fold the journal back into the file.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_pool.start([this] { closeConnection(); });
            m_pool.waitForDone();
        });
    }
}

void DatabaseService::setDatabasePath(const QString& path)
{
    QMutexLocker lock(&m_pathMutex);
    m_path = path;
}

QString DatabaseService::getDbPath() const
{
    {
        QMutexLocker lock(&m_pathMutex);
        if (!m_path.isEmpty())
            return m_path;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(QDir(documents).filePath(QStringLiteral("sorvan.db")));
}

SqliteConnection& DatabaseService::connection()
{
    const QString path = getDbPath();
    if (m_connection && m_connection->path() == path)
        return *m_connection;
    closeConnection();
    m_connection = openDatabase(path);
    ++m_openCount;
    return *m_connection;
}

void DatabaseService::closeConnection()
{
    m_connection.reset();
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
    // Named before it is awaited: g++ 12 destroys a lambda that is a
    // temporary of a co_await expression twice.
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
        throw restoreError(QStringLiteral("الملف المختار غير موجود: ") + source);
    if (sameFile(source, dbPath))
        throw restoreError(QStringLiteral("الملف المختار هو قاعدة البيانات الحالية نفسها"));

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
            throw restoreError(QStringLiteral("الملف المختار ليس قاعدة بيانات صالحة"), &e);
        }
        // 2. Sound and ours, and it opens as the program will open it.
        try {
            verifyRestoredFile(staging);
            openDatabase(staging).reset();
            makeStandalone(staging);
        } catch (const SqliteError& e) {
            throw restoreError(QStringLiteral("الملف المختار ليس قاعدة بيانات صالحة"), &e);
        }

        // 3. Fold the current journal into the current file and close it.
        if (m_connection) {
            queryText(*m_connection, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            closeConnection();
        }
        const QFileInfo leftover(dbPath + QStringLiteral("-wal"));
        if (leftover.exists() && leftover.size() > 0) {
            throw restoreError(QStringLiteral("قاعدة البيانات مفتوحة في برنامج آخر؛ أغلقه ثم أعد المحاولة"));
        }
        // 4. No side file of the old database may be applied to the new one.
        for (const char* suffix : kSideSuffixes)
            QFile::remove(dbPath + QLatin1String(suffix));
        // 5. One atomic step: either the old file or the restored one.
        replaceFile(staging, dbPath);
    } catch (...) {
        removeWithSideFiles(staging);
        throw;
    }
}
