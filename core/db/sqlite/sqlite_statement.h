#pragma once
// SQLite's side of a prepared statement (DbStatement is what callers hold).
// Reads keep SQLite's storage class: an INTEGER column comes back as an
// integer and a REAL column as a double, never one for the other.
#include "core/db/engine/db_statement.h"
#include "core/db/sqlite/sqlite_error.h"

#include <QByteArray>

#include <sqlite3.h>

class SqliteConnection;

class SqliteStatement final : public DbStatementImpl
{
public:
    SqliteStatement(SqliteConnection* owner, sqlite3_stmt* stmt, QByteArray sql);
    // Hands the compiled statement back to its connection's cache.
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindNull(int index) override;
    void bindInt64(int index, qint64 value) override;
    void bindDouble(int index, double value) override;
    void bindText(int index, const QByteArray& utf8) override;
    void bindBlob(int index, const QByteArray& bytes) override;
    int parameterCount() const override;
    QString parameterName(int index) const override;
    void clearBindings() override;

    bool step() override;
    int execute() override;
    void reset() override;

    int columnCount() const override;
    QString columnName(int column) const override;
    DbType columnType(int column) const override;
    qint64 columnInt64(int column) const override;
    double columnDouble(int column) const override;
    QString columnText(int column) const override;
    QByteArray columnBlob(int column) const override;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void check(int rc, const char* what) const;

    SqliteConnection* m_owner = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QByteArray m_sql;
};
