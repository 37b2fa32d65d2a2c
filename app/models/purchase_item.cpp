/*
 * Reads one purchase line. product_id, quantity and unit_cost are required; the copied name, size
 * and colour default to empty text, and the variant stays optional.
 */
#include "models/purchase_item.h"

#include "models/record_support.h"

PurchaseItem PurchaseItem::fromMap(const QVariantMap& row)
{
    // The item keeps neither id nor purchase_id, but a value of the wrong kind in either still
    // throws, so such a row is refused as a whole.
    records::checkOptionalInt(row, QStringLiteral("id"));
    records::checkOptionalInt(row, QStringLiteral("purchase_id"));
    PurchaseItem item;
    item.productId = records::requireInt(row, QStringLiteral("product_id"));
    item.variantId = records::optionalInt(row, QStringLiteral("variant_id"));
    item.productName = records::textOr(row, QStringLiteral("product_name"));
    item.size = records::textOr(row, QStringLiteral("size"));
    item.color = records::textOr(row, QStringLiteral("color"));
    item.quantity = records::requireInt(row, QStringLiteral("quantity"));
    item.unitCost = records::requireReal(row, QStringLiteral("unit_cost"));
    return item;
}
