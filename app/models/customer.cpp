/*
 * Converts a customer between the data layer's row map and the record. fromMap reads each column
 * through the records helpers, which throw RecordTypeError on a value of the wrong kind. toMap
 * writes the fields back under the same keys, with an unset id as NULL and created_at as ISO text.
 */
#include "models/customer.h"

#include "models/record_support.h"

Customer Customer::fromMap(const QVariantMap& row)
{
    Customer c;
    c.id = records::optionalInt(row, QStringLiteral("id"));
    c.name = records::requireText(row, QStringLiteral("name"));
    c.phone = records::textOr(row, QStringLiteral("phone"));
    c.email = records::textOr(row, QStringLiteral("email"));
    c.address = records::textOr(row, QStringLiteral("address"));
    c.notes = records::textOr(row, QStringLiteral("notes"));
    // The microseconds are kept beside the QDateTime, which holds only milliseconds, so toMap
    // writes back the same digits it read.
    const auto stamp = records::parseTimestamp(row.value(QStringLiteral("created_at")));
    c.createdAt = stamp.at;
    c.createdAtMicros = stamp.micros;
    return c;
}

QVariantMap Customer::toMap() const
{
    return {
        {QStringLiteral("id"), records::nullable(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("email"), email},
        {QStringLiteral("address"), address},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("created_at"), records::isoTimestamp(createdAt, createdAtMicros)},
    };
}
