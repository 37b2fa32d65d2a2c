#pragma once
// A return being put together for one past sale: for each of its lines the
// pieces sold, those still returnable and those chosen now, and the refund.
// Pieces are refunded at their line's unit price (discount and tax are not
// apportioned), but the refunds of one sale together never pass the sale's
// total: a refund that would is cut to what is left of the total.
#include "core/base/money.h"
#include "core/records/return_item.h"
#include "core/records/return_model.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"

#include <QDateTime>
#include <QList>
#include <QMap>

class ReturnDraft
{
public:
    // `lines` are the sale's stored lines, with their ids. Until
    // setReturnedBefore() nothing is returnable.
    ReturnDraft(Sale sale, QList<SaleItem> lines);

    // What earlier returns took: sale line id -> pieces, and the sum refunded
    // on the sale. Every selection starts again at 0.
    void setReturnedBefore(const QMap<qint64, qint64>& returnedPieces, double refundedBefore);
    bool isLoaded() const { return m_loaded; }

    const Sale& sale() const { return m_sale; }
    const QList<SaleItem>& lines() const { return m_lines; }
    qint64 sold(int line) const;
    // Sold − returned before, within 0 … sold.
    qint64 returnable(int line) const;
    qint64 selected(int line) const;
    bool canRaise(int line) const;
    bool canLower(int line) const;
    void raise(int line);
    void lower(int line);
    // At least one piece chosen (a line priced 0 counts).
    bool hasSelection() const;

    // Chosen pieces × unit prices.
    money::Cents piecesValue() const;
    // What is left of the sale's total to refund: total − refunded before, not below 0.
    money::Cents leftToRefund() const;
    // The refund of this return: piecesValue(), cut to leftToRefund().
    money::Cents refund() const;
    bool isCapped() const { return piecesValue() > refund(); }

    // The return to store (sale, customer, refund(), no notes, `now`) and
    // its lines, one per line with pieces chosen, in the sale's order.
    ReturnModel buildReturn(const QDateTime& now) const;
    QList<ReturnItem> buildItems() const;

private:
    Sale m_sale;
    QList<SaleItem> m_lines;
    QList<qint64> m_returnable;
    QList<qint64> m_selected;
    money::Cents m_refundedBefore = 0;
    bool m_loaded = false;
};
