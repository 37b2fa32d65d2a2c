#pragma once
// A record's column read straight from the current row of a statement, the
// one way rows become records: an integer column reads SQLite integers, an
// amount column integers and finite reals, a text column texts, and NULL gives
// the field's default (0, none or the given fallback). A value this
// program never writes in the column (a text or a real where an integer is
// kept, NULL, a text or an infinite number where an amount is kept, a number
// or bytes where a text is kept), left by an older version or another
// program, never makes a whole list unreadable: it is read as the column's
// default (0, NULL or the given fallback; a number's own text in a text
// column, an empty text for bytes) and the column is named once per run on
// standard error. The writes refuse such values at the door.
// Positional readers of record rows are built from these.
#include "core/db/engine/db_statement.h"
#include "core/records/record_support.h"

#include <QString>

#include <optional>

namespace columns
{

qint64 requireInt(const DbStatement& row, int column, const char* name);
std::optional<qint64> optionalInt(const DbStatement& row, int column, const char* name);
qint64 intOr(const DbStatement& row, int column, const char* name, qint64 fallback);
double requireReal(const DbStatement& row, int column, const char* name);
double realOr(const DbStatement& row, int column, const char* name, double fallback);
QString requireText(const DbStatement& row, int column, const char* name);
std::optional<QString> optionalText(const DbStatement& row, int column, const char* name);
QString textOr(const DbStatement& row, int column, const char* name, const QString& fallback = QString());
// "created_at": anything that does not parse gives the current local time.
records::Timestamp timestamp(const DbStatement& row, int column);

} // namespace columns
