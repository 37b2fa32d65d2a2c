/*
 * Converts a purchase between its row map and the record. total_amount is required, and notes
 * default to empty text. The supplier is optional and is written back as NULL when unset.
 * created_at falls back to the current time when it is missing or does not parse.
 */
#include "models/purchase.h"

#include "models/record_support.h"

Purchase Purchase::fromMap(const QVariantMap& row)
{
    Purchase p;
    p.id = records::optionalInt(row, QStringLiteral("id"));
    p.supplierId = records::optionalInt(row, QStringLiteral("supplier_id"));
    p.totalAmount = records::requireReal(row, QStringLiteral("total_amount"));
    p.notes = records::textOr(row, QStringLiteral("notes"));
    const auto stamp = records::parseTimestamp(row.value(QStringLiteral("created_at")));
    p.createdAt = stamp.at;
    p.createdAtMicros = stamp.micros;
    return p;
}

QVariantMap Purchase::toMap() const
{
    return {
        {QStringLiteral("id"), records::nullable(id)},
        {QStringLiteral("supplier_id"), records::nullable(supplierId)},
        {QStringLiteral("total_amount"), totalAmount},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("created_at"), records::isoTimestamp(createdAt, createdAtMicros)},
    };
}
