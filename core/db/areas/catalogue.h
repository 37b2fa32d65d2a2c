#pragma once
// The catalogue (products with their size/colour variants), customers and
// suppliers, as plain statements on an open connection. Writes that touch
// several rows run in one transaction of their own.
#include "core/records/customer.h"
#include "core/records/customer_summary.h"
#include "core/records/party_page_key.h"
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "core/records/supplier.h"
#include "core/records/variant_change.h"
#include "core/rules/inventory_filter.h"
#include "core/rules/product_filter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DbConnection;

namespace catalogue
{

// Products at or below this quantity count as low stock.
inline constexpr int kLowStockLimit = 5;

// The longest search text accepted; a longer one is refused with
// InvalidInputError before it reaches a statement.
inline constexpr int kMaxSearchLength = 200;

// Products by name, Latin letters without regard to case.
QList<Product> allProducts(DbConnection& db);
// Products whose name, category or barcode contains `query` (SQLite LIKE:
// Latin letters without regard to case; %, _ and \ are taken literally), by
// name then id. Throws InvalidInputError for a text longer than
// kMaxSearchLength.
QList<Product> searchProducts(DbConnection& db, const QString& query);

// The till.
// The non-empty categories, each once, in the order in which they first occur
// among the products ordered by name (Latin letters without regard to case)
// then id.
QStringList productCategories(DbConnection& db);
// Up to `limit` products that pass `filter` (see ProductFilter), by name then
// id, after `after` when given. Throws InvalidInputError for a search text
// longer than kMaxSearchLength or a limit below 1.
QList<Product> productPage(DbConnection& db, const ProductFilter& filter, const std::optional<ProductPageKey>& after,
                           int limit);
// The first product by name (then id) whose barcode is exactly `code`; else
// the first result of searchProducts(code); none when nothing matches or the
// code is empty. Throws InvalidInputError for a code longer than
// kMaxSearchLength.
std::optional<Product> productForScan(DbConnection& db, const QString& code);
// The products with these ids as they are now, in the order of the ids, each
// once; ids without a product are left out.
QList<Product> productsByIds(DbConnection& db, const QList<qint64>& ids);
// The first `limit` products at or below the low-stock limit, lowest
// quantity first (then oldest first).
QList<Product> lowStockProducts(DbConnection& db, int limit);
qint64 lowStockCount(DbConnection& db);
qint64 productCount(DbConnection& db);
// A product's variants in the order they were stored.
QList<ProductVariant> productVariants(DbConnection& db, qint64 productId);
// Product id -> number of its variant rows; products without variants are absent.
QHash<qint64, qint64> variantCounts(DbConnection& db);
// Stores the product (its id is left to SQLite) and its variants in one
// transaction; gives the new id. With variants, the product's quantity is
// their sum. Throws DuplicateBarcodeError when another product has the
// product's non-empty barcode, InvalidInputError (naming the field) for two
// variants of one size and colour (trimmed, compared exactly), a blank name,
// a price or cost that is not finite, whole cents, within 0 …
// checks::kMaxAmount, or a stock figure (the product's, a variant's, their
// sum) beyond ±checks::kMaxStock; nothing is stored then.
qint64 insertProductWithVariants(DbConnection& db, const Product& product, const QList<ProductVariant>& variants);
// In one transaction: overwrites the product's row except its creation time
// and its stock, and applies the form's rows as changes: a row with an id
// renames its variant and moves its stock by the row's change, a row without
// one becomes a new variant (or, when a variant of that size and colour was
// stored meanwhile, adds its pieces to it), a removed row deletes its variant
// with what it holds then. Variants the rows do not name (stored meanwhile)
// are kept. Afterwards a product with variants holds their sum; one without
// moves its own stock by `quantityChange`. The record's quantity is not read.
// Refuses as insertProductWithVariants does (its stock figures aside), and with InvalidInputError for a
// product without id or not stored, a variant id that is not one of this
// product's (or given twice), or a rename onto a variant stored meanwhile,
// and with VariantGoneError for a change of a variant removed meanwhile (a
// removal of one is done already); nothing is stored then.
void updateProductWithVariants(DbConnection& db, const Product& product, qint64 quantityChange,
                               const QList<VariantChange>& variants);
// Removes the product and its variants; gives the number of product rows removed.
int deleteProduct(DbConnection& db, qint64 productId);
// Gives a product without a barcode one the shop marks itself: an EAN-13
// of the in-store range (ean13::inStore), one serial past the highest
// in-store code any product has, and free among every product's barcode; all
// in one transaction. A product that already has a barcode keeps it, and that
// barcode is given back. Throws InvalidInputError when no product has the id.
QString assignInStoreBarcode(DbConnection& db, qint64 productId);

// The stock list.
// Up to `limit` products that pass `filter` (see InventoryFilter), by name
// without regard to Latin case then id, after `after` when given, each with
// the number of its variant rows, in one statement. Throws InvalidInputError
// for a search text longer than kMaxSearchLength or a limit below 1.
QList<InventoryRow> inventoryPage(DbConnection& db, const InventoryFilter& filter,
                                  const std::optional<ProductPageKey>& after, int limit);
// The header's counts over the whole catalogue.
stock::Counts stockCounts(DbConnection& db);
// Product id -> its variants in stored order, for these products only, on
// one compiled statement; products without variants are absent.
QHash<qint64, QList<ProductVariant>> variantsFor(DbConnection& db, const QList<qint64>& productIds);
// Whether any sale line names the product.
bool productHasSales(DbConnection& db, qint64 productId);

// Customers by name, Latin letters without regard to case, then id.
QList<Customer> allCustomers(DbConnection& db);
// Up to `limit` customers whose name contains `text` without regard to case
// (any alphabet) or whose phone contains it exactly, in the order of
// allCustomers; all of them (up to `limit`) for an empty text. Throws
// InvalidInputError for a text longer than kMaxSearchLength or a limit below 1.
QList<Customer> searchCustomers(DbConnection& db, const QString& text, int limit);

// The customers and suppliers lists. A customer or supplier matches a search
// text when its name contains the text without regard to case (any alphabet)
// or its phone contains it exactly as typed (no folding, no trimming); an
// empty text matches everyone. A page holds up to `limit` of those that
// match, by name without regard to Latin case then id, after `after` when
// given. Both throw InvalidInputError for a search text longer than
// kMaxSearchLength or a limit below 1.
// Each customer of the page comes with its balance, read for the page's
// customers in one grouped statement.
QList<CustomerSummary> customerPage(DbConnection& db, const QString& search, const std::optional<PartyPageKey>& after,
                                    int limit);
QList<Supplier> supplierPage(DbConnection& db, const QString& search, const std::optional<PartyPageKey>& after,
                             int limit);
qint64 customerCount(DbConnection& db);
// Stores the customer with its own id, or a new one when it has none.
// Customers and suppliers are stored and updated only with a name that is not
// blank (InvalidInputError naming "name" otherwise).
qint64 insertCustomer(DbConnection& db, const Customer& customer);
// These give the number of rows changed.
int updateCustomer(DbConnection& db, const Customer& customer);
int deleteCustomer(DbConnection& db, qint64 customerId);

QList<Supplier> allSuppliers(DbConnection& db);
qint64 insertSupplier(DbConnection& db, const Supplier& supplier);
int updateSupplier(DbConnection& db, const Supplier& supplier);
int deleteSupplier(DbConnection& db, qint64 supplierId);

} // namespace catalogue
