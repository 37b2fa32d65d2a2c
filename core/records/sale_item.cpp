/*
 * Gives a sale line its size and colour label and its money in whole cents; totalOf adds the line
 * totals and gives 0 for no lines.
 */
#include "core/records/sale_item.h"

#include <QStringList>

QString SaleItem::variantLabel() const
{
    QStringList parts;
    if (!size.isEmpty())
        parts << size;
    if (!color.isEmpty())
        parts << color;
    return parts.join(QStringLiteral(" - "));
}

money::Cents SaleItem::total() const
{
    // For example 19.99 × 3 is 1999 × 3 = 5997 cents.
    return money::toCents(unitPrice) * quantity;
}

money::Cents SaleItem::totalOf(const QList<SaleItem>& lines)
{
    money::Cents sum = 0;
    for (const SaleItem& line : lines)
        sum += line.total();
    return sum;
}
