/*
 * Converts between the values of domain records and what database rows hold. An optional id or
 * text becomes NULL when absent. A QDateTime plus its sub-millisecond microseconds becomes either
 * a fixed-width local ISO text or a count of microseconds since the epoch. Reading tries the exact
 * shape isoTimestamp writes, by character position, and only then a general ISO-8601 pattern that
 * also takes zones. parseTimestamp wraps that for a QVariant column and swaps in the current time
 * for anything unreadable.
 */
#include "core/records/record_support.h"

#include <QRegularExpression>
#include <QTimeZone>

InvalidTimestampError::InvalidTimestampError(const std::string& message)
    : std::invalid_argument(message)
{ }

namespace records
{

QVariant nullable(const std::optional<qint64>& value)
{
    // qint64 is converted to qlonglong for the QVariant; an empty optional gives a null QVariant,
    // the NULL of the row map.
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

QVariant nullable(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

qint64 instantMicros(const QDateTime& at, int micros)
{
    if (!at.isValid())
        throw InvalidTimestampError("invalid date-time: it cannot be stored");
    // Microseconds outside 1..999 add nothing, so a stray value cannot push the stamp into another
    // millisecond; for example an instant 1,000 ms after the epoch with micros 456 gives
    // 1,000,456.
    return at.toMSecsSinceEpoch() * 1000 + (micros > 0 && micros < 1000 ? micros : 0);
}

QString isoTimestamp(const QDateTime& at, int micros)
{
    if (!at.isValid())
        throw InvalidTimestampError("invalid date-time: it cannot be stored");
    // Converted to local time first, so a UTC or offset date-time is written as the local clock
    // shows it, and no zone is written.
    const QDateTime local = at.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'))
                       .arg(t.hour(), 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.second(), 2, 10, QLatin1Char('0'))
                       .arg(t.msec(), 3, 10, QLatin1Char('0'));
    // Only 1..999 appends the three digits, making the text 26 characters instead of 23;
    // 14:05:09.123 with micros 7 ends in 09.123007.
    if (micros > 0 && micros < 1000)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

namespace
{

// The stamps this program writes have one fixed shape,
// YYYY-MM-DDTHH:MM:SS.mmm with three optional microsecond digits; reading
// them by position keeps long lists fast. Anything else takes the general path.
std::optional<Timestamp> parseWrittenStamp(const QString& text)
{
    const qsizetype length = text.size();
    // Only the two lengths isoTimestamp produces are read here: 23 characters without
    // microseconds, 26 with them.
    if (length != 23 && length != 26)
        return std::nullopt;
    // The seventeen digit positions of the 23-character shape; the separators at 4, 7, 10, 13, 16
    // and 19 are checked next. The extra unicode test rejects digits of other scripts that isDigit
    // accepts.
    static constexpr int kDigitAt[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
    for (int i : kDigitAt) {
        if (!text[i].isDigit() || text[i].unicode() > '9')
            return std::nullopt;
    }
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || text[10] != QLatin1Char('T')
        || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':') || text[19] != QLatin1Char('.'))
        return std::nullopt;
    auto number = [&text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const ushort c = text[i].unicode();
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    // The trailing microsecond digits are not in kDigitAt, so number() checks them itself and
    // gives -1 for a non-digit, which rejects the text.
    const int micros = length == 26 ? number(23, 3) : 0;
    if (micros < 0)
        return std::nullopt;
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The stamp has no zone, so it is read as local time, matching what isoTimestamp wrote.
    QDateTime at(date, time, Qt::LocalTime);
    if (!at.isValid())
        return std::nullopt;
    return Timestamp{at, micros};
}

} // namespace

std::optional<Timestamp> tryParseTimestamp(const QString& text)
{
    if (auto stamp = parseWrittenStamp(text))
        return stamp;
    // Accepts a signed year of four to six digits, optional dashes and colons, T, t or a space
    // before the time, optional minutes and seconds, a fraction after a dot or comma, and Z or
    // ±hh[:mm] with an optional space before it.
    static const QRegularExpression pattern(QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                                                           R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                                                           R"(\s?([zZ]|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Missing time parts count as zero, so a date alone such as 2025-03-07 gives local midnight.
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Up to six digits of fraction count; anything finer is dropped.
    const QString fraction = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    // ".5" pads to 500000 and ".1234567" cuts to 123456, which gives 123 ms here and 456 µs in the
    // returned micros.
    const int totalMicros = fraction.toInt();
    // QTime holds only milliseconds, so the thousands go here and the remainder is returned as
    // micros at the end.
    const QTime time(hour, minute, second, totalMicros / 1000);
    if (!time.isValid())
        return std::nullopt;

    QDateTime at;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        at = QDateTime(date, time, Qt::LocalTime);
    } else {
        int offsetSeconds = 0;
        if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
            const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
            // The colon is stripped first, so "+02:30" and "+0230" both give 2×3600 + 30×60 = 9000
            // seconds; "-05" has no minutes and gives -18000.
            offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
            if (zone.startsWith(QLatin1Char('-')))
                offsetSeconds = -offsetSeconds;
        }
        // Built in the given offset, then converted, so a zoned text ends up in local time like
        // one without a zone.
        at = QDateTime(date, time, QTimeZone(offsetSeconds)).toLocalTime();
    }
    if (!at.isValid())
        return std::nullopt;
    return Timestamp{at, totalMicros % 1000};
}

Timestamp parseTimestamp(const QVariant& value)
{
    // Only a non-null string is parsed; any other type falls straight through to the current local
    // time with zero microseconds.
    if (!value.isNull() && value.typeId() == QMetaType::QString) {
        if (auto parsed = tryParseTimestamp(value.toString()))
            return *parsed;
    }
    return Timestamp{QDateTime::currentDateTime(), 0};
}

} // namespace records
