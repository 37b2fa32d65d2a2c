// Products with their variants, customers and suppliers: each operation hands
// its statements to the worker with copies of its arguments.
#include "services/database_service.h"

#include "services/data/catalogue.h"
#include "services/database_worker.h"

QCoro::Task<QList<Product>> DatabaseService::getAllProducts()
{
    // Like every operation here, the lambda captures only copies and never this: run() calls it
    // later on the worker thread with the connection it opened, when the caller's own objects may
    // have changed or be gone.
    return run([](SqliteConnection& db) { return catalogue::allProducts(db); });
}

QCoro::Task<QList<Product>> DatabaseService::searchProducts(QString query)
{
    // The captured query is a copy of the by-value parameter, so the caller may reuse or drop its
    // string as soon as the task is started.
    return run([query](SqliteConnection& db) { return catalogue::searchProducts(db, query); });
}

QCoro::Task<QStringList> DatabaseService::getProductCategories()
{
    return run([](SqliteConnection& db) { return catalogue::productCategories(db); });
}

QCoro::Task<QList<Product>> DatabaseService::getProductPage(ProductFilter filter, std::optional<ProductPageKey> after,
                                                            int limit)
{
    // filter, after and limit travel together as copies; a later page request from the screen runs
    // after this one on the same single worker and cannot alter its key.
    return run(
        [filter, after, limit](SqliteConnection& db) { return catalogue::productPage(db, filter, after, limit); });
}

QCoro::Task<std::optional<Product>> DatabaseService::findProductForScan(QString code)
{
    // An empty optional means nothing matched; a database failure instead surfaces as an exception
    // when the task is awaited.
    return run([code](SqliteConnection& db) { return catalogue::productForScan(db, code); });
}

QCoro::Task<QList<Product>> DatabaseService::getProductsByIds(QList<qint64> ids)
{
    return run([ids](SqliteConnection& db) { return catalogue::productsByIds(db, ids); });
}

QCoro::Task<QList<Customer>> DatabaseService::searchCustomers(QString text, int limit)
{
    return run([text, limit](SqliteConnection& db) { return catalogue::searchCustomers(db, text, limit); });
}

QCoro::Task<QList<Product>> DatabaseService::getLowStockProducts()
{
    return run([](SqliteConnection& db) { return catalogue::lowStockProducts(db); });
}

QCoro::Task<qint64> DatabaseService::getLowStockCount()
{
    return run([](SqliteConnection& db) { return catalogue::lowStockCount(db); });
}

QCoro::Task<QList<ProductVariant>> DatabaseService::getProductVariants(qint64 productId)
{
    return run([productId](SqliteConnection& db) { return catalogue::productVariants(db, productId); });
}

QCoro::Task<QHash<qint64, qint64>> DatabaseService::getVariantCounts()
{
    return run([](SqliteConnection& db) { return catalogue::variantCounts(db); });
}

QCoro::Task<qint64> DatabaseService::insertProductWithVariants(Product product, QList<ProductVariant> variants)
{
    return run([product, variants](SqliteConnection& db) {
        // The product and its variants go down in one call, so the catalogue can store them
        // together; any refusal it throws is rethrown to the awaiting caller.
        return catalogue::insertProductWithVariants(db, product, variants);
    });
}

QCoro::Task<void> DatabaseService::updateProductWithVariants(Product product, qint64 quantityChange,
                                                             QList<VariantChange> variants)
{
    return run([product, quantityChange, variants](SqliteConnection& db) {
        // The lambda returns nothing, so run() deduces Task<void>; the caller learns of success
        // only by the await completing without an exception.
        catalogue::updateProductWithVariants(db, product, quantityChange, variants);
    });
}

QCoro::Task<int> DatabaseService::deleteProduct(qint64 productId)
{
    // The int is catalogue::deleteProduct's own result, passed through untouched.
    return run([productId](SqliteConnection& db) { return catalogue::deleteProduct(db, productId); });
}

QCoro::Task<QString> DatabaseService::assignInStoreBarcode(qint64 productId)
{
    return run([productId](SqliteConnection& db) { return catalogue::assignInStoreBarcode(db, productId); });
}

QCoro::Task<QList<InventoryRow>> DatabaseService::getInventoryPage(InventoryFilter filter,
                                                                   std::optional<ProductPageKey> after, int limit)
{
    // Same shape as getProductPage but with an InventoryFilter; both continue from the optional
    // key of the row they follow.
    return run(
        [filter, after, limit](SqliteConnection& db) { return catalogue::inventoryPage(db, filter, after, limit); });
}

QCoro::Task<stock::Counts> DatabaseService::getStockCounts()
{
    return run([](SqliteConnection& db) { return catalogue::stockCounts(db); });
}

QCoro::Task<QHash<qint64, QList<ProductVariant>>> DatabaseService::getVariantsFor(QList<qint64> productIds)
{
    // The id list is copied whole before the worker sees it, so the caller may clear or edit its
    // list right after starting the task.
    return run([productIds](SqliteConnection& db) { return catalogue::variantsFor(db, productIds); });
}

QCoro::Task<bool> DatabaseService::productHasSales(qint64 productId)
{
    return run([productId](SqliteConnection& db) { return catalogue::productHasSales(db, productId); });
}

QCoro::Task<QList<Customer>> DatabaseService::getAllCustomers()
{
    return run([](SqliteConnection& db) { return catalogue::allCustomers(db); });
}

QCoro::Task<qint64> DatabaseService::insertCustomer(Customer customer)
{
    // The whole Customer value is captured, so changes the caller makes to its copy after this
    // call never reach the stored row.
    return run([customer](SqliteConnection& db) { return catalogue::insertCustomer(db, customer); });
}

QCoro::Task<int> DatabaseService::updateCustomer(Customer customer)
{
    return run([customer](SqliteConnection& db) { return catalogue::updateCustomer(db, customer); });
}

QCoro::Task<int> DatabaseService::deleteCustomer(qint64 customerId)
{
    // Only the id crosses to the worker; the returned int comes straight from
    // catalogue::deleteCustomer.
    return run([customerId](SqliteConnection& db) { return catalogue::deleteCustomer(db, customerId); });
}

QCoro::Task<QList<Supplier>> DatabaseService::getAllSuppliers()
{
    return run([](SqliteConnection& db) { return catalogue::allSuppliers(db); });
}

QCoro::Task<qint64> DatabaseService::insertSupplier(Supplier supplier)
{
    return run([supplier](SqliteConnection& db) { return catalogue::insertSupplier(db, supplier); });
}

QCoro::Task<int> DatabaseService::updateSupplier(Supplier supplier)
{
    return run([supplier](SqliteConnection& db) { return catalogue::updateSupplier(db, supplier); });
}

QCoro::Task<int> DatabaseService::deleteSupplier(qint64 supplierId)
{
    return run([supplierId](SqliteConnection& db) { return catalogue::deleteSupplier(db, supplierId); });
}

QCoro::Task<QList<CustomerSummary>> DatabaseService::getCustomerPage(QString search, std::optional<PartyPageKey> after,
                                                                     int limit)
{
    // The search text is copied as given; the matching rules belong to catalogue::customerPage.
    return run(
        [search, after, limit](SqliteConnection& db) { return catalogue::customerPage(db, search, after, limit); });
}

QCoro::Task<QList<Supplier>> DatabaseService::getSupplierPage(QString search, std::optional<PartyPageKey> after,
                                                              int limit)
{
    // Pages the same way as getCustomerPage but yields plain Supplier rows, without a balance.
    return run(
        [search, after, limit](SqliteConnection& db) { return catalogue::supplierPage(db, search, after, limit); });
}
