#pragma once
// Shared reading and writing of row maps for the domain records: the kind
// checks of every column, the defaults for missing or NULL values, and the
// ISO-8601 text of the created_at stamps.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// A row value of the wrong kind for the field it is read into (text in a
// quantity, NULL in a required name or price, ...).
class RecordTypeError : public std::runtime_error
{
public:
    explicit RecordTypeError(const std::string& message);
};

// A date-time that cannot be stored (an invalid QDateTime).
class InvalidTimestampError : public std::invalid_argument
{
public:
    explicit InvalidTimestampError(const std::string& message);
};

namespace records
{

// True for the integer kinds a row map may hold (SQLite INTEGER values).
bool isIntegerKind(const QVariant& value);

// Integer fields accept only integer values; reading a real or a text fails.
qint64 requireInt(const QVariantMap& row, const QString& key);
std::optional<qint64> optionalInt(const QVariantMap& row, const QString& key);
qint64 intOr(const QVariantMap& row, const QString& key, qint64 fallback);
// Checks that a column the record does not keep is an integer or NULL.
void checkOptionalInt(const QVariantMap& row, const QString& key);

// Real fields accept integers and reals and give a double.
double requireReal(const QVariantMap& row, const QString& key);
double realOr(const QVariantMap& row, const QString& key, double fallback);

QString requireText(const QVariantMap& row, const QString& key);
QString textOr(const QVariantMap& row, const QString& key, const QString& fallback = QString());
std::optional<QString> optionalText(const QVariantMap& row, const QString& key);

// NULL for an absent value, the value otherwise.
QVariant nullable(const std::optional<qint64>& value);
QVariant nullable(const std::optional<QString>& value);

// ISO-8601 local time without zone: 2025-03-07T14:05:09.123, followed by three
// more digits when the sub-millisecond microseconds (0-999) are not zero:
// 2025-03-07T14:05:09.123456. Texts of this shape sort in time order. An
// invalid date-time throws InvalidTimestampError.
// The instant of `at` plus `micros` (0 … 999) in microseconds since
// 1970-01-01 UTC: the order of stamps whatever the wall clock did.
qint64 instantMicros(const QDateTime& at, int micros = 0);
QString isoTimestamp(const QDateTime& at, int micros = 0);

// A parsed stamp: the local date-time (milliseconds) and the microseconds
// below the millisecond that QDateTime cannot hold.
struct Timestamp
{
    QDateTime at;
    int micros = 0;
};

// Reads an ISO-8601 text (date only, date and time, optional fraction of up
// to microseconds, optional Z or offset which is turned into local time).
// Returns nothing for anything that does not parse.
std::optional<Timestamp> tryParseTimestamp(const QString& text);

// Reads "created_at": a missing key, NULL, the empty text or a text that does
// not parse gives the current local time.
Timestamp parseTimestamp(const QVariant& value);

} // namespace records
