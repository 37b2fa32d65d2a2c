// Products with their variants, customers and suppliers: each operation hands
// its statements to the worker with copies of its arguments.
#include "core/db/areas/catalogue_service.h"

#include "core/db/areas/catalogue.h"
#include "core/db/database_worker.h"

// Each method captures its arguments by value, so the lambda handed to m_db.run owns copies and
// the caller's values may go away once the task is started; the connection is the one the run
// passes in.
QCoro::Task<QList<ProductVariant>> CatalogueService::getProductVariants(qint64 productId)
{
    return m_db.run([productId](DbConnection& db) { return catalogue::productVariants(db, productId); });
}

QCoro::Task<qint64> CatalogueService::insertProductWithVariants(Product product, QList<ProductVariant> variants)
{
    // The catalogue function checks the product and variants on the worker and gives the new id
    // through the task.
    return m_db.run(
        [product, variants](DbConnection& db) { return catalogue::insertProductWithVariants(db, product, variants); });
}

QCoro::Task<void> CatalogueService::updateProductWithVariants(Product product, qint64 quantityChange,
                                                              QList<VariantChange> variants)
{
    // The lambda returns nothing, matching the Task<void> this method gives; quantityChange is
    // passed on unchanged and only moves the stock of a product without variants.
    return m_db.run([product, quantityChange, variants](DbConnection& db) {
        catalogue::updateProductWithVariants(db, product, quantityChange, variants);
    });
}

QCoro::Task<int> CatalogueService::deleteProduct(qint64 productId)
{
    return m_db.run([productId](DbConnection& db) { return catalogue::deleteProduct(db, productId); });
}

QCoro::Task<QString> CatalogueService::assignInStoreBarcode(qint64 productId)
{
    // A product that already has a barcode gets it back unchanged; otherwise the new in-store code
    // is written and returned in one transaction.
    return m_db.run([productId](DbConnection& db) { return catalogue::assignInStoreBarcode(db, productId); });
}

QCoro::Task<bool> CatalogueService::productHasSales(qint64 productId)
{
    return m_db.run([productId](DbConnection& db) { return catalogue::productHasSales(db, productId); });
}

QCoro::Task<QHash<qint64, QList<ProductVariant>>> CatalogueService::getVariantsFor(QList<qint64> productIds)
{
    // catalogue::variantsFor answers only for these ids and leaves out products without variants.
    return m_db.run([productIds](DbConnection& db) { return catalogue::variantsFor(db, productIds); });
}

QCoro::Task<QList<InventoryRow>> CatalogueService::getInventoryPage(InventoryFilter filter,
                                                                    std::optional<ProductPageKey> after, int limit)
{
    // catalogue::inventoryPage refuses a limit below 1 or a search text longer than
    // kMaxSearchLength with InvalidInputError.
    return m_db.run(
        [filter, after, limit](DbConnection& db) { return catalogue::inventoryPage(db, filter, after, limit); });
}

QCoro::Task<stock::Counts> CatalogueService::getStockCounts()
{
    return m_db.run([](DbConnection& db) { return catalogue::stockCounts(db); });
}

QCoro::Task<QList<Product>> CatalogueService::getLowStockProducts(int limit)
{
    // Low stock means a quantity at or below catalogue::kLowStockLimit.
    return m_db.run([limit](DbConnection& db) { return catalogue::lowStockProducts(db, limit); });
}

QCoro::Task<QStringList> CatalogueService::getProductCategories()
{
    return m_db.run([](DbConnection& db) { return catalogue::productCategories(db); });
}

QCoro::Task<QList<Product>> CatalogueService::getProductPage(ProductFilter filter, std::optional<ProductPageKey> after,
                                                             int limit)
{
    // The same limit and search-length checks as the inventory page apply here.
    return m_db.run(
        [filter, after, limit](DbConnection& db) { return catalogue::productPage(db, filter, after, limit); });
}

QCoro::Task<std::optional<Product>> CatalogueService::findProductForScan(QString code)
{
    // The catalogue names this productForScan; an empty code gives no product, and a code longer
    // than kMaxSearchLength is refused with InvalidInputError.
    return m_db.run([code](DbConnection& db) { return catalogue::productForScan(db, code); });
}

QCoro::Task<QList<Product>> CatalogueService::getProductsByIds(QList<qint64> ids)
{
    // Repeated ids give their product once.
    return m_db.run([ids](DbConnection& db) { return catalogue::productsByIds(db, ids); });
}

QCoro::Task<QList<Customer>> CatalogueService::searchCustomers(QString text, int limit)
{
    // The name match ignores case in any alphabet, while the phone match is exact; an empty text
    // lists customers up to `limit`.
    return m_db.run([text, limit](DbConnection& db) { return catalogue::searchCustomers(db, text, limit); });
}

QCoro::Task<QList<CustomerSummary>> CatalogueService::getCustomerPage(QString search, std::optional<PartyPageKey> after,
                                                                      int limit)
{
    // Balances for the page's customers come from one grouped read inside catalogue::customerPage.
    return m_db.run(
        [search, after, limit](DbConnection& db) { return catalogue::customerPage(db, search, after, limit); });
}

QCoro::Task<qint64> CatalogueService::insertCustomer(Customer customer)
{
    // A customer with an id is stored under it, one without gets a new one; a blank name is
    // refused with InvalidInputError.
    return m_db.run([customer](DbConnection& db) { return catalogue::insertCustomer(db, customer); });
}

QCoro::Task<int> CatalogueService::updateCustomer(Customer customer)
{
    // A blank name is refused here too.
    return m_db.run([customer](DbConnection& db) { return catalogue::updateCustomer(db, customer); });
}

QCoro::Task<int> CatalogueService::deleteCustomer(qint64 customerId)
{
    return m_db.run([customerId](DbConnection& db) { return catalogue::deleteCustomer(db, customerId); });
}

QCoro::Task<QList<Supplier>> CatalogueService::getSupplierPage(QString search, std::optional<PartyPageKey> after,
                                                               int limit)
{
    // Searched and paged as the customers page is, but without balances.
    return m_db.run(
        [search, after, limit](DbConnection& db) { return catalogue::supplierPage(db, search, after, limit); });
}

QCoro::Task<QList<Supplier>> CatalogueService::getAllSuppliers()
{
    return m_db.run([](DbConnection& db) { return catalogue::allSuppliers(db); });
}

QCoro::Task<qint64> CatalogueService::insertSupplier(Supplier supplier)
{
    return m_db.run([supplier](DbConnection& db) { return catalogue::insertSupplier(db, supplier); });
}

QCoro::Task<int> CatalogueService::updateSupplier(Supplier supplier)
{
    return m_db.run([supplier](DbConnection& db) { return catalogue::updateSupplier(db, supplier); });
}

QCoro::Task<int> CatalogueService::deleteSupplier(qint64 supplierId)
{
    return m_db.run([supplierId](DbConnection& db) { return catalogue::deleteSupplier(db, supplierId); });
}
