/*
 * Converts an invoice between its row map and the record, and derives the paid and change lines
 * shown for it. fromMap gives a missing discount or tax 0 and a missing payment method the
 * default. toMap writes created_at twice: as local ISO text and as created_utc_us. It writes
 * amount_paid as NULL when the sale records none.
 */
#include "models/sale.h"

#include "models/record_support.h"
#include "utils/money.h"

QString Sale::defaultPaymentMethod()
{
    return QStringLiteral("نقدي");
}

Sale Sale::fromMap(const QVariantMap& row)
{
    Sale s;
    s.id = records::optionalInt(row, QStringLiteral("id"));
    s.customerId = records::optionalInt(row, QStringLiteral("customer_id"));
    s.totalAmount = records::requireReal(row, QStringLiteral("total_amount"));
    s.discount = records::realOr(row, QStringLiteral("discount"), 0);
    s.tax = records::realOr(row, QStringLiteral("tax"), 0);
    s.paymentMethod = records::textOr(row, QStringLiteral("payment_method"), defaultPaymentMethod());
    s.notes = records::textOr(row, QStringLiteral("notes"));
    s.sellerName = records::textOr(row, QStringLiteral("seller_name"));
    const auto stamp = records::parseTimestamp(row.value(QStringLiteral("created_at")));
    s.createdAt = stamp.at;
    s.createdAtMicros = stamp.micros;
    // amount_paid is read only when it is present and not NULL, so a row without it leaves
    // amountPaid empty and paymentRows gives no lines.
    if (!row.value(QStringLiteral("amount_paid")).isNull())
        s.amountPaid = records::realOr(row, QStringLiteral("amount_paid"), 0);
    return s;
}

QVariantMap Sale::toMap() const
{
    return {
        {QStringLiteral("id"), records::nullable(id)},
        {QStringLiteral("customer_id"), records::nullable(customerId)},
        {QStringLiteral("total_amount"), totalAmount},
        {QStringLiteral("discount"), discount},
        {QStringLiteral("tax"), tax},
        {QStringLiteral("payment_method"), paymentMethod},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("seller_name"), sellerName},
        {QStringLiteral("created_at"), records::isoTimestamp(createdAt, createdAtMicros)},
        {QStringLiteral("created_utc_us"), records::instantMicros(createdAt, createdAtMicros)},
        {QStringLiteral("amount_paid"), amountPaid ? QVariant(*amountPaid) : QVariant()},
    };
}

QList<SalePaymentRow> Sale::paymentRows() const
{
    // Without an amount paid there is nothing to show.
    if (!amountPaid)
        return {};
    // The difference is taken on money::Cents rather than on doubles, then turned back with
    // fromCents. Paid 100 on a total of 85.5 gives "الباقي" 14.5, and an exact payment gives
    // "الباقي" 0. Paid 50 on 80 makes the change negative, so the second line is "المتبقي عليه"
    // 30, flagged true.
    const money::Cents paid = money::toCents(*amountPaid);
    const money::Cents change = paid - money::toCents(totalAmount);
    QList<SalePaymentRow> rows{{QStringLiteral("المبلغ المدفوع"), money::fromCents(paid), false}};
    if (change >= 0)
        rows.append({QStringLiteral("الباقي"), money::fromCents(change), false});
    else
        rows.append({QStringLiteral("المتبقي عليه"), money::fromCents(-change), true});
    return rows;
}

Sale Sale::copyWithSaleId(qint64 saleId) const
{
    // Everything but the id, the created stamp included, is copied unchanged.
    Sale copy = *this;
    copy.id = saleId;
    return copy;
}
