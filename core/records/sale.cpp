/*
 * Builds what a sale is stored and printed from: its column map, the paid and change rows under a
 * receipt's total, and the number shown for it. The map writes the creation time twice, as local
 * ISO text and as microseconds since the epoch, and either writer throws InvalidTimestampError for
 * an invalid createdAt.
 */
#include "core/records/sale.h"

#include "core/base/money.h"
#include "core/records/record_support.h"

QString Sale::defaultPaymentMethod()
{
    return QStringLiteral("نقدي");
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
        {QStringLiteral("till_code"), tillCode},
        {QStringLiteral("receipt_no"), records::nullable(receiptNo)},
        {QStringLiteral("sale_uuid"), uuid.isEmpty() ? QVariant() : QVariant(uuid)},
    };
}

QList<SalePaymentRow> Sale::paymentRows() const
{
    if (!amountPaid)
        return {};
    const money::Cents paid = money::toCents(*amountPaid);
    // 100.00 handed over against a total of 85.50 gives 14.50 change; 50.00 against 85.50 gives
    // -35.50, shown as 35.50 still owed with owed set.
    const money::Cents change = paid - money::toCents(totalAmount);
    QList<SalePaymentRow> rows{{QStringLiteral("المبلغ المدفوع"), money::fromCents(paid), false}};
    if (change >= 0)
        rows.append({QStringLiteral("الباقي"), money::fromCents(change), false});
    else
        rows.append({QStringLiteral("المتبقي عليه"), money::fromCents(-change), true});
    return rows;
}

QString Sale::receiptLabel() const
{
    return receiptNo ? receiptLabel(tillCode, *receiptNo) : QString();
}

QString Sale::receiptLabel(const QString& tillCode, qint64 receiptNo)
{
    // Pads to six digits and grows past them: till A with 123 gives A-000123, with 1234567 gives
    // A-1234567.
    return tillCode + QLatin1Char('-') + QStringLiteral("%1").arg(receiptNo, 6, 10, QLatin1Char('0'));
}

QString Sale::shownNumber() const
{
    if (receiptNo)
        return receiptLabel();
    return id ? QString::number(*id) : QString();
}

Sale Sale::copyWithSaleId(qint64 saleId) const
{
    // Every other field, receipt number and uuid included, stays as it was.
    Sale copy = *this;
    copy.id = saleId;
    return copy;
}
