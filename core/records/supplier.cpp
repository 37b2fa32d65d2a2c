/*
 * Turns a supplier into its column map: an absent id becomes NULL, and created_at comes from
 * isoTimestamp, which throws for an invalid createdAt.
 */
#include "core/records/supplier.h"

#include "core/records/record_support.h"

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
