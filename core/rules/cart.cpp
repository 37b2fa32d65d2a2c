/*
 * Keeps the till's lines as a list of SaleItem and the selection as an index into it, -1 for none.
 * Each change finds its line through indexOf, a linear search on product and variant id, edits the
 * list, then moves the index so it stays on a line or at -1. Both removal paths share removeLine
 * for that. Totals and product ids are read from the lines as they stand.
 */
#include "core/rules/cart.h"

#include <algorithm>

Cart::AddResult Cart::add(const Product& product, const std::optional<ProductVariant>& variant)
{
    // The check is against the stock passed in; a product without an id is keyed under product id
    // 0.
    const qint64 available = variant ? variant->quantity : product.quantity;
    if (available <= 0)
        return AddResult::OutOfStock;
    const Key key{product.id.value_or(0), variant ? variant->id : std::nullopt};
    const int at = indexOf(key);
    if (at < 0) {
        SaleItem line;
        line.productId = key.productId;
        line.productName = product.name;
        line.quantity = 1;
        line.unitPrice = product.price;
        line.variantId = key.variantId;
        if (variant) {
            line.size = variant->size;
            line.color = variant->color;
        }
        m_lines.append(line);
        m_selected = lineCount() - 1;
        return AddResult::Added;
    }
    // With 3 in stock, a line of 3 pieces gives NotEnoughStock and stays at 3.
    if (m_lines[at].quantity >= available)
        return AddResult::NotEnoughStock;
    SaleItem raised = m_lines[at];
    raised.quantity += 1;
    m_lines[at] = raised;
    m_selected = at;
    return AddResult::Raised;
}

bool Cart::decrement(const Key& key)
{
    const int at = indexOf(key);
    if (at < 0)
        return false;
    // A line of one piece, or fewer, is removed rather than lowered to zero.
    if (m_lines[at].quantity < 2) {
        removeLine(at);
        return true;
    }
    SaleItem lowered = m_lines[at];
    lowered.quantity -= 1;
    m_lines[at] = lowered;
    m_selected = at;
    return true;
}

bool Cart::remove(const Key& key)
{
    const int at = indexOf(key);
    if (at < 0)
        return false;
    removeLine(at);
    return true;
}

void Cart::removeLine(int at)
{
    m_lines.removeAt(at);
    // A line before the selected one moves it up a place; the selected line
    // itself gives its place to the next one, or to the new last line.
    if (m_selected > at)
        --m_selected;
    // With three lines and the last selected, removing it gives index 2, clamped to 1, the new
    // last line; an emptied cart gives -1.
    m_selected = std::min(m_selected, lineCount() - 1);
}

void Cart::clear()
{
    m_lines.clear();
    m_selected = -1;
}

std::optional<Cart::Key> Cart::selectedKey() const
{
    if (m_selected < 0)
        return std::nullopt;
    return keyOf(m_lines.at(m_selected));
}

bool Cart::select(int index)
{
    if (index < -1 || index >= lineCount() || index == m_selected)
        return false;
    m_selected = index;
    return true;
}

bool Cart::moveSelection(int step)
{
    if (isEmpty())
        return false;
    // With none selected, a step of 0 counts as up and picks the last line. Otherwise the step is
    // clamped: with 4 lines, the last selected and step +1, the index stays 3 and select() returns
    // false.
    const int index =
        m_selected < 0 ? (step > 0 ? 0 : lineCount() - 1) : std::clamp(m_selected + step, 0, lineCount() - 1);
    return select(index);
}

int Cart::indexOf(const Key& key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (keyOf(m_lines[i]) == key)
            return i;
    }
    return -1;
}

Cart::Key Cart::keyOf(const SaleItem& line)
{
    return {line.productId, line.variantId};
}

money::Cents Cart::subtotal() const
{
    return SaleItem::totalOf(m_lines);
}

QList<qint64> Cart::productIds() const
{
    QList<qint64> ids;
    for (const SaleItem& line : m_lines) {
        // Two variants of one product give its id once, at the place of the first.
        if (!ids.contains(line.productId))
            ids.append(line.productId);
    }
    return ids;
}
