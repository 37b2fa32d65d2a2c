#pragma once
// A record's column read straight from the current row of a statement, with
// the rules of the records' fromMap (models/record_support.h): the same
// storage classes are accepted, NULL gives the same default, and a value of
// the wrong kind throws the same RecordTypeError naming the same column.
// Positional readers of record rows are built from these.
#include "models/record_support.h"
#include "services/sqlite/sqlite_statement.h"

#include <QString>

#include <optional>

namespace columns
{

qint64 requireInt(const SqliteStatement& row, int column, const char* name);
std::optional<qint64> optionalInt(const SqliteStatement& row, int column, const char* name);
qint64 intOr(const SqliteStatement& row, int column, const char* name, qint64 fallback);
void checkOptionalInt(const SqliteStatement& row, int column, const char* name);
double requireReal(const SqliteStatement& row, int column, const char* name);
double realOr(const SqliteStatement& row, int column, const char* name, double fallback);
QString requireText(const SqliteStatement& row, int column, const char* name);
std::optional<QString> optionalText(const SqliteStatement& row, int column, const char* name);
QString textOr(const SqliteStatement& row, int column, const char* name, const QString& fallback = QString());
// "created_at": anything that does not parse gives the current local time.
records::Timestamp timestamp(const SqliteStatement& row, int column);

} // namespace columns
