#include "services/database_service.h"
#include "services/sqlite/record_reader.h"

#include <stdexcept>

// Each operation hands its work to run() and returns the task as it is: no
// coroutine frame of its own, and no temporary inside a co_await expression
// (g++ 12 destroys those twice). The lambdas hold copies of the arguments.

namespace {

const QString kInsertProduct = QStringLiteral(
    "INSERT INTO products (id, name, description, price, cost, quantity, image_path, category, barcode, created_at) "
    "VALUES (:id, :name, :description, :price, :cost, :quantity, :image_path, :category, :barcode, :created_at)");

const QString kUpdateProduct = QStringLiteral(
    "UPDATE products SET name = :name, description = :description, price = :price, cost = :cost, "
    "quantity = :quantity, image_path = :image_path, category = :category, barcode = :barcode, "
    "created_at = :created_at WHERE id = :id");

const QString kInsertVariant =
    QStringLiteral("INSERT INTO product_variants (product_id, size, color, quantity) VALUES (?, ?, ?, ?)");

void insertVariants(SqliteConnection& connection, qint64 productId, const QList<ProductVariant>& variants)
{
    for (const ProductVariant& variant : variants) {
        SqliteStatement insert = connection.prepare(kInsertVariant);
        insert.bindAll(productId, variant.size, variant.color, variant.quantity);
        insert.execute();
    }
}

} // namespace

QCoro::Task<QList<Product>> DatabaseService::getAllProducts()
{
    return run([](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral("SELECT * FROM products ORDER BY name COLLATE NOCASE ASC"));
        return readAll<Product>(select);
    });
}

QCoro::Task<QList<Product>> DatabaseService::searchProducts(QString query)
{
    return run([query](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT * FROM products WHERE name LIKE ? OR category LIKE ? OR barcode LIKE ? "
            "ORDER BY name COLLATE NOCASE ASC"));
        const QString pattern = QLatin1Char('%') + query + QLatin1Char('%');
        select.bindAll(pattern, pattern, pattern);
        return readAll<Product>(select);
    });
}

QCoro::Task<QList<Product>> DatabaseService::getLowStockProducts()
{
    return run([](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT * FROM products WHERE quantity <= 5 ORDER BY quantity ASC"));
        return readAll<Product>(select);
    });
}

QCoro::Task<int> DatabaseService::getLowStockCount()
{
    return run([](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT COUNT(*) as count FROM products WHERE quantity <= 5"));
        return select.step() ? select.columnInt(0) : 0;
    });
}

QCoro::Task<QList<ProductVariant>> DatabaseService::getProductVariants(qint64 productId)
{
    return run([productId](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT * FROM product_variants WHERE product_id = ? ORDER BY id ASC"));
        select.bindAll(productId);
        return readAll<ProductVariant>(select);
    });
}

QCoro::Task<QHash<qint64, int>> DatabaseService::getVariantCounts()
{
    return run([](SqliteConnection& db) {
        SqliteStatement select = db.prepare(
            QStringLiteral("SELECT product_id, COUNT(*) as cnt FROM product_variants GROUP BY product_id"));
        QHash<qint64, int> counts;
        while (select.step())
            counts.insert(select.columnInt64(0), select.columnInt(1));
        return counts;
    });
}

QCoro::Task<qint64> DatabaseService::insertProductWithVariants(Product product, QList<ProductVariant> variants)
{
    return run([product, variants](SqliteConnection& db) {
        SqliteTransaction transaction(db);
        const qint64 productId = insertNewRow(db, kInsertProduct, product.toMap());
        insertVariants(db, productId, variants);
        transaction.commit();
        return productId;
    });
}

