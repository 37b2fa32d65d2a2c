#pragma once
#include <QString>

#include <optional>

// One returned line: a copy of the sale line it returns, with the number of
// pieces given back.
struct ReturnItem
{
    qint64 saleItemId = 0;
    qint64 productId = 0;
    std::optional<qint64> variantId;
    QString productName;
    QString size;
    QString color;
    qint64 quantity = 0;
    double unitPrice = 0;
};
