#pragma once
// One open SQLite database. Compiled statements are kept per SQL text and
// reused, so `prepare` on a hot path costs a lookup, not a compile.
// A connection is used by one thread at a time.
#include "core/db/engine/db_connection.h"
#include "core/db/sqlite/sqlite_error.h"
#include "core/db/sqlite/sqlite_statement.h"

#include <QByteArray>
#include <QMultiHash>
#include <QString>

#include <sqlite3.h>

class SqliteConnection final : public DbConnection
{
public:
    static constexpr int kDefaultFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

    // Opens (and with SQLITE_OPEN_CREATE creates) the file; throws SqliteError.
    explicit SqliteConnection(const QString& path, int flags = kDefaultFlags);
    ~SqliteConnection() override;

    Engine engine() const override { return Engine::Sqlite; }
    // Runs one or more statements without parameters (schema, pragmas).
    void exec(const QString& sql) override;
    // A statement ready for binding; reuses a cached compile of the same text.
    DbStatement prepare(const QString& sql) override;

    qint64 lastInsertRowId() override;
    int changes() const override;
    bool isAutocommit() const override;
    void cancel() override;
    int userVersion();
    void setUserVersion(int version);

    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    friend class SqliteStatement;
    void recycle(QByteArray sql, sqlite3_stmt* stmt);

    sqlite3* m_db = nullptr;
    QString m_path;
    QMultiHash<QByteArray, sqlite3_stmt*> m_cache;
};
