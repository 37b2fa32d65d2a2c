#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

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

    // "نقدي", also what a row without a payment method reads as.
    static QString defaultPaymentMethod();

    static Sale fromMap(const QVariantMap& row);
    QVariantMap toMap() const;
    // The same sale under the id the sale transaction gave it.
    Sale copyWithSaleId(qint64 saleId) const;
};
