/*
 * A supplier delivery record: optional id and supplier, the delivery's total, notes, and a
 * creation time defaulting to now.
 */
#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One delivery from a supplier.
struct Purchase
{
    std::optional<qint64> id;
    std::optional<qint64> supplierId;
    double totalAmount = 0;
    QString notes;
    QDateTime createdAt = QDateTime::currentDateTime();
    int createdAtMicros = 0;

    QVariantMap toMap() const;
};
