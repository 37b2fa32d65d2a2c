/*
 * Joins the non-empty size and colour with " - " (size "L" alone gives "L"; with colour "red" it
 * gives "L - red") and falls back to a fixed label when both are empty.
 */
#include "core/records/product_variant.h"

#include <QStringList>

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
