#pragma once
// One open SQLite database. Compiled statements are kept per SQL text and
// reused, so `prepare` on a hot path costs a lookup, not a compile.
// A connection is used by one thread at a time.
#include "core/db/sqlite/sqlite_error.h"
#include "core/db/sqlite/sqlite_statement.h"

#include <QByteArray>
#include <QMultiHash>
#include <QString>

#include <sqlite3.h>

class SqliteConnection
{
public:
    static constexpr int kDefaultFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

    // Opens (and with SQLITE_OPEN_CREATE creates) the file; throws SqliteError.
    explicit SqliteConnection(const QString& path, int flags = kDefaultFlags);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one or more statements without parameters (schema, pragmas).
    void exec(const QString& sql);
    // A statement ready for binding; reuses a cached compile of the same text.
    SqliteStatement prepare(const QString& sql);

    qint64 lastInsertRowId() const;
    int changes() const;
    int userVersion();
    void setUserVersion(int version);
    // False while a transaction is open.
    bool isAutocommit() const;

    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    friend class SqliteStatement;
    void recycle(QByteArray sql, sqlite3_stmt* stmt);

    sqlite3* m_db = nullptr;
    QString m_path;
    QMultiHash<QByteArray, sqlite3_stmt*> m_cache;
};
