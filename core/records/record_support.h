#pragma once
// What the domain records share for the database: the NULL of an absent
// value in a row map they are written from, and the ISO-8601 text of the
// created_at stamps, written and read. Rows are read into records by column
// position (services/data/*_rows.h).
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

// A date-time that cannot be stored (an invalid QDateTime).
class InvalidTimestampError : public std::invalid_argument
{
public:
    explicit InvalidTimestampError(const std::string& message);
};

namespace records
{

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

// Reads "created_at": NULL, anything but a text, the empty text or a text
// that does not parse gives the current local time.
Timestamp parseTimestamp(const QVariant& value);

} // namespace records
