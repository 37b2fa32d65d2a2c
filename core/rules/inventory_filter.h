#pragma once
// Which products the stock list shows, and the stock levels it marks.
//
// Two rules are in force. The list's tabs and the header's counts use the
// fixed limit of 5 pieces; the tile of one product uses the shop's own
// low-stock threshold (the setting "low_stock_threshold", 5 by default).
#include "core/records/product.h"

#include <QString>

#include <QtGlobal>

namespace stock
{

// Products at or below this many pieces are listed under "منخفض" and, from
// 1 piece up, counted in the header's low pill.
inline constexpr qint64 kFixedLowLimit = 5;

enum class Tab
{
    All, // "الكل"
    Low, // "منخفض": quantity ≤ 5, sold-out products included
    SoldOut, // "نفد": quantity ≤ 0
};

// The tab's label as shown.
QString tabLabel(Tab tab);
// Whether a product with `quantity` pieces is listed under `tab`.
bool passesTab(qint64 quantity, Tab tab);

enum class Level
{
    SoldOut, // quantity ≤ 0
    Low, // 1 ≤ quantity ≤ threshold
    Available,
};

// The level a product's tile shows, with `threshold` the shop's low-stock
// setting.
Level tileLevel(qint64 quantity, qint64 threshold);
// The tile's pill text: "نفد المخزون", "مخزون منخفض" or "متوفر".
QString levelText(Level level);

// The header's pills, over the whole catalogue: low counts the products with
// 1 … 5 pieces, soldOut those with 0 or fewer.
struct Counts
{
    qint64 low = 0;
    qint64 soldOut = 0;
    bool operator==(const Counts&) const = default;
};

} // namespace stock

// A product is listed when its name or its category, lower-cased, contains
// the search text lower-cased (any alphabet; the text is not trimmed), or its
// barcode as stored (not lower-cased) contains the lower-cased text: "AB"
// does not find the barcode "AB12", "12" does; and it passes the tab. An empty
// text matches every product. The list runs by name without regard to case,
// then id (ProductPageKey marks where a page ended).
struct InventoryFilter
{
    QString search;
    stock::Tab tab = stock::Tab::All;
    bool operator==(const InventoryFilter&) const = default;
};

// One product of the stock list with the number of its size/colour rows.
struct InventoryRow
{
    Product product;
    qint64 variantCount = 0;
};
