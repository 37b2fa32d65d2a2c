/*
 * Flattens a Customer into a QVariantMap keyed by column names. The id goes through
 * records::nullable, and createdAt goes through records::isoTimestamp together with
 * createdAtMicros.
 */
#include "core/records/customer.h"

#include "core/records/record_support.h"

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
