#pragma once
// A statement on a shop's server: values are kept as bound until the first
// step, which runs the server-side statement and reads its rows; step()
// then walks them. Each column's kind follows its server type: integers,
// oids and booleans read as integers, float4/float8 as doubles, a numeric
// as an integer when it has no fraction (the SUM of integers) and as a
// double otherwise, bytea as bytes, everything else as text.
#include "core/db/engine/db_statement.h"
#include "core/db/pg/pg_sql_text.h"

#include <QByteArray>

#include <memory>
#include <vector>

class PgConnection;
struct pg_result;

class PgStatement final : public DbStatementImpl
{
public:
    PgStatement(PgConnection& connection, std::shared_ptr<const PgSqlText> text);
    ~PgStatement() override;

    void bindNull(int index) override;
    void bindInt64(int index, qint64 value) override;
    void bindDouble(int index, double value) override;
    void bindText(int index, const QByteArray& utf8) override;
    void bindBlob(int index, const QByteArray& bytes) override;
    int parameterCount() const override { return m_text->parameterCount; }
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

private:
    enum class ValueKind : char
    {
        Null = 'n',
        Integer = 'i',
        Float = 'f',
        Text = 't',
        Blob = 'b',
    };
    // How a column's server type reads.
    enum class ColumnKind
    {
        Integer,
        Float,
        Numeric,
        Boolean,
        Bytes,
        Text,
    };
    struct Value
    {
        ValueKind kind = ValueKind::Null;
        QByteArray bytes; // the wire form: big-endian binary for numbers and bytes, UTF-8 for text
    };

    Value& slot(int index);
    void run();
    void release();
    // The raw text of the current row's cell, nullptr for NULL or no row.
    const char* cell(int column) const;
    int cellLength(int column) const;

    PgConnection& m_connection;
    std::shared_ptr<const PgSqlText> m_text;
    std::vector<Value> m_values;
    pg_result* m_result = nullptr;
    std::vector<ColumnKind> m_columns;
    int m_row = -1;
    int m_rows = 0;
};
