#include "models/sale.h"

#include "models/record_support.h"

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
    };
}

Sale Sale::copyWithSaleId(qint64 saleId) const
{
    Sale copy = *this;
    copy.id = saleId;
    return copy;
}
