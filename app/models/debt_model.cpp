/*
 * Reads a debt row into a DebtModel. Unlike the other records' real columns, amount and remaining
 * pass through money::round as they are read, and a missing or unparsed created_at becomes the
 * current time.
 */
#include "models/debt_model.h"

#include "models/record_support.h"
#include "utils/money.h"

DebtModel DebtModel::fromMap(const QVariantMap& row)
{
    DebtModel d;
    d.id = records::optionalInt(row, QStringLiteral("id"));
    d.customerId = records::requireInt(row, QStringLiteral("customer_id"));
    d.saleId = records::optionalInt(row, QStringLiteral("sale_id"));
    d.amount = money::round(records::requireReal(row, QStringLiteral("amount")));
    d.remaining = money::round(records::requireReal(row, QStringLiteral("remaining")));
    const auto stamp = records::parseTimestamp(row.value(QStringLiteral("created_at")));
    d.createdAt = stamp.at;
    d.createdAtMicros = stamp.micros;
    return d;
}
