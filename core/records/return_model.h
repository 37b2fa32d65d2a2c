#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One return against a sale; built just before it is stored, so it has no id
// and its time is the moment of construction.
struct ReturnModel
{
    std::optional<qint64> id;
    qint64 saleId = 0;
    std::optional<qint64> customerId; // the sale's customer, if any
    double totalAmount = 0; // value of the goods returned
    QString notes;
    QDateTime createdAt = QDateTime::currentDateTime();
    int createdAtMicros = 0;

    QVariantMap toMap() const;
};
