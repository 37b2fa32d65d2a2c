/*
 * Reads and writes products with their variant rows, customers and suppliers through prepared
 * statements on a SqliteConnection, turning result rows into models with the rows:: readers.
 * Product writes that also touch product_variants wrap every statement in one SqliteTransaction
 * and commit as their last step. The single-row customer and supplier writes run without a
 * transaction and give back what execute reports. Lists are sorted in SQL, names with COLLATE
 * NOCASE.
 */
#include "services/data/catalogue.h"

#include "services/data/catalogue_rows.h"
#include "services/data_errors.h"
#include "services/sqlite/record_reader.h"
#include "services/sqlite/sqlite_connection.h"
#include "services/sqlite/sqlite_transaction.h"

#include <stdexcept>
#include <string>

namespace catalogue
{

namespace
{

// The named parameters are bound from Product::toMap(), so its keys must supply every name used
// here, id included.
const QString kInsertProduct = QStringLiteral(
    "INSERT INTO products (id, name, description, price, cost, quantity, image_path, category, barcode, created_at) "
    "VALUES (:id, :name, :description, :price, :cost, :quantity, :image_path, :category, :barcode, :created_at)");

// Every column is overwritten, created_at too, so the product passed in must carry all its current
// values, not only the changed ones.
const QString kUpdateProduct =
    QStringLiteral("UPDATE products SET name = :name, description = :description, price = :price, cost = :cost, "
                   "quantity = :quantity, image_path = :image_path, category = :category, barcode = :barcode, "
                   "created_at = :created_at WHERE id = :id");

const QString kInsertVariant =
    QStringLiteral("INSERT INTO product_variants (product_id, size, color, quantity) VALUES (?, ?, ?, ?)");

// Inserts the variants in list order, preparing one statement per variant. It is called only from
// the two product writes, inside their transactions.
void insertVariants(SqliteConnection& db, qint64 productId, const QList<ProductVariant>& variants)
{
    for (const ProductVariant& variant : variants) {
        SqliteStatement insert = db.prepare(kInsertVariant);
        insert.bindAll(productId, variant.size, variant.color, variant.quantity);
        insert.execute();
    }
}

// Removes every variant row of the product and leaves the product row alone. It runs inside the
// transactions of deleteProduct and updateProductWithVariants.
void deleteVariantsOf(SqliteConnection& db, qint64 productId)
{
    SqliteStatement remove = db.prepare(QStringLiteral("DELETE FROM product_variants WHERE product_id = ?"));
    remove.bindAll(productId);
    remove.execute();
}

// Gives the first column of the first row, or 0 when the statement yields no row.
qint64 countOf(SqliteConnection& db, const QString& sql)
{
    SqliteStatement statement = db.prepare(sql);
    return statement.step() ? statement.columnInt64(0) : 0;
}

// Binds the id to the single ? of `sql` and passes on what execute reports, which the callers
// return as the number of rows removed.
int deleteById(SqliteConnection& db, const QString& sql, qint64 id)
{
    SqliteStatement remove = db.prepare(sql);
    remove.bindAll(id);
    return remove.execute();
}

} // namespace

QList<Product> allProducts(SqliteConnection& db)
{
    // The SQL text is built once, on the first call, and reused afterwards.
    static const QString sql = rows::select(rows::kProductColumns, "FROM products ORDER BY name COLLATE NOCASE ASC");
    SqliteStatement statement = db.prepare(sql);
    return rows::readEach(statement, rows::readProduct);
}

QList<Product> searchProducts(SqliteConnection& db, const QString& query)
{
    static const QString sql = rows::select(rows::kProductColumns,
                                            "FROM products WHERE name LIKE ? OR category LIKE ? OR barcode LIKE ? "
                                            "ORDER BY name COLLATE NOCASE ASC");
    // Length is counted in QString units (UTF-16 code units). A text of exactly kMaxSearchLength
    // still passes.
    if (query.size() > kMaxSearchLength) {
        throw InvalidInputError("searchProducts: the search text has " + std::to_string(query.size())
                                + " characters, more than " + std::to_string(kMaxSearchLength));
    }
    SqliteStatement statement = db.prepare(sql);
    // Wrapping the text in % on both sides matches it anywhere. A % or _ in the query stays a
    // wildcard, so "a_c" also matches "abc". An empty query gives "%%", which matches every row
    // whose name, category or barcode is not NULL.
    const QString pattern = QLatin1Char('%') + query + QLatin1Char('%');
    statement.bindAll(pattern, pattern, pattern);
    return rows::readEach(statement, rows::readProduct);
}

QList<Product> lowStockProducts(SqliteConnection& db)
{
    static const QString sql =
        rows::select(rows::kProductColumns, "FROM products WHERE quantity <= ? ORDER BY quantity ASC");
    SqliteStatement statement = db.prepare(sql);
    // With the limit at 5, a quantity of 5 is listed and a quantity of 6 is not.
    statement.bindAll(kLowStockLimit);
    return rows::readEach(statement, rows::readProduct);
}

qint64 lowStockCount(SqliteConnection& db)
{
    SqliteStatement statement = db.prepare(QStringLiteral("SELECT COUNT(*) FROM products WHERE quantity <= ?"));
    statement.bindAll(kLowStockLimit);
    return statement.step() ? statement.columnInt64(0) : 0;
}

qint64 productCount(SqliteConnection& db)
{
    return countOf(db, QStringLiteral("SELECT COUNT(*) FROM products"));
}

QList<ProductVariant> productVariants(SqliteConnection& db, qint64 productId)
{
    static const QString sql =
        rows::select(rows::kProductVariantColumns, "FROM product_variants WHERE product_id = ? ORDER BY id ASC");
    SqliteStatement statement = db.prepare(sql);
    statement.bindAll(productId);
    return rows::readEach(statement, rows::readProductVariant);
}

// GROUP BY yields rows only for products that have at least one variant, so a missing key means
// zero variants.
QHash<qint64, qint64> variantCounts(SqliteConnection& db)
{
    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT product_id, COUNT(*) FROM product_variants GROUP BY product_id"));
    QHash<qint64, qint64> counts;
    while (statement.step())
        counts.insert(statement.columnInt64(0), statement.columnInt64(1));
    return counts;
}

qint64 insertProductWithVariants(SqliteConnection& db, const Product& product, const QList<ProductVariant>& variants)
{
    // The product and all its variants fall under this one transaction. Commit is the last step,
    // so an exception from any insert leaves the work uncommitted.
    SqliteTransaction transaction(db);
    // The variants are written under the id this insert gives back.
    const qint64 productId = insertNewRow(db, kInsertProduct, product.toMap());
    insertVariants(db, productId, variants);
    transaction.commit();
    return productId;
}

void updateProductWithVariants(SqliteConnection& db, const Product& product, const QList<ProductVariant>& variants)
{
    // The check runs before the transaction opens, so no statement runs for a product without an
    // id.
    if (!product.id)
        throw InvalidInputError("updateProductWithVariants: the product has no id");
    SqliteTransaction transaction(db);
    SqliteStatement update = db.prepare(kUpdateProduct);
    update.bindNamed(product.toMap());
    // Zero rows changed means no product has that id. The throw happens before any variant is
    // touched, and commit is skipped.
    if (update.execute() == 0) {
        throw InvalidInputError("updateProductWithVariants: no product with id " + std::to_string(*product.id));
    }
    // Variants are replaced wholesale rather than matched one by one: the old rows are deleted and
    // the new ones inserted in list order. An empty list leaves the product with no variants.
    deleteVariantsOf(db, *product.id);
    insertVariants(db, *product.id, variants);
    transaction.commit();
}

int deleteProduct(SqliteConnection& db, qint64 productId)
{
    // One transaction, so a failure never leaves a product without its variants.
    SqliteTransaction transaction(db);
    // The variants go first, then the product row. The product count is returned, which is 0 for
    // an unknown id.
    deleteVariantsOf(db, productId);
    const int deleted = deleteById(db, QStringLiteral("DELETE FROM products WHERE id = ?"), productId);
    transaction.commit();
    return deleted;
}

QList<Customer> allCustomers(SqliteConnection& db)
{
    static const QString sql = rows::select(rows::kCustomerColumns, "FROM customers ORDER BY name COLLATE NOCASE ASC");
    SqliteStatement statement = db.prepare(sql);
    return rows::readEach(statement, rows::readCustomer);
}

qint64 customerCount(SqliteConnection& db)
{
    return countOf(db, QStringLiteral("SELECT COUNT(*) FROM customers"));
}

qint64 insertCustomer(SqliteConnection& db, const Customer& customer)
{
    SqliteStatement insert =
        db.prepare(QStringLiteral("INSERT INTO customers (id, name, phone, email, address, notes, created_at) "
                                  "VALUES (:id, :name, :phone, :email, :address, :notes, :created_at)"));
    insert.bindNamed(customer.toMap());
    insert.execute();
    // The connection's last inserted row id is read straight after execute, so it refers to this
    // insert.
    return db.lastInsertRowId();
}

int updateCustomer(SqliteConnection& db, const Customer& customer)
{
    SqliteStatement update = db.prepare(
        QStringLiteral("UPDATE customers SET name = :name, phone = :phone, email = :email, address = :address, "
                       "notes = :notes, created_at = :created_at WHERE id = :id"));
    update.bindNamed(customer.toMap());
    // Gives 0 when no customer has the id.
    return update.execute();
}

int deleteCustomer(SqliteConnection& db, qint64 customerId)
{
    return deleteById(db, QStringLiteral("DELETE FROM customers WHERE id = ?"), customerId);
}

QList<Supplier> allSuppliers(SqliteConnection& db)
{
    static const QString sql = rows::select(rows::kSupplierColumns, "FROM suppliers ORDER BY name COLLATE NOCASE ASC");
    SqliteStatement statement = db.prepare(sql);
    return rows::readEach(statement, rows::readSupplier);
}

qint64 insertSupplier(SqliteConnection& db, const Supplier& supplier)
{
    SqliteStatement insert =
        db.prepare(QStringLiteral("INSERT INTO suppliers (id, name, phone, address, notes, created_at) "
                                  "VALUES (:id, :name, :phone, :address, :notes, :created_at)"));
    insert.bindNamed(supplier.toMap());
    insert.execute();
    // The connection's last inserted row id is read straight after this insert.
    return db.lastInsertRowId();
}

int updateSupplier(SqliteConnection& db, const Supplier& supplier)
{
    SqliteStatement update = db.prepare(
        QStringLiteral("UPDATE suppliers SET name = :name, phone = :phone, address = :address, notes = :notes, "
                       "created_at = :created_at WHERE id = :id"));
    update.bindNamed(supplier.toMap());
    // Gives 0 when no supplier has the id.
    return update.execute();
}

int deleteSupplier(SqliteConnection& db, qint64 supplierId)
{
    return deleteById(db, QStringLiteral("DELETE FROM suppliers WHERE id = ?"), supplierId);
}

} // namespace catalogue
