#pragma once
#include <QString>

#include <optional>

// One size/colour row as the product form saves it over a stored product.
// Its stock is given as the change the user made since the form read it, so
// that a sale, return or delivery stored meanwhile is kept: the variant's
// quantity becomes its quantity at the save plus `change`.
struct VariantChange
{
    std::optional<qint64> id; // the stored variant it changes; none for a new one
    QString size;
    QString color;
    qint64 change = 0; // pieces added (negative: taken away); a new variant's whole stock
    // The row was removed in the form: the variant is deleted with the pieces
    // it holds at the save. Only an id is read then.
    bool removed = false;
};
