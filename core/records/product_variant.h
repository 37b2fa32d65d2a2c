#pragma once
#include <QString>

#include <optional>

// One size/colour combination of a product with its own stock. A variant
// being built in the product form has no product id yet; the owning
// product's id is used when it is stored.
struct ProductVariant
{
    std::optional<qint64> id;
    std::optional<qint64> productId;
    QString size;
    QString color;
    qint64 quantity = 0;

    // Size and colour joined with " - ", "بدون مقاس" when both are empty.
    QString label() const;
};
