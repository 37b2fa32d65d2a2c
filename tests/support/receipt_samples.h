#pragma once
// A sale and its lines as the receipt tests lay them out: cash, a discount and
// a tax, a seller, a fixed morning, till A's receipt 7 (an id unlike it, so a
// receipt showing the id is caught).
#include "core/records/sale.h"
#include "core/records/sale_item.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace receipt
{

inline Sale sampleSale(qint64 id)
{
    Sale sale;
    sale.id = id;
    sale.tillCode = QStringLiteral("A");
    sale.receiptNo = 7;
    sale.totalAmount = 1234.5;
    sale.discount = 10;
    sale.tax = 5.5;
    sale.paymentMethod = QStringLiteral("نقدي");
    sale.sellerName = QStringLiteral("سارة");
    sale.createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    return sale;
}

inline SaleItem line(const QString& name, int quantity, double price, const QString& size = {},
                     const QString& color = {})
{
    SaleItem item;
    item.productName = name;
    item.quantity = quantity;
    item.unitPrice = price;
    item.size = size;
    item.color = color;
    return item;
}

} // namespace receipt
