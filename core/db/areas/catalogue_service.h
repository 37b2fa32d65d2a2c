#pragma once
// The catalogue: products with their variants and stock, the till's look-ups,
// customers and suppliers.
// Operations run on the database worker (services/database_service.h) in the
// order they are started; failures are rethrown to the awaiting caller.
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

#include <QCoro/QCoroTask>

#include <optional>

class DatabaseService;

class CatalogueService
{
public:
    explicit CatalogueService(DatabaseService& database)
        : m_db(database)
    { }

    // Products and their variants
    QCoro::Task<QList<ProductVariant>> getProductVariants(qint64 productId);
    // Stores the product and its variants in one transaction; gives the new
    // id. When there are variants the product's quantity is their sum.
    // DuplicateBarcodeError when another product has its non-empty barcode;
    // InvalidInputError for two variants of one size and colour.
    QCoro::Task<qint64> insertProductWithVariants(Product product, QList<ProductVariant> variants);
    // In one transaction: overwrites the product's row (its creation time and
    // stock are kept as stored) and applies the form's rows as changes of
    // stock, never as figures: each variant moves by its row's change, new
    // rows become variants, removed rows delete theirs; a sale, return or
    // delivery stored meanwhile is kept. A product with variants then holds
    // their sum; one without moves by `quantityChange`. Refuses as
    // insertProductWithVariants does, and with InvalidInputError for a
    // product or variant that does not exist or a variant of another product.
    QCoro::Task<void> updateProductWithVariants(Product product, qint64 quantityChange, QList<VariantChange> variants);
    QCoro::Task<int> deleteProduct(qint64 productId);
    // Gives a product without a barcode an in-store EAN-13 (prefix 2, unique
    // in the shop) and stores it; a product with a barcode keeps it. Either
    // way the product's barcode is given. InvalidInputError for an unknown id.
    QCoro::Task<QString> assignInStoreBarcode(qint64 productId);
    // Whether any sale line names the product.
    QCoro::Task<bool> productHasSales(qint64 productId);
    // Product id -> its variants in stored order, for these products only, in
    // one round trip; products without variants are absent.
    QCoro::Task<QHash<qint64, QList<ProductVariant>>> getVariantsFor(QList<qint64> productIds);

    // The stock list
    // Up to `limit` products that pass `filter`, by name without regard to
    // case then id, starting after `after` when given, each with the number
    // of its variant rows: one read.
    QCoro::Task<QList<InventoryRow>> getInventoryPage(InventoryFilter filter, std::optional<ProductPageKey> after,
                                                      int limit);
    // The header's counts over the whole catalogue.
    QCoro::Task<stock::Counts> getStockCounts();
    // The first `limit` products running low, lowest quantity first.
    QCoro::Task<QList<Product>> getLowStockProducts(int limit);

    // The till
    // The non-empty categories, each once, in the order in which they first
    // occur among the products ordered by name.
    QCoro::Task<QStringList> getProductCategories();
    // Up to `limit` products that pass `filter`, by name (Latin letters
    // without regard to case) then id, starting after `after` when given.
    QCoro::Task<QList<Product>> getProductPage(ProductFilter filter, std::optional<ProductPageKey> after, int limit);
    // The product a scanned code stands for: the first by name whose barcode
    // is exactly `code`; else the first by name whose name, category or
    // barcode contains it (wildcards taken literally); none when nothing does.
    QCoro::Task<std::optional<Product>> findProductForScan(QString code);
    // The products with these ids as they are now, in the order of the ids;
    // ids of products that no longer exist are left out.
    QCoro::Task<QList<Product>> getProductsByIds(QList<qint64> ids);
    // Up to `limit` customers whose name or phone contains `text` (all
    // customers for an empty text), in the order of getAllCustomers.
    QCoro::Task<QList<Customer>> searchCustomers(QString text, int limit);

    // Customers and suppliers
    // The customers list: up to `limit` customers whose name (without regard
    // to case) or phone (as typed) contains `search`, everyone for an empty
    // text, by name without regard to case then id, starting after `after`
    // when given; each with its balance.
    QCoro::Task<QList<CustomerSummary>> getCustomerPage(QString search, std::optional<PartyPageKey> after, int limit);
    QCoro::Task<qint64> insertCustomer(Customer customer);
    QCoro::Task<int> updateCustomer(Customer customer);
    QCoro::Task<int> deleteCustomer(qint64 customerId);
    // The suppliers list, paged and searched as the customers list is.
    QCoro::Task<QList<Supplier>> getSupplierPage(QString search, std::optional<PartyPageKey> after, int limit);
    QCoro::Task<QList<Supplier>> getAllSuppliers();
    QCoro::Task<qint64> insertSupplier(Supplier supplier);
    QCoro::Task<int> updateSupplier(Supplier supplier);
    QCoro::Task<int> deleteSupplier(qint64 supplierId);

private:
    DatabaseService& m_db;
};
