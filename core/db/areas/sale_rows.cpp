/*
 * Turns the current row of a sales, sale_items or debts SELECT into its record. Each column is
 * read at its position in the matching column list, through the column rules, so a NULL or wrongly
 * typed value becomes that field's default. A sale's or debt's stamp is read once and split into
 * its wall time and its microseconds.
 */
#include "core/db/areas/sale_rows.h"

#include "core/base/money.h"
#include "core/db/engine/column_rules.h"

namespace rows
{

// Each reader takes the columns in the order of its column list.

Sale readSale(const DbStatement& row)
{
    // Every field is given, so the record's defaults (the current time among
    // them, which costs a clock and zone lookup per row) are never made.
    const records::Timestamp stamp = columns::timestamp(row, 8);
    // amount_paid is tested for NULL first, so a sale with no typed amount stays empty instead of
    // taking the rules' default of 0, and stays distinct from a sale paid with 0.
    return Sale{
        .id = columns::optionalInt(row, 0, "id"),
        .customerId = columns::optionalInt(row, 1, "customer_id"),
        .totalAmount = columns::requireReal(row, 2, "total_amount"),
        .discount = columns::realOr(row, 3, "discount", 0),
        .tax = columns::realOr(row, 4, "tax", 0),
        .paymentMethod = columns::textOr(row, 5, "payment_method", Sale::defaultPaymentMethod()),
        .notes = columns::textOr(row, 6, "notes"),
        .sellerName = columns::textOr(row, 7, "seller_name"),
        .createdAt = stamp.at,
        .createdAtMicros = stamp.micros,
        .amountPaid =
            row.columnIsNull(9) ? std::nullopt : std::optional<double>(columns::realOr(row, 9, "amount_paid", 0)),
        .tillCode = columns::textOr(row, 10, "till_code", QStringLiteral("A")),
        .receiptNo = columns::optionalInt(row, 11, "receipt_no"),
        .uuid = columns::textOr(row, 12, "sale_uuid"),
    };
}

SaleItem readSaleItem(const DbStatement& row)
{
    // Column 1 (sale_id) is never read, so the item's sale id stays at SaleItem's own default.
    SaleItem item;
    item.id = columns::optionalInt(row, 0, "id");
    item.productId = columns::requireInt(row, 2, "product_id");
    item.productName = columns::textOr(row, 3, "product_name");
    item.quantity = columns::requireInt(row, 4, "quantity");
    item.unitPrice = columns::requireReal(row, 5, "unit_price");
    item.variantId = columns::optionalInt(row, 6, "variant_id");
    item.size = columns::textOr(row, 7, "size");
    item.color = columns::textOr(row, 8, "color");
    return item;
}

// A debt's stamp is in column 5, and its amount and remaining are rounded to the cent as they are
// read.
DebtModel readDebt(const DbStatement& row)
{
    const records::Timestamp stamp = columns::timestamp(row, 5);
    return DebtModel{
        .id = columns::optionalInt(row, 0, "id"),
        .customerId = columns::requireInt(row, 1, "customer_id"),
        .saleId = columns::optionalInt(row, 2, "sale_id"),
        .amount = money::round(columns::requireReal(row, 3, "amount")),
        .remaining = money::round(columns::requireReal(row, 4, "remaining")),
        .createdAt = stamp.at,
        .createdAtMicros = stamp.micros,
    };
}

} // namespace rows
