#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// A row a receipt shows under the total: what was handed over, then the
// change or what is still owed.
struct SalePaymentRow
{
    QString label;
    double amount = 0;
    bool owed = false; // the rest still owed, not change
};

// One invoice. totalAmount is the amount due after discount and tax.
struct Sale
{
    std::optional<qint64> id;
    std::optional<qint64> customerId; // none for a walk-in sale
    double totalAmount = 0;
    double discount = 0;
    double tax = 0;
    QString paymentMethod = defaultPaymentMethod();
    QString notes;
    QString sellerName;
    QDateTime createdAt = QDateTime::currentDateTime();
    int createdAtMicros = 0;
    // What the customer handed over, when the cashier typed it at the
    // checkout; none when the field was left empty (paid in full, or owed in
    // full by the chosen customer) and for sales stored before it was kept.
    std::optional<double> amountPaid;
    // The till the sale was rung up on and its number there, given by the
    // sale's transaction: "A-000123" on the receipt. No number before it is
    // stored.
    QString tillCode = QStringLiteral("A");
    std::optional<qint64> receiptNo;
    // Made once by the till when the sale is first confirmed and sent again
    // with every retry of that confirmation: the database stores one sale per
    // id. Empty for sales stored before ids were kept.
    QString uuid;

    // "نقدي", also what a row without a payment method reads as.
    static QString defaultPaymentMethod();

    QVariantMap toMap() const;
    // Under the total of every receipt, when an amount paid was typed:
    // "المبلغ المدفوع" and that amount, then "الباقي" and the change, or
    // "المتبقي عليه" and the rest when less than the total was paid. Empty
    // otherwise. Worked out in whole cents.
    QList<SalePaymentRow> paymentRows() const;
    // The same sale under the id the sale transaction gave it.
    Sale copyWithSaleId(qint64 saleId) const;
    // "A-000123"; empty while the sale has no number.
    QString receiptLabel() const;
    // The till's code, "-" and the number in six digits at least.
    static QString receiptLabel(const QString& tillCode, qint64 receiptNo);
    // The number the shop reads on every receipt and list: the receipt label,
    // or the id's digits for a sale without a number (a file from before
    // numbers, opened read-only), so that no receipt reads blank. Empty for a
    // sale not stored.
    QString shownNumber() const;
};
