/*
 * Opens one SQLite database without SQLite's own mutex and prepares statements through a cache
 * keyed by their UTF-8 text. prepare takes a cached handle out of the cache while a
 * SqliteStatement holds it. recycle resets the handle, clears its bindings and stores it again, up
 * to 128 entries, and finalizes any beyond that. The destructor finalizes whatever is cached
 * before closing. Failures are thrown as SqliteError.
 */
#include "services/sqlite/sqlite_connection.h"

#include <QDir>

namespace
{

// Enough for every distinct statement the program runs; anything beyond is
// finalized instead of kept.
constexpr int kCacheLimit = 128;

} // namespace

SqliteConnection::SqliteConnection(const QString& path, int flags)
    : m_path(path)
{
    const QByteArray nativePath = QDir::toNativeSeparators(path).toUtf8();
    // SQLITE_OPEN_NOMUTEX leaves the connection unserialized, so it must be used from one thread
    // at a time.
    const int rc = sqlite3_open_v2(nativePath.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built while the handle still holds SQLite's message. sqlite3_open_v2 can
        // return a handle even when it fails, so that handle is closed before throwing.
        SqliteError error = SqliteError::fromConnection(m_db, rc, "cannot open " + path.toStdString());
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw error;
    }
    // Extended codes let SqliteError tell apart causes that share a primary code.
    sqlite3_extended_result_codes(m_db, 1);
    // Waits up to 5000 ms on a locked database before a call fails with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt* stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    m_cache.clear();
    // close_v2 defers the close while statements held outside the cache are still unfinalized.
    sqlite3_close_v2(m_db);
}

void SqliteConnection::exec(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite allocates the message, so it must be released with sqlite3_free; when there is
        // none, the generic text for the code is used.
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw SqliteError(sqlite3_extended_errcode(m_db), text);
    }
}

SqliteStatement SqliteConnection::prepare(const QString& sql)
{
    QByteArray key = sql.toUtf8();
    // Erasing the entry gives the handle to one statement only. A second prepare of the same text
    // while the first is in use prepares a fresh handle.
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        sqlite3_stmt* stmt = it.value();
        m_cache.erase(it);
        return SqliteStatement(this, stmt, std::move(key));
    }
    sqlite3_stmt* stmt = nullptr;
    // The length includes QByteArray's terminating NUL, which SQLite allows. PERSISTENT hints that
    // the handle will be kept and reused.
    const int rc = sqlite3_prepare_v3(m_db, key.constData(), static_cast<int>(key.size()) + 1,
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw SqliteError::fromConnection(m_db, rc, "prepare");
    }
    // Text made only of whitespace or comments succeeds without producing a statement.
    if (!stmt)
        throw SqliteError(SQLITE_MISUSE, "prepare: the statement text is empty");
    return SqliteStatement(this, stmt, std::move(key));
}

void SqliteConnection::recycle(QByteArray sql, sqlite3_stmt* stmt)
{
    // Reset and cleared bindings mean the next prepare of this text gets a fresh start.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_cache.size() >= kCacheLimit) {
        sqlite3_finalize(stmt);
        return;
    }
    m_cache.insert(std::move(sql), stmt);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

int SqliteConnection::userVersion()
{
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA user_version"));
    // No row gives 0.
    return statement.step() ? statement.columnInt(0) : 0;
}

void SqliteConnection::setUserVersion(int version)
{
    // PRAGMA takes no parameters; the value is a number formatted here.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqliteConnection::isAutocommit() const
{
    return sqlite3_get_autocommit(m_db) != 0;
}
