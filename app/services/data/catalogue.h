#pragma once
// The catalogue (products with their size/colour variants), customers and
// suppliers, as plain statements on an open connection. Writes that touch
// several rows run in one transaction of their own.
#include "models/customer.h"
#include "models/product.h"
#include "models/product_variant.h"
#include "models/supplier.h"

#include <QHash>
#include <QList>
#include <QString>

class SqliteConnection;

namespace catalogue
{

// Products at or below this quantity count as low stock.
inline constexpr int kLowStockLimit = 5;

// Products by name, Latin letters without regard to case.
QList<Product> allProducts(SqliteConnection& db);
// Products whose name, category or barcode contains `query` (SQLite LIKE:
// Latin letters without regard to case, % and _ as wildcards), by name.
// The longest search text accepted; a longer one is refused with
// InvalidInputError before it reaches LIKE.
inline constexpr int kMaxSearchLength = 200;

// Throws InvalidInputError for a text longer than kMaxSearchLength.
QList<Product> searchProducts(SqliteConnection& db, const QString& query);
// Products at or below the low-stock limit, lowest quantity first.
QList<Product> lowStockProducts(SqliteConnection& db);
qint64 lowStockCount(SqliteConnection& db);
qint64 productCount(SqliteConnection& db);
// A product's variants in the order they were stored.
QList<ProductVariant> productVariants(SqliteConnection& db, qint64 productId);
// Product id -> number of its variant rows; products without variants are absent.
QHash<qint64, qint64> variantCounts(SqliteConnection& db);
// Stores the product (its id is left to SQLite) and its variants; gives the new id.
qint64 insertProductWithVariants(SqliteConnection& db, const Product& product, const QList<ProductVariant>& variants);
// Overwrites the product's row and replaces all its variant rows. Throws
// std::invalid_argument for a product without id.
void updateProductWithVariants(SqliteConnection& db, const Product& product, const QList<ProductVariant>& variants);
// Removes the product and its variants; gives the number of product rows removed.
int deleteProduct(SqliteConnection& db, qint64 productId);

QList<Customer> allCustomers(SqliteConnection& db);
qint64 customerCount(SqliteConnection& db);
// Stores the customer with its own id, or a new one when it has none.
qint64 insertCustomer(SqliteConnection& db, const Customer& customer);
// These give the number of rows changed.
int updateCustomer(SqliteConnection& db, const Customer& customer);
int deleteCustomer(SqliteConnection& db, qint64 customerId);

QList<Supplier> allSuppliers(SqliteConnection& db);
qint64 insertSupplier(SqliteConnection& db, const Supplier& supplier);
int updateSupplier(SqliteConnection& db, const Supplier& supplier);
int deleteSupplier(SqliteConnection& db, qint64 supplierId);

} // namespace catalogue
