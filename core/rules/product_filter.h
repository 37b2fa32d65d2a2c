#pragma once
// What the till's product grid shows, and where one page of it ends.
#include <QString>

#include <optional>

// A product is shown when its name contains the search text without regard
// to case (any alphabet), or its barcode contains the text exactly as typed;
// and, when a category is chosen, its category is exactly that one. An empty
// search text matches every product; an empty category means all.
struct ProductFilter
{
    QString search;
    QString category;
    bool operator==(const ProductFilter&) const = default;
};

// The last product of a page, in the grid's order: name without regard to
// Latin case, then id. The next page starts after it.
struct ProductPageKey
{
    QString name;
    qint64 id = 0;
};
