/*
 * Turns the current row of a statement into a Product, ProductVariant, Customer, Supplier,
 * Purchase or PurchaseItem. Each field is read from its position in the matching column list of
 * catalogue_rows.h. Each read goes through a column rule named with its column: some rules require
 * a value, others fall back to a default or an empty optional. created_at is read once into a
 * records::Timestamp and split into the record's time and microseconds.
 */
#include "core/db/areas/catalogue_rows.h"

#include "core/db/engine/column_rules.h"
#include "core/records/record_support.h"

#include <sqlite3.h>

namespace rows
{

using namespace columns;

// Each reader takes the columns in the order of its column list above
// (braced initialisers run in order). Records are built whole: a
// default-made record would first read the clock for its stamp.

Product readProduct(const DbStatement& row)
{
    // created_at, last in kProductColumns at position 9, is read once ahead of the initialiser
    // because it fills two fields, createdAt and createdAtMicros.
    const records::Timestamp stamp = timestamp(row, 9);
    return Product{
        .id = optionalInt(row, 0, "id"),
        .name = requireText(row, 1, "name"),
        .description = textOr(row, 2, "description"),
        .price = requireReal(row, 3, "price"),
        .cost = realOr(row, 4, "cost", 0),
        .quantity = intOr(row, 5, "quantity", 0),
        .imagePath = optionalText(row, 6, "image_path"),
        .category = textOr(row, 7, "category"),
        .barcode = textOr(row, 8, "barcode"),
        .createdAt = stamp.at,
        .createdAtMicros = stamp.micros,
    };
}

// A NULL quantity reads as 0, and size and colour fall back to their text default.
ProductVariant readProductVariant(const DbStatement& row)
{
    return ProductVariant{
        .id = optionalInt(row, 0, "id"),
        .productId = requireInt(row, 1, "product_id"),
        .size = textOr(row, 2, "size"),
        .color = textOr(row, 3, "color"),
        .quantity = intOr(row, 4, "quantity", 0),
    };
}

Customer readCustomer(const DbStatement& row)
{
    const records::Timestamp stamp = timestamp(row, 6);
    return Customer{
        .id = optionalInt(row, 0, "id"),
        .name = requireText(row, 1, "name"),
        .phone = textOr(row, 2, "phone"),
        .email = textOr(row, 3, "email"),
        .address = textOr(row, 4, "address"),
        .notes = textOr(row, 5, "notes"),
        .createdAt = stamp.at,
        .createdAtMicros = stamp.micros,
    };
}

Supplier readSupplier(const DbStatement& row)
{
    // Suppliers have no email column, so created_at sits at position 5 here, not 6 as for
    // customers.
    const records::Timestamp stamp = timestamp(row, 5);
    return Supplier{
        .id = optionalInt(row, 0, "id"),
        .name = requireText(row, 1, "name"),
        .phone = textOr(row, 2, "phone"),
        .address = textOr(row, 3, "address"),
        .notes = textOr(row, 4, "notes"),
        .createdAt = stamp.at,
        .createdAtMicros = stamp.micros,
    };
}

Purchase readPurchase(const DbStatement& row)
{
    const records::Timestamp stamp = timestamp(row, 4);
    return Purchase{
        .id = optionalInt(row, 0, "id"),
        .supplierId = optionalInt(row, 1, "supplier_id"),
        .totalAmount = requireReal(row, 2, "total_amount"),
        .notes = textOr(row, 3, "notes"),
        .createdAt = stamp.at,
        .createdAtMicros = stamp.micros,
    };
}

PurchaseItem readPurchaseItem(const DbStatement& row)
{
    // Columns 0 and 1, the item's own id and purchase_id, are not read; the record starts at
    // product_id, column 2 of kPurchaseItemColumns.
    return PurchaseItem{
        .productId = requireInt(row, 2, "product_id"),
        .variantId = optionalInt(row, 3, "variant_id"),
        .productName = textOr(row, 4, "product_name"),
        .size = textOr(row, 5, "size"),
        .color = textOr(row, 6, "color"),
        .quantity = requireInt(row, 7, "quantity"),
        .unitCost = requireReal(row, 8, "unit_cost"),
    };
}

} // namespace rows
