#pragma once
// The lines of the sale being rung up at the till. A line is one product, or
// one size/colour variant of it, with the number of pieces and the price the
// product had when the line was made. The cart never holds two lines for the
// same product and variant, never more pieces than the stock it was given,
// and never a line of fewer than one piece. Lines keep the order in which
// they were first added; a change builds a new line in the same place.
//
// One line at a time is selected: the one the till's line keys act on. The
// line an add makes or raises, or a minus lowers, becomes the selected one.
// When the selected line goes, the line that takes its place is selected
// (the new last line when it was the last); when another line goes, the
// selected line stays selected.
#include "core/base/money.h"
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "core/records/sale_item.h"

#include <QList>

#include <optional>

class Cart
{
public:
    // What one add did.
    enum class AddResult
    {
        Added, // a new line of one piece
        Raised, // an existing line got one piece more
        OutOfStock, // the stock given is 0 or less; nothing changed
        NotEnoughStock, // the line already holds all the stock; nothing changed
    };

    // Which line: the product and its variant (none for a product without
    // variants; none equals none).
    struct Key
    {
        qint64 productId = 0;
        std::optional<qint64> variantId;
        bool operator==(const Key&) const = default;
    };

    // One piece of `product`, of `variant` when given. The stock on hand is
    // the variant's quantity when a variant is given, else the product's.
    // The new line copies the product's id, name and price and the variant's
    // id, size and colour.
    AddResult add(const Product& product, const std::optional<ProductVariant>& variant = std::nullopt);
    // One piece less; a line of one piece is removed. False when no such line.
    bool decrement(const Key& key);
    // Removes the line; false when there is none.
    bool remove(const Key& key);
    // No lines, none selected.
    void clear();

    // The selected line's position, or -1 for none (an empty cart).
    int selected() const { return m_selected; }
    std::optional<Key> selectedKey() const;
    // Selects the line at `index` (-1: none). False, and nothing changes,
    // when it is selected already or there is no such line.
    bool select(int index);
    // Selects the line `step` places down (up when negative), staying within
    // the cart; with none selected, down starts at the first line and up at
    // the last. False when the selection stays as it was.
    bool moveSelection(int step);

    const QList<SaleItem>& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // Lines, not pieces.
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    // Position of the line, or -1.
    int indexOf(const Key& key) const;
    static Key keyOf(const SaleItem& line);

    // The sum of the line totals (SaleItem::total).
    money::Cents subtotal() const;
    // Product ids of the lines, each once, in cart order.
    QList<qint64> productIds() const;

private:
    void removeLine(int at);

    QList<SaleItem> m_lines;
    int m_selected = -1;
};
