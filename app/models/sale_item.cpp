/*
 * Reads one invoice or cart line from its row map. product_id, quantity and unit_price are
 * required; name, size and colour default to empty text, and the variant stays optional. Unlike
 * ProductVariant::label, variantLabel has no placeholder, so a line without size or colour shows
 * no variant text.
 */
#include "models/sale_item.h"

#include "models/record_support.h"

#include <QStringList>

SaleItem SaleItem::fromMap(const QVariantMap& row)
{
    SaleItem item;
    item.id = records::optionalInt(row, QStringLiteral("id"));
    // The item does not keep sale_id, yet a value of the wrong kind there still throws.
    records::checkOptionalInt(row, QStringLiteral("sale_id"));
    item.productId = records::requireInt(row, QStringLiteral("product_id"));
    item.productName = records::textOr(row, QStringLiteral("product_name"));
    item.quantity = records::requireInt(row, QStringLiteral("quantity"));
    item.unitPrice = records::requireReal(row, QStringLiteral("unit_price"));
    item.variantId = records::optionalInt(row, QStringLiteral("variant_id"));
    item.size = records::textOr(row, QStringLiteral("size"));
    item.color = records::textOr(row, QStringLiteral("color"));
    return item;
}

QString SaleItem::variantLabel() const
{
    QStringList parts;
    if (!size.isEmpty())
        parts << size;
    if (!color.isEmpty())
        parts << color;
    return parts.join(QStringLiteral(" - "));
}
