#pragma once
// Catalogue, party and delivery rows read into records by column position.
// Each kind has the column list its SELECTs name, in the order its reader
// expects, and a reader for the current row of such a statement. A reader
// reads each column by the column rules (sqlite/column_rules.h): NULLs give
// the field's default and a value of the wrong kind is read as the column's
// default, so one bad row never hides a whole list.
#include "core/db/engine/db_statement.h"
#include "core/records/customer.h"
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "core/records/purchase.h"
#include "core/records/purchase_item.h"
#include "core/records/supplier.h"

#include <QList>
#include <QString>

#include <type_traits>

namespace rows
{

inline constexpr char kProductColumns[] =
    "id, name, description, price, cost, quantity, image_path, category, barcode, created_at";
inline constexpr char kProductVariantColumns[] = "id, product_id, size, color, quantity";
inline constexpr char kCustomerColumns[] = "id, name, phone, email, address, notes, created_at";
inline constexpr char kSupplierColumns[] = "id, name, phone, address, notes, created_at";
inline constexpr char kPurchaseColumns[] = "id, supplier_id, total_amount, notes, created_at";
inline constexpr char kPurchaseItemColumns[] =
    "id, purchase_id, product_id, variant_id, product_name, size, color, quantity, unit_cost";

Product readProduct(const DbStatement& row);
ProductVariant readProductVariant(const DbStatement& row);
Customer readCustomer(const DbStatement& row);
Supplier readSupplier(const DbStatement& row);
Purchase readPurchase(const DbStatement& row);
PurchaseItem readPurchaseItem(const DbStatement& row);

// "SELECT <columns> <rest>", for the column lists above.
inline QString select(const char* columns, const char* rest)
{
    return QLatin1String("SELECT ") + QLatin1String(columns) + QLatin1Char(' ') + QLatin1String(rest);
}

// Every remaining row of `statement`, each turned into a record by `read`.
template <typename Read>
auto readEach(DbStatement& statement, Read read) -> QList<std::invoke_result_t<Read, const DbStatement&>>
{
    QList<std::invoke_result_t<Read, const DbStatement&>> records;
    while (statement.step())
        records.append(read(statement));
    return records;
}

} // namespace rows
