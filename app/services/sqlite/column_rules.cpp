/*
 * Reads typed values from the current row of a SqliteStatement by column index; the name serves
 * only as the key handed to the records helpers. Each reader compares the column's SQLite storage
 * class and reads the value directly when it matches. The optional readers turn SQL NULL into
 * nullopt, and the ...Or readers turn it into the caller's fallback.
 */
#include "services/sqlite/column_rules.h"

#include <QVariantMap>

#include <sqlite3.h>

namespace columns
{

namespace
{

// The expected storage classes are read straight from the statement. Any
// other value is handed to the record helpers as a one-column row, so the
// rule, and the error, are exactly those of fromMap.
QVariantMap oneColumn(const SqliteStatement& row, int column, const QString& key)
{
    return {{key, row.columnValue(column)}};
}

bool isNull(const SqliteStatement& row, int column)
{
    return row.columnType(column) == SQLITE_NULL;
}

bool isInteger(const SqliteStatement& row, int column)
{
    return row.columnType(column) == SQLITE_INTEGER;
}

bool isNumber(const SqliteStatement& row, int column)
{
    // Integer columns are accepted as reals too, so a price stored as 5 reads as 5.0.
    const int type = row.columnType(column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

bool isText(const SqliteStatement& row, int column)
{
    return row.columnType(column) == SQLITE_TEXT;
}

} // namespace

qint64 requireInt(const SqliteStatement& row, int column, const char* name)
{
    if (isInteger(row, column))
        return row.columnInt64(column);
    const QString key = QString::fromLatin1(name);
    // A REAL such as 3.0 or text such as "3" lands here, and the rules of records::requireInt
    // decide the outcome.
    return records::requireInt(oneColumn(row, column, key), key);
}

std::optional<qint64> optionalInt(const SqliteStatement& row, int column, const char* name)
{
    // NULL is settled first, so records::optionalInt only ever sees a non-null value of the wrong
    // storage class.
    if (isNull(row, column))
        return std::nullopt;
    if (isInteger(row, column))
        return row.columnInt64(column);
    const QString key = QString::fromLatin1(name);
    return records::optionalInt(oneColumn(row, column, key), key);
}

qint64 intOr(const SqliteStatement& row, int column, const char* name, qint64 fallback)
{
    // The fallback replaces NULL and any other case that optionalInt reports as nullopt.
    return optionalInt(row, column, name).value_or(fallback);
}

// This is called only for its checks: the value is read and discarded, so a bad column is reported
// the same way optionalInt reports it.
void checkOptionalInt(const SqliteStatement& row, int column, const char* name)
{
    (void)optionalInt(row, column, name);
}

double requireReal(const SqliteStatement& row, int column, const char* name)
{
    if (isNumber(row, column))
        return row.columnDouble(column);
    const QString key = QString::fromLatin1(name);
    return records::requireReal(oneColumn(row, column, key), key);
}

double realOr(const SqliteStatement& row, int column, const char* name, double fallback)
{
    if (isNull(row, column))
        return fallback;
    if (isNumber(row, column))
        return row.columnDouble(column);
    const QString key = QString::fromLatin1(name);
    return records::realOr(oneColumn(row, column, key), key, fallback);
}

QString requireText(const SqliteStatement& row, int column, const char* name)
{
    if (isText(row, column))
        return row.columnText(column);
    const QString key = QString::fromLatin1(name);
    return records::requireText(oneColumn(row, column, key), key);
}

std::optional<QString> optionalText(const SqliteStatement& row, int column, const char* name)
{
    if (isNull(row, column))
        return std::nullopt;
    if (isText(row, column))
        return row.columnText(column);
    const QString key = QString::fromLatin1(name);
    return records::optionalText(oneColumn(row, column, key), key);
}

QString textOr(const SqliteStatement& row, int column, const char* name, const QString& fallback)
{
    return optionalText(row, column, name).value_or(fallback);
}

records::Timestamp timestamp(const SqliteStatement& row, int column)
{
    if (isText(row, column)) {
        if (auto parsed = records::tryParseTimestamp(row.columnText(column)))
            return *parsed;
        // Text that fails to parse yields the current local time, with 0 as the second member,
        // instead of an error.
        return records::Timestamp{QDateTime::currentDateTime(), 0};
    }
    // Non-text values, NULL and numbers included, go to records::parseTimestamp with the raw
    // column value.
    return records::parseTimestamp(row.columnValue(column));
}

} // namespace columns
