#pragma once
#include "core/base/money.h"

#include <QList>
#include <QString>

#include <optional>

// One line of an invoice, also a cart line before the sale is stored. Name,
// price, size and colour are copies taken at the time of sale.
struct SaleItem
{
    std::optional<qint64> id;
    qint64 productId = 0;
    QString productName;
    qint64 quantity = 0;
    double unitPrice = 0;
    std::optional<qint64> variantId; // none for a product without variants
    QString size;
    QString color;

    // Size and colour joined with " - "; empty when both are empty.
    QString variantLabel() const;
    // Unit price × pieces in whole cents: the price rounded to the cent once,
    // then multiplied, so the product is exact. The one line total of every
    // screen, receipt and document.
    money::Cents total() const;
    // The sum of the lines' totals.
    static money::Cents totalOf(const QList<SaleItem>& lines);
};
