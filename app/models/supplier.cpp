/*
 * Converts a supplier between its row map and the record. Only the name is required; phone,
 * address and notes default to empty text. created_at falls back to the current time when it is
 * missing or does not parse. toMap writes an unset id as NULL and the stamp with the same
 * sub-millisecond digits it read.
 */
#include "models/supplier.h"

#include "models/record_support.h"

Supplier Supplier::fromMap(const QVariantMap& row)
{
    Supplier s;
    s.id = records::optionalInt(row, QStringLiteral("id"));
    s.name = records::requireText(row, QStringLiteral("name"));
    s.phone = records::textOr(row, QStringLiteral("phone"));
    s.address = records::textOr(row, QStringLiteral("address"));
    s.notes = records::textOr(row, QStringLiteral("notes"));
    const auto stamp = records::parseTimestamp(row.value(QStringLiteral("created_at")));
    s.createdAt = stamp.at;
    s.createdAtMicros = stamp.micros;
    return s;
}

QVariantMap Supplier::toMap() const
{
    return {
        {QStringLiteral("id"), records::nullable(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("address"), address},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("created_at"), records::isoTimestamp(createdAt, createdAtMicros)},
    };
}
