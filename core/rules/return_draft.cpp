/*
 * Holds one sale's lines beside two lists of the same length, the pieces still returnable and the
 * pieces chosen now, both indexed by line position. The constructor leaves both at zero, so
 * nothing can be raised until setReturnedBefore() fills the returnable counts from earlier returns
 * and records the cents already refunded. raise() and lower() then move each choice between 0 and
 * its returnable count. piecesValue(), refund() and the two build methods read those choices, and
 * the refund is cut to what is left of the sale's total.
 */
#include "core/rules/return_draft.h"

#include <algorithm>
#include <utility>

ReturnDraft::ReturnDraft(Sale sale, QList<SaleItem> lines)
    : m_sale(std::move(sale))
    , m_lines(std::move(lines))
    , m_returnable(m_lines.size(), 0)
    , m_selected(m_lines.size(), 0)
{ }

void ReturnDraft::setReturnedBefore(const QMap<qint64, qint64>& returnedPieces, double refundedBefore)
{
    for (int i = 0; i < m_lines.size(); ++i) {
        // A line without an id cannot match any earlier return, so it counts as nothing returned
        // before.
        const qint64 before = m_lines[i].id ? returnedPieces.value(*m_lines[i].id, 0) : 0;
        // The clamp keeps the count within 0 … sold even when earlier returns exceed it: sold 3
        // and before 1 gives 2, and sold 3 and before 5 gives 0.
        m_returnable[i] = std::clamp(sold(i) - before, qint64(0), sold(i));
        // Selections restart because a returnable count may now be lower than what was chosen.
        m_selected[i] = 0;
    }
    // Kept in cents so that leftToRefund() subtracts whole integers.
    m_refundedBefore = money::toCents(refundedBefore);
    m_loaded = true;
}

qint64 ReturnDraft::sold(int line) const
{
    // A stored line of 0 or fewer pieces (an old file) has nothing to give back.
    return line >= 0 && line < m_lines.size() ? std::max<qint64>(m_lines[line].quantity, 0) : 0;
}

qint64 ReturnDraft::returnable(int line) const
{
    return line >= 0 && line < m_returnable.size() ? m_returnable[line] : 0;
}

qint64 ReturnDraft::selected(int line) const
{
    return line >= 0 && line < m_selected.size() ? m_selected[line] : 0;
}

bool ReturnDraft::canRaise(int line) const
{
    return selected(line) < returnable(line);
}

bool ReturnDraft::canLower(int line) const
{
    return selected(line) > 0;
}

void ReturnDraft::raise(int line)
{
    // canRaise() also guards the index: outside the lines, both counts read 0, 0 < 0 is false, and
    // nothing is written.
    if (canRaise(line))
        ++m_selected[line];
}

void ReturnDraft::lower(int line)
{
    if (canLower(line))
        --m_selected[line];
}

bool ReturnDraft::hasSelection() const
{
    return std::any_of(m_selected.cbegin(), m_selected.cend(), [](qint64 pieces) { return pieces > 0; });
}

money::Cents ReturnDraft::piecesValue() const
{
    money::Cents value = 0;
    for (int i = 0; i < m_lines.size(); ++i)
        value += m_selected[i] * money::toCents(m_lines[i].unitPrice);
    return value;
}

money::Cents ReturnDraft::leftToRefund() const
{
    // For example, a total of 100.00 with 80.00 refunded before leaves 2000 cents, and a refund
    // before of 120.00 leaves 0.
    return std::max<money::Cents>(money::toCents(m_sale.totalAmount) - m_refundedBefore, 0);
}

money::Cents ReturnDraft::refund() const
{
    // For example, pieces worth 2500 cents with 2000 left give 2000, which is when isCapped() is
    // true.
    return std::min(piecesValue(), leftToRefund());
}

ReturnModel ReturnDraft::buildReturn(const QDateTime& now) const
{
    ReturnModel model;
    // A sale without an id is stored with sale id 0.
    model.saleId = m_sale.id.value_or(0);
    model.customerId = m_sale.customerId;
    model.totalAmount = money::fromCents(refund());
    model.createdAt = now;
    return model;
}

QList<ReturnItem> ReturnDraft::buildItems() const
{
    QList<ReturnItem> items;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_selected[i] <= 0)
            continue;
        const SaleItem& line = m_lines[i];
        ReturnItem item;
        // A line without an id is stored with sale item id 0.
        item.saleItemId = line.id.value_or(0);
        item.productId = line.productId;
        item.variantId = line.variantId;
        item.productName = line.productName;
        item.size = line.size;
        item.color = line.color;
        item.quantity = m_selected[i];
        item.unitPrice = line.unitPrice;
        items.append(item);
    }
    return items;
}
