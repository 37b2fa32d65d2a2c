#pragma once
#include <QString>

#include <optional>

// One line of a delivery; unitCost is the cost per piece of this delivery.
struct PurchaseItem
{
    qint64 productId = 0;
    std::optional<qint64> variantId;
    QString productName;
    QString size;
    QString color;
    qint64 quantity = 0;
    double unitCost = 0;
};
