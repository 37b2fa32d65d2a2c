#pragma once
#include <QString>
#include <QVariantMap>

#include <optional>

// One line of an invoice, also a cart line before the sale is stored. Name,
// price, size and colour are copies taken at the time of sale.
struct SaleItem
{
    std::optional<qint64> id;
    qint64 productId = 0;
    QString productName;
    qint64 quantity = 0;
    double unitPrice = 0;
    std::optional<qint64> variantId; // none for a product without variants
    QString size;
    QString color;

    static SaleItem fromMap(const QVariantMap& row);
    // Size and colour joined with " - "; empty when both are empty.
    QString variantLabel() const;
};
