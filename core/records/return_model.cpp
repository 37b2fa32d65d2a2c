/*
 * Turns a return into its column map: an absent id or customer becomes NULL, and created_at comes
 * from isoTimestamp, which throws for an invalid createdAt.
 */
#include "core/records/return_model.h"

#include "core/records/record_support.h"

QVariantMap ReturnModel::toMap() const
{
    return {
        {QStringLiteral("id"), records::nullable(id)},
        {QStringLiteral("sale_id"), qlonglong(saleId)},
        {QStringLiteral("customer_id"), records::nullable(customerId)},
        {QStringLiteral("total_amount"), totalAmount},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("created_at"), records::isoTimestamp(createdAt, createdAtMicros)},
    };
}
