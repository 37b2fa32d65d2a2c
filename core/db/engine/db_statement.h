#pragma once
// A prepared statement of either engine: values are bound by position
// (1-based) or by name (":key"), rows are read column by column. Reads keep
// the value's kind: an integer column comes back as an integer and a real
// one as a double, never one for the other. A statement must not outlive the
// connection that prepared it; dropping it hands the compiled statement back
// to the connection's cache.
#include "core/db/engine/db_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <memory>
#include <optional>

// The kind of a value read from a row.
enum class DbType
{
    Null,
    Integer,
    Float,
    Text,
    Blob,
};

// What an engine implements for its statements; DbStatement is the handle
// the rest of the program holds.
class DbStatementImpl
{
public:
    virtual ~DbStatementImpl() = default;

    virtual void bindNull(int index) = 0;
    virtual void bindInt64(int index, qint64 value) = 0;
    virtual void bindDouble(int index, double value) = 0;
    virtual void bindText(int index, const QByteArray& utf8) = 0;
    virtual void bindBlob(int index, const QByteArray& bytes) = 0;
    virtual int parameterCount() const = 0;
    // The name of parameter `index` without its ':' ("afterName"); empty for
    // a positional one.
    virtual QString parameterName(int index) const = 0;
    virtual void clearBindings() = 0;

    virtual bool step() = 0;
    virtual int execute() = 0;
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual DbType columnType(int column) const = 0;
    virtual qint64 columnInt64(int column) const = 0;
    virtual double columnDouble(int column) const = 0;
    virtual QString columnText(int column) const = 0;
    virtual QByteArray columnBlob(int column) const = 0;
};

class DbStatement
{
public:
    DbStatement() = default;
    explicit DbStatement(std::unique_ptr<DbStatementImpl> impl);
    DbStatement(DbStatement&&) noexcept = default;
    DbStatement& operator=(DbStatement&&) noexcept = default;
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;
    ~DbStatement();

    DbStatement& bind(int index, std::nullptr_t);
    DbStatement& bind(int index, qint64 value);
    DbStatement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    DbStatement& bind(int index, double value);
    DbStatement& bind(int index, const QString& value);
    DbStatement& bind(int index, const char* utf8);
    DbStatement& bind(int index, const QByteArray& blob);
    // Null, integer, real, text or bytes, as the variant holds them. Bool binds
    // as 0/1. Other kinds (dates among them) throw: their text form is the
    // caller's decision.
    DbStatement& bind(int index, const QVariant& value);
    template <typename T>
    DbStatement& bind(int index, const std::optional<T>& value)
    {
        if (value)
            return bind(index, *value);
        return bind(index, nullptr);
    }
    // Binds the arguments to the parameters 1, 2, 3, ... in order.
    template <typename... Args>
    DbStatement& bindAll(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }
    // Binds every named parameter ":key" of the statement to values[key] (a
    // record's row map, for example). A parameter without a value throws.
    DbStatement& bindNamed(const QVariantMap& values);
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
    DbType columnType(int column) const;
    bool columnIsNull(int column) const { return columnType(column) == DbType::Null; }
    qint64 columnInt64(int column) const;
    int columnInt(int column) const { return static_cast<int>(columnInt64(column)); }
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    // qlonglong for an integer, double for a real, QString for text,
    // QByteArray for bytes and a null QVariant for NULL.
    QVariant columnValue(int column) const;
    // The current row keyed by column name (the alias where one is given).
    QVariantMap rowMap() const;

    bool isValid() const { return m_impl != nullptr; }
    DbStatementImpl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<DbStatementImpl> m_impl;
    // Column names, read once: rows of one statement share the key texts.
    mutable QStringList m_columnNames;
};