QCoro::Task<void> DatabaseService::updateProductWithVariants(Product product, QList<ProductVariant> variants)
{
    return run([product, variants](SqliteConnection& db) {
        if (!product.id)
            throw std::invalid_argument("updateProductWithVariants: the product has no id");
        SqliteTransaction transaction(db);
        SqliteStatement update = db.prepare(kUpdateProduct);
        update.bindNamed(product.toMap());
        update.execute();
        SqliteStatement remove = db.prepare(QStringLiteral("DELETE FROM product_variants WHERE product_id = ?"));
        remove.bindAll(*product.id);
        remove.execute();
        insertVariants(db, *product.id, variants);
        transaction.commit();
    });
}

QCoro::Task<int> DatabaseService::deleteProduct(qint64 productId)
{
    // One transaction, so a failure never leaves a product without its variants.
    return run([productId](SqliteConnection& db) {
        SqliteTransaction transaction(db);
        SqliteStatement variants = db.prepare(QStringLiteral("DELETE FROM product_variants WHERE product_id = ?"));
        variants.bindAll(productId);
        variants.execute();
        SqliteStatement product = db.prepare(QStringLiteral("DELETE FROM products WHERE id = ?"));
        product.bindAll(productId);
        const int deleted = product.execute();
        transaction.commit();
        return deleted;
    });
}

QCoro::Task<QList<Customer>> DatabaseService::getAllCustomers()
{
    return run([](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT * FROM customers ORDER BY name COLLATE NOCASE ASC"));
        return readAll<Customer>(select);
    });
}

QCoro::Task<qint64> DatabaseService::insertCustomer(Customer customer)
{
    return run([customer](SqliteConnection& db) {
        SqliteStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO customers (id, name, phone, email, address, notes, created_at) "
            "VALUES (:id, :name, :phone, :email, :address, :notes, :created_at)"));
        insert.bindNamed(customer.toMap());
        insert.execute();
        return db.lastInsertRowId();
    });
}

QCoro::Task<int> DatabaseService::updateCustomer(Customer customer)
{
    return run([customer](SqliteConnection& db) {
        SqliteStatement update = db.prepare(QStringLiteral(
            "UPDATE customers SET name = :name, phone = :phone, email = :email, address = :address, "
            "notes = :notes, created_at = :created_at WHERE id = :id"));
        update.bindNamed(customer.toMap());
        return update.execute();
    });
}

QCoro::Task<int> DatabaseService::deleteCustomer(qint64 customerId)
{
    return run([customerId](SqliteConnection& db) {
        SqliteStatement remove = db.prepare(QStringLiteral("DELETE FROM customers WHERE id = ?"));
        remove.bindAll(customerId);
        return remove.execute();
    });
}

QCoro::Task<QList<Supplier>> DatabaseService::getAllSuppliers()
{
    return run([](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT * FROM suppliers ORDER BY name COLLATE NOCASE ASC"));
        return readAll<Supplier>(select);
    });
}

QCoro::Task<qint64> DatabaseService::insertSupplier(Supplier supplier)
{
    return run([supplier](SqliteConnection& db) {
        SqliteStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO suppliers (id, name, phone, address, notes, created_at) "
            "VALUES (:id, :name, :phone, :address, :notes, :created_at)"));
        insert.bindNamed(supplier.toMap());
        insert.execute();
        return db.lastInsertRowId();
    });
}

QCoro::Task<int> DatabaseService::updateSupplier(Supplier supplier)
{
    return run([supplier](SqliteConnection& db) {
        SqliteStatement update = db.prepare(QStringLiteral(
            "UPDATE suppliers SET name = :name, phone = :phone, address = :address, notes = :notes, "
            "created_at = :created_at WHERE id = :id"));
        update.bindNamed(supplier.toMap());
        return update.execute();
    });
}

QCoro::Task<int> DatabaseService::deleteSupplier(qint64 supplierId)
{
    return run([supplierId](SqliteConnection& db) {
        SqliteStatement remove = db.prepare(QStringLiteral("DELETE FROM suppliers WHERE id = ?"));
        remove.bindAll(supplierId);
        return remove.execute();
    });
}
