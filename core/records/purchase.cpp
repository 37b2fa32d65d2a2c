/*
 * Flattens a Purchase into a QVariantMap keyed by column names. The id and supplierId, both
 * possibly absent, pass through records::nullable, and the creation time through
 * records::isoTimestamp with its microseconds.
 */
#include "core/records/purchase.h"

#include "core/records/record_support.h"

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
