/*
 * Reads the current row's columns into record fields, checking each value's engine type before any
 * typed read. The require* readers give 0 or an empty text for an off-kind value. The optional*
 * readers give none for NULL, and the *Or readers give the caller's fallback for NULL. Every
 * off-kind value goes through report(), whose set of already-logged keys is one per process and
 * guarded by a mutex. timestamp() logs nothing.
 */
#include "core/db/engine/column_rules.h"

#include <QSet>

#include <cmath>
#include <cstdio>
#include <mutex>

namespace columns
{

namespace
{

bool isNull(const DbStatement& row, int column)
{
    return row.columnType(column) == DbType::Null;
}

bool isInteger(const DbStatement& row, int column)
{
    return row.columnType(column) == DbType::Integer;
}

// Integers count as numbers here, but a real counts only when finite, so a stored infinity or NaN
// is refused just as a text is.
bool isFiniteNumber(const DbStatement& row, int column)
{
    const DbType type = row.columnType(column);
    return type == DbType::Integer || (type == DbType::Float && std::isfinite(row.columnDouble(column)));
}

bool isText(const DbStatement& row, int column)
{
    return row.columnType(column) == DbType::Text;
}

const char* kindOf(const DbStatement& row, int column)
{
    switch (row.columnType(column)) {
    case DbType::Null:
        return "NULL";
    case DbType::Integer:
        return "an integer";
    case DbType::Float:
        return std::isfinite(row.columnDouble(column)) ? "a real" : "a real that is not finite";
    case DbType::Text:
        return "a text";
    default:
        return "bytes";
    }
}

// Names a column that held a value this program does not write there, once
// per column, kind and run: a list of many such rows logs one line.
void report(const DbStatement& row, int column, const char* name, const char* wanted, const char* readAs)
{
    static std::mutex guard;
    static QSet<QString> reported;
    const char* kind = kindOf(row, column);
    // Keyed by column name and kind, not by index: "price" holding a text gives "price/a text", so
    // a text and a NULL in the same column each log once.
    const QString key = QString::fromLatin1(name) + QLatin1Char('/') + QString::fromLatin1(kind);
    {
        std::lock_guard<std::mutex> lock(guard);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    // Printed after the lock is released; the check-and-insert above already makes each key print
    // at most once.
    std::fprintf(stderr, "sorvan: column \"%s\" holds %s where %s is kept; read as %s\n", name, kind, wanted, readAs);
    std::fflush(stderr);
}

// The text a number column holds, for a text column that holds a number (a
// phone kept as an integer by another program).
QString numberAsText(const DbStatement& row, int column)
{
    return row.columnType(column) == DbType::Integer || row.columnType(column) == DbType::Float ? row.columnText(column)
                                                                                                : QString();
}

} // namespace

qint64 requireInt(const DbStatement& row, int column, const char* name)
{
    // A real is not truncated: 3.7 in an integer column is reported and read as 0.
    if (isInteger(row, column))
        return row.columnInt64(column);
    report(row, column, name, "an integer", "0");
    return 0;
}

std::optional<qint64> optionalInt(const DbStatement& row, int column, const char* name)
{
    if (isNull(row, column))
        return std::nullopt;
    if (isInteger(row, column))
        return row.columnInt64(column);
    report(row, column, name, "an integer or NULL", "NULL");
    return std::nullopt;
}

qint64 intOr(const DbStatement& row, int column, const char* name, qint64 fallback)
{
    if (isNull(row, column))
        return fallback;
    if (isInteger(row, column))
        return row.columnInt64(column);
    report(row, column, name, "an integer or NULL", "its default");
    return fallback;
}

double requireReal(const DbStatement& row, int column, const char* name)
{
    if (isFiniteNumber(row, column))
        return row.columnDouble(column);
    report(row, column, name, "a finite number", "0");
    return 0;
}

double realOr(const DbStatement& row, int column, const char* name, double fallback)
{
    if (isNull(row, column))
        return fallback;
    if (isFiniteNumber(row, column))
        return row.columnDouble(column);
    report(row, column, name, "a finite number or NULL", "its default");
    return fallback;
}

QString requireText(const DbStatement& row, int column, const char* name)
{
    if (isText(row, column))
        return row.columnText(column);
    report(row, column, name, "a text", "its text or an empty one");
    // A number comes back as the engine's text of it, and bytes as a null, empty QString.
    return numberAsText(row, column);
}

std::optional<QString> optionalText(const DbStatement& row, int column, const char* name)
{
    if (isNull(row, column))
        return std::nullopt;
    if (isText(row, column))
        return row.columnText(column);
    report(row, column, name, "a text or NULL", "its text or NULL");
    const QString text = numberAsText(row, column);
    // numberAsText gives a null QString only for bytes, which therefore read as none, the same as
    // a NULL.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

QString textOr(const DbStatement& row, int column, const char* name, const QString& fallback)
{
    // Going through optionalText logs an off-kind value once and maps NULL and bytes alike to the
    // fallback.
    return optionalText(row, column, name).value_or(fallback);
}

records::Timestamp timestamp(const DbStatement& row, int column)
{
    if (isText(row, column)) {
        if (auto parsed = records::tryParseTimestamp(row.columnText(column)))
            return *parsed;
        // Unparsable text is not reported; it becomes the current local time with a second member
        // of 0.
        return records::Timestamp{QDateTime::currentDateTime(), 0};
    }
    return records::parseTimestamp(row.columnValue(column));
}

} // namespace columns
