#pragma once
// Sale, sale line and debt rows read into records by column position. Each
// kind has the column list its SELECTs name, in the order its reader expects,
// and a reader for the current row of such a statement. A reader reads each
// column by the column rules (sqlite/column_rules.h): NULLs give the field's
// default, a value of the wrong kind is read as the column's default, and a
// debt's amounts come back rounded to the cent.
#include "core/db/areas/catalogue_rows.h" // rows::select, rows::readEach
#include "core/db/engine/db_statement.h"
#include "core/records/debt_model.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"

#include <QString>

namespace rows
{

inline constexpr char kSaleColumns[] =
    "id, customer_id, total_amount, discount, tax, payment_method, notes, seller_name, created_at, amount_paid, "
    "till_code, receipt_no, sale_uuid";
inline constexpr char kSaleItemColumns[] =
    "id, sale_id, product_id, product_name, quantity, unit_price, variant_id, size, color";
inline constexpr char kDebtColumns[] = "id, customer_id, sale_id, amount, remaining, created_at";

// The SQL sum of an amount expression in whole cents (NULL over no rows):
// each value is rounded to the cent before it is added, so sums of amounts
// never drift. The sum of whole numbers is exact in a double far beyond any
// shop's figures; read it with money::fromCents(columnInt64(...)).
inline QString centsSum(const QString& amount)
{
    return QStringLiteral("SUM(ROUND((%1) * 100))").arg(amount);
}

// One amount expression in whole cents, rounded as centsSum rounds each term.
inline QString cents(const char* amount)
{
    return QStringLiteral("CAST(ROUND((%1) * 100) AS BIGINT)").arg(QLatin1String(amount));
}

// "?, ?, …" for `count` bound values, as in "id IN (" + placeholders(n) + ")".
inline QString placeholders(qsizetype count)
{
    QString list;
    for (qsizetype i = 0; i < count; ++i)
        list += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return list;
}

Sale readSale(const DbStatement& row);
SaleItem readSaleItem(const DbStatement& row);
DebtModel readDebt(const DbStatement& row);

} // namespace rows
