/*
 * Maps the stock list's tabs and a product tile's level to their shown texts, and decides which
 * quantities each tab keeps. The tabs test against the fixed limit, while the tile takes the
 * shop's threshold as an argument.
 */
#include "core/rules/inventory_filter.h"

namespace stock
{

QString tabLabel(Tab tab)
{
    switch (tab) {
    case Tab::All:
        return QStringLiteral("الكل");
    case Tab::Low:
        return QStringLiteral("منخفض");
    case Tab::SoldOut:
        return QStringLiteral("نفد");
    }
    return {};
}

bool passesTab(qint64 quantity, Tab tab)
{
    switch (tab) {
    case Tab::All:
        return true;
    case Tab::Low:
        // The Low tab includes sold-out and negative stock: 0 and −3 pass, 6 does not.
        return quantity <= kFixedLowLimit;
    case Tab::SoldOut:
        return quantity <= 0;
    }
    return true;
}

Level tileLevel(qint64 quantity, qint64 threshold)
{
    if (quantity <= 0)
        return Level::SoldOut;
    if (quantity <= threshold)
        return Level::Low;
    return Level::Available;
}

QString levelText(Level level)
{
    switch (level) {
    case Level::SoldOut:
        return QStringLiteral("نفد المخزون");
    case Level::Low:
        return QStringLiteral("مخزون منخفض");
    case Level::Available:
        return QStringLiteral("متوفر");
    }
    return {};
}

} // namespace stock
