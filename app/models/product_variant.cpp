/*
 * Reads a size-and-colour variant of a product and names it for display.
 */
#include "models/product_variant.h"

#include "models/record_support.h"

#include <QStringList>

ProductVariant ProductVariant::fromMap(const QVariantMap& row)
{
    ProductVariant v;
    v.id = records::optionalInt(row, QStringLiteral("id"));
    v.productId = records::requireInt(row, QStringLiteral("product_id"));
    v.size = records::textOr(row, QStringLiteral("size"));
    v.color = records::textOr(row, QStringLiteral("color"));
    v.quantity = records::intOr(row, QStringLiteral("quantity"), 0);
    return v;
}

// Joins the non-empty parts with " - ": size "M" and colour "Red" give "M - Red", and a colour
// alone gives just the colour. Neither gives the fixed "بدون مقاس", so unlike
// SaleItem::variantLabel the result is never empty.
QString ProductVariant::label() const
{
    QStringList parts;
    if (!size.isEmpty())
        parts << size;
    if (!color.isEmpty())
        parts << color;
    if (parts.isEmpty())
        return QStringLiteral("بدون مقاس");
    return parts.join(QStringLiteral(" - "));
}
