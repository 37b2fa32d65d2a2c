#pragma once
#include <QDateTime>

#include <optional>

// An amount owed by a customer for one sale: amount is what was first owed,
// remaining what is still open (the debt is open while it is above 0). Both
// are read rounded to the cent, so a leftover below half a cent that an older
// file may hold reads as 0.
struct DebtModel
{
    std::optional<qint64> id;
    qint64 customerId = 0;
    std::optional<qint64> saleId;
    double amount = 0;
    double remaining = 0;
    QDateTime createdAt = QDateTime::currentDateTime();
    int createdAtMicros = 0;
};
