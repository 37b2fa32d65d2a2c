#pragma once
// A prepared statement: values are bound by position (1-based), rows are read
// column by column. Reads keep SQLite's storage class: an INTEGER column comes
// back as an integer and a REAL column as a double, never one for the other.
// A statement must not outlive the connection that prepared it.
#include "core/db/sqlite/sqlite_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <optional>
#include <sqlite3.h>

class SqliteConnection;

class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    // Hands the compiled statement back to its connection's cache.
    ~SqliteStatement();

    SqliteStatement& bind(int index, std::nullptr_t);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, const QString& value);
    SqliteStatement& bind(int index, const char* utf8);
    SqliteStatement& bind(int index, const QByteArray& blob);
    // Null, integer, real, text or bytes, as the variant holds them. Bool binds
    // as 0/1. Other kinds (dates among them) throw: their text form is the
    // caller's decision.
    SqliteStatement& bind(int index, const QVariant& value);
    template <typename T>
    SqliteStatement& bind(int index, const std::optional<T>& value)
    {
        if (value)
            return bind(index, *value);
        return bind(index, nullptr);
    }
    // Binds the arguments to the parameters 1, 2, 3, ... in order.
    template <typename... Args>
    SqliteStatement& bindAll(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }
    // Binds every named parameter ":key" of the statement to values[key] (a
    // record's row map, for example). A parameter without a value throws.
    SqliteStatement& bindNamed(const QVariantMap& values);
    void clearBindings();
    int parameterCount() const;

    // Runs to the next row: true while a row is available, false when done.
    bool step();
    // Runs to completion and gives the number of rows changed.
    int execute();
    // Makes the statement ready to run again; bindings are kept.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const;
    bool columnIsNull(int column) const;
    qint64 columnInt64(int column) const;
    int columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // qlonglong for INTEGER, double for REAL, QString for TEXT, QByteArray for
    // BLOB and a null QVariant for NULL.
    QVariant columnValue(int column) const;
    // The current row keyed by column name (the alias where one is given).
    QVariantMap rowMap() const;

    sqlite3_stmt* handle() const { return m_stmt; }
    bool isValid() const { return m_stmt != nullptr; }

private:
    friend class SqliteConnection;
    SqliteStatement(SqliteConnection* owner, sqlite3_stmt* stmt, QByteArray sql);
    void check(int rc, const char* what) const;
    void release();

    SqliteConnection* m_owner = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QByteArray m_sql;
    // Column names, read once: rows of one statement share the key texts.
    mutable QStringList m_columnNames;
};
