#include "core/db/areas/catalogue.h"

#include "core/db/areas/catalogue_rows.h"
#include "core/db/areas/ledger.h"
#include "core/db/areas/write_checks.h"
#include "core/db/data_errors.h"
#include "core/db/engine/db_connection.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/engine/record_reader.h"
#include "core/db/engine/sql_dialect.h"
#include "core/printing/barcode.h"

#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace catalogue
{

namespace
{

const QString kInsertProduct = QStringLiteral(
    "INSERT INTO products (name, description, price, cost, quantity, image_path, category, barcode, created_at) "
    "VALUES (:name, :description, :price, :cost, :quantity, :image_path, :category, :barcode, :created_at) RETURNING id");

// The creation time is written once, when the product is stored; the stock
// moves by changes, never by a figure of the record.
const QString kUpdateProduct =
    QStringLiteral("UPDATE products SET name = :name, description = :description, price = :price, cost = :cost, "
                   "image_path = :image_path, category = :category, barcode = :barcode WHERE id = :id");

const QString kInsertVariant =
    QStringLiteral("INSERT INTO product_variants (product_id, size, color, quantity) VALUES (?, ?, ?, ?)");

void insertVariants(DbConnection& db, qint64 productId, const QList<ProductVariant>& variants)
{
    DbStatement insert = dialect::prepare(db, kInsertVariant);
    for (const ProductVariant& variant : variants) {
        if (variant.id)
            continue;
        insert.reset();
        insert.bindAll(productId, variant.size, variant.color, variant.quantity);
        insert.execute();
    }
}

void deleteVariantsOf(DbConnection& db, qint64 productId)
{
    DbStatement remove = dialect::prepare(db, QStringLiteral("DELETE FROM product_variants WHERE product_id = ?"));
    remove.bindAll(productId);
    remove.execute();
}

bool isRemoved(const ProductVariant&)
{
    return false;
}

bool isRemoved(const VariantChange& change)
{
    return change.removed;
}

// Refuses two variants of one size and colour (trimmed, compared exactly);
// rows being removed do not count.
template <typename Row>
void checkVariantPairs(const char* operation, const QList<Row>& variants)
{
    QSet<std::pair<QString, QString>> seen;
    for (const Row& variant : variants) {
        if (isRemoved(variant))
            continue;
        const std::pair<QString, QString> pair{variant.size.trimmed(), variant.color.trimmed()};
        if (seen.contains(pair)) {
            throw InvalidInputError(std::string(operation) + ": two variants of size \"" + pair.first.toStdString()
                                    + "\" and colour \"" + pair.second.toStdString() + "\"");
        }
        seen.insert(pair);
    }
}

// Refuses a product without a name, or a price or cost per piece that is not
// finite, not whole cents, negative or beyond checks::kMaxAmount.
void checkProductFields(const char* operation, const Product& product)
{
    checks::name(operation, product.name);
    checks::amount(operation, "price", 0, product.price);
    checks::amount(operation, "cost", 0, product.cost);
}

// A new product's stock: its own figure, or each variant's and their sum,
// within ±checks::kMaxStock.
void checkNewStock(const char* operation, const Product& product, const QList<ProductVariant>& variants)
{
    if (variants.isEmpty()) {
        checks::stockFigure(operation, "quantity", 0, product.quantity);
        return;
    }
    qint64 sum = 0;
    for (int i = 0; i < variants.size(); ++i) {
        checks::stockFigure(operation, "quantity", i + 1, variants[i].quantity);
        sum += variants[i].quantity;
    }
    checks::stockFigure(operation, "quantity", 0, sum);
}

// Refuses a non-empty barcode that a product other than `ownId` has.
void checkBarcodeFree(DbConnection& db, const QString& barcode, qint64 ownId)
{
    if (barcode.isEmpty())
        return;
    DbStatement other = dialect::prepare(
        db, QStringLiteral("SELECT name FROM products WHERE barcode = ? AND id <> ? ORDER BY id LIMIT 1"));
    other.bindAll(barcode, ownId);
    if (other.step())
        throw DuplicateBarcodeError(barcode.toStdString(), other.columnText(0).toStdString());
}

// The product as stored: with variants, its quantity is their sum.
Product withVariantSum(Product product, const QList<ProductVariant>& variants)
{
    if (!variants.isEmpty()) {
        qint64 sum = 0;
        for (const ProductVariant& variant : variants)
            sum += variant.quantity;
        product.quantity = sum;
    }
    return product;
}

qint64 countOf(DbConnection& db, const QString& sql)
{
    DbStatement statement = dialect::prepare(db, sql);
    return statement.step() ? statement.columnInt64(0) : 0;
}

void checkSearchLength(const char* operation, const QString& text)
{
    if (text.size() > kMaxSearchLength) {
        throw InvalidInputError(std::string(operation) + ": the search text has " + std::to_string(text.size())
                                + " characters, more than " + std::to_string(kMaxSearchLength));
    }
}

void checkLimit(const char* operation, int limit)
{
    if (limit < 1)
        throw InvalidInputError(std::string(operation) + ": the limit " + std::to_string(limit) + " is below 1");
}

// "%" + text + "%" for LIKE ... ESCAPE with a backslash: the text's own
// percent signs, underscores and backslashes are taken literally.
QString containsPattern(const QString& text)
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += QLatin1Char('%');
    for (const QChar ch : text) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += ch;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

// A list by name without regard to Latin case, then id: the rows after the
// key :afterName, :afterId, and the order with the page's :limit.
constexpr char kAfterNameAndId[] = " AND name COLLATE NOCASE >= :afterName COLLATE NOCASE"
                                   " AND (name COLLATE NOCASE > :afterName COLLATE NOCASE OR id > :afterId)";
constexpr char kByNameThenId[] = " ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT :limit";

// Binds the key a page of such a list starts after (any, when none) and its limit.
template <typename Key>
void bindPage(QVariantMap& values, const std::optional<Key>& after, int limit)
{
    values.insert(QStringLiteral("afterName"), after ? after->name : QString());
    values.insert(QStringLiteral("afterId"), after ? after->id : qint64(0));
    values.insert(QStringLiteral("limit"), limit);
}

// A page of customers or suppliers (see customerPage): one statement text
// per shape, each planned once. The planner walks the name index, which
// gives the order, and stops once the page is full.
template <typename Read>
auto partyPage(DbConnection& db, const char* operation, const QString& select, const QString& search,
               const std::optional<PartyPageKey>& after, int limit, Read read)
{
    checkSearchLength(operation, search);
    checkLimit(operation, limit);
    QString sql = select + QLatin1String(" WHERE 1 = 1");
    if (!search.isEmpty())
        sql += QLatin1String(" AND (instr(fold_case(name), :folded) > 0 OR instr(phone, :search) > 0)");
    if (after)
        sql += QLatin1String(kAfterNameAndId);
    sql += QLatin1String(kByNameThenId);

    QVariantMap values;
    values.insert(QStringLiteral("folded"), search.toLower());
    values.insert(QStringLiteral("search"), search);
    bindPage(values, after, limit);
    DbStatement statement = dialect::prepare(db, sql);
    statement.bindNamed(values);
    return rows::readEach(statement, read);
}

const QString& selectCustomers()
{
    static const QString sql = rows::select(rows::kCustomerColumns, "FROM customers");
    return sql;
}

int deleteById(DbConnection& db, const QString& sql, qint64 id)
{
    DbStatement remove = dialect::prepare(db, sql);
    remove.bindAll(id);
    return remove.execute();
}

} // namespace

QList<Product> allProducts(DbConnection& db)
{
    static const QString sql = rows::select(rows::kProductColumns, "FROM products ORDER BY name COLLATE NOCASE ASC");
    DbStatement statement = dialect::prepare(db, sql);
    return rows::readEach(statement, rows::readProduct);
}

QList<Product> searchProducts(DbConnection& db, const QString& query)
{
    static const QString sql =
        rows::select(rows::kProductColumns,
                     "FROM products WHERE name LIKE ?1 ESCAPE '\\' OR category LIKE ?1 ESCAPE '\\' "
                     "OR barcode LIKE ?1 ESCAPE '\\' ORDER BY name COLLATE NOCASE ASC, id ASC");
    checkSearchLength("searchProducts", query);
    DbStatement statement = dialect::prepare(db, sql);
    statement.bindAll(containsPattern(query));
    return rows::readEach(statement, rows::readProduct);
}

QStringList productCategories(DbConnection& db)
{
    // The distinct categories are walked on idx_products_category_name one
    // seek each, and each one's first product by name is one more seek, so
    // the cost follows the number of categories, not of products.
    static const QString sql =
        QStringLiteral("WITH RECURSIVE cats(category) AS ("
                       " SELECT min(category) FROM products WHERE category > ''"
                       " UNION ALL"
                       " SELECT (SELECT min(category) FROM products WHERE category > cats.category) FROM cats"
                       " WHERE cats.category IS NOT NULL) "
                       "SELECT c.category FROM cats c JOIN products p ON p.id = (SELECT id FROM products"
                       " WHERE category = c.category ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 1) "
                       "ORDER BY p.name COLLATE NOCASE ASC, p.id ASC");
    DbStatement statement = dialect::prepare(db, sql);
    QStringList categories;
    while (statement.step())
        categories.append(statement.columnText(0));
    return categories;
}

QList<Product> productPage(DbConnection& db, const ProductFilter& filter, const std::optional<ProductPageKey>& after,
                           int limit)
{
    checkSearchLength("getProductPage", filter.search);
    checkLimit("getProductPage", limit);
    // One statement text per shape of the filter, so that each is planned
    // on the index it can use: (category, name) for a category, (name) else;
    // the keyset bound is a range on that index.
    QString sql = rows::select(rows::kProductColumns, "FROM products WHERE 1 = 1");
    if (!filter.search.isEmpty())
        sql += QLatin1String(" AND (instr(fold_case(name), :folded) > 0 OR instr(barcode, :search) > 0)");
    if (!filter.category.isEmpty())
        sql += QLatin1String(" AND category = :category");
    if (after)
        sql += QLatin1String(kAfterNameAndId);
    sql += QLatin1String(kByNameThenId);

    QVariantMap values;
    values.insert(QStringLiteral("folded"), filter.search.toLower());
    values.insert(QStringLiteral("search"), filter.search);
    values.insert(QStringLiteral("category"), filter.category);
    bindPage(values, after, limit);
    DbStatement statement = dialect::prepare(db, sql);
    statement.bindNamed(values);
    return rows::readEach(statement, rows::readProduct);
}

std::optional<Product> productForScan(DbConnection& db, const QString& code)
{
    static const QString exactSql = rows::select(
        // "+name" keeps the name index out of it: the barcode index finds the
        // few rows with the code and they are sorted, whatever the
        // planner's statistics say about empty barcodes.
        rows::kProductColumns, "FROM products WHERE barcode = ? ORDER BY +name COLLATE NOCASE ASC, id ASC LIMIT 1");
    static const QString containsSql =
        rows::select(rows::kProductColumns,
                     "FROM products WHERE name LIKE ?1 ESCAPE '\\' OR category LIKE ?1 ESCAPE '\\' "
                     "OR barcode LIKE ?1 ESCAPE '\\' ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 1");
    checkSearchLength("findProductForScan", code);
    if (code.isEmpty())
        return std::nullopt;
    {
        DbStatement exact = dialect::prepare(db, exactSql);
        exact.bindAll(code);
        if (exact.step())
            return rows::readProduct(exact);
    }
    // The first result of searchProducts, without reading the others.
    DbStatement contains = dialect::prepare(db, containsSql);
    contains.bindAll(containsPattern(code));
    if (contains.step())
        return rows::readProduct(contains);
    return std::nullopt;
}

QList<Product> productsByIds(DbConnection& db, const QList<qint64>& ids)
{
    // One primary-key lookup per id on one compiled statement: the order of
    // the ids comes for free and no statement text depends on their number.
    static const QString sql = rows::select(rows::kProductColumns, "FROM products WHERE id = ?");
    QList<Product> products;
    QSet<qint64> seen;
    DbStatement statement = dialect::prepare(db, sql);
    for (const qint64 id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        statement.reset();
        statement.bindAll(id);
        if (statement.step())
            products.append(rows::readProduct(statement));
    }
    return products;
}

QList<Product> lowStockProducts(DbConnection& db, int limit)
{
    static const QString sql =
        rows::select(rows::kProductColumns, "FROM products WHERE quantity <= ? ORDER BY quantity ASC, id ASC LIMIT ?");
    DbStatement statement = dialect::prepare(db, sql);
    statement.bindAll(kLowStockLimit, std::max(limit, 0));
    return rows::readEach(statement, rows::readProduct);
}

qint64 lowStockCount(DbConnection& db)
{
    DbStatement statement = dialect::prepare(db, QStringLiteral("SELECT COUNT(*) FROM products WHERE quantity <= ?"));
    statement.bindAll(kLowStockLimit);
    return statement.step() ? statement.columnInt64(0) : 0;
}

qint64 productCount(DbConnection& db)
{
    return countOf(db, QStringLiteral("SELECT COUNT(*) FROM products"));
}

QList<ProductVariant> productVariants(DbConnection& db, qint64 productId)
{
    return variantsFor(db, {productId}).value(productId);
}

QHash<qint64, qint64> variantCounts(DbConnection& db)
{
    DbStatement statement =
        dialect::prepare(db, QStringLiteral("SELECT product_id, COUNT(*) FROM product_variants GROUP BY product_id"));
    QHash<qint64, qint64> counts;
    while (statement.step())
        counts.insert(statement.columnInt64(0), statement.columnInt64(1));
    return counts;
}

qint64 insertProductWithVariants(DbConnection& db, const Product& product, const QList<ProductVariant>& variants)
{
    checkVariantPairs("insertProductWithVariants", variants);
    DbTransaction transaction(db);
    checkProductFields("insertProductWithVariants", product);
    checkNewStock("insertProductWithVariants", product, variants);
    checkBarcodeFree(db, product.barcode, 0);
    const qint64 productId = insertNewRow(db, kInsertProduct, withVariantSum(product, variants).toMap());
    QList<ProductVariant> fresh = variants;
    for (ProductVariant& variant : fresh)
        variant.id.reset();
    insertVariants(db, productId, fresh);
    transaction.commit();
    return productId;
}

void updateProductWithVariants(DbConnection& db, const Product& product, qint64 quantityChange,
                               const QList<VariantChange>& variants)
{
    if (!product.id)
        throw InvalidInputError("updateProductWithVariants: the product has no id");
    const qint64 productId = *product.id;
    checkVariantPairs("updateProductWithVariants", variants);

    DbTransaction transaction(db);
    checkProductFields("updateProductWithVariants", product);
    checkBarcodeFree(db, product.barcode, productId);

    QSet<qint64> stored;
    {
        DbStatement ids = dialect::prepare(db, QStringLiteral("SELECT id FROM product_variants WHERE product_id = ?"));
        ids.bindAll(productId);
        while (ids.step())
            stored.insert(ids.columnInt64(0));
    }
    DbStatement anyVariant = dialect::prepare(db, QStringLiteral("SELECT 1 FROM product_variants WHERE id = ?"));
    const auto existsAnywhere = [&anyVariant](qint64 id) {
        anyVariant.reset();
        anyVariant.bindAll(id);
        return anyVariant.step();
    };
    QSet<qint64> named;
    for (const VariantChange& variant : variants) {
        if (!variant.id) {
            if (variant.removed)
                throw InvalidInputError("updateProductWithVariants: a variant to remove has no id");
            continue;
        }
        // A variant removed meanwhile (by another form): removing it again
        // does nothing, changing it cannot be done.
        if (!stored.contains(*variant.id) && !named.contains(*variant.id) && !existsAnywhere(*variant.id)) {
            if (variant.removed)
                continue;
            throw VariantGoneError("updateProductWithVariants: the variant " + std::to_string(*variant.id)
                                   + " was removed from the product " + std::to_string(productId));
        }
        if (!stored.contains(*variant.id) || named.contains(*variant.id)) {
            throw InvalidInputError("updateProductWithVariants: the variant " + std::to_string(*variant.id)
                                    + (named.contains(*variant.id) ? " is given twice" : " is not one of the product ")
                                    + (named.contains(*variant.id) ? std::string() : std::to_string(productId)));
        }
        named.insert(*variant.id);
    }
    // Changes within the stock bound; what they leave is checked once applied.
    checks::stockFigure("updateProductWithVariants", "quantity", 0, quantityChange);
    for (int i = 0; i < variants.size(); ++i) {
        if (!variants[i].removed)
            checks::stockFigure("updateProductWithVariants", "quantity", i + 1, variants[i].change);
    }

    DbStatement update = dialect::prepare(db, kUpdateProduct);
    update.bindNamed(product.toMap());
    if (update.execute() == 0)
        throw InvalidInputError("updateProductWithVariants: no product with id " + std::to_string(productId));

    // Removed first, so that a new row may take a removed row's size and colour.
    {
        DbStatement remove = dialect::prepare(db, QStringLiteral("DELETE FROM product_variants WHERE id = ?"));
        for (const VariantChange& variant : variants) {
            if (!variant.removed || !named.contains(*variant.id))
                continue;
            remove.reset();
            remove.bindAll(*variant.id);
            remove.execute();
        }
    }
    {
        DbStatement change = dialect::prepare(
            db,
            QStringLiteral("UPDATE product_variants SET size = ?, color = ?, quantity = quantity + ? WHERE id = ?"));
        for (const VariantChange& variant : variants) {
            if (!variant.id || variant.removed)
                continue;
            change.reset();
            change.bindAll(variant.size, variant.color, variant.change, *variant.id);
            change.execute();
        }
    }
    {
        // A new row whose size and colour a variant stored meanwhile (by
        // another till) already has adds its pieces to it rather than
        // doubling it.
        DbStatement merge = dialect::prepare(
            db,
            QStringLiteral("UPDATE product_variants SET quantity = quantity + ? WHERE id = (SELECT id FROM "
                           "product_variants WHERE product_id = ? AND trim(size) = ? AND trim(color) = ? "
                           "ORDER BY id LIMIT 1)"));
        DbStatement insert = dialect::prepare(db, kInsertVariant);
        for (const VariantChange& variant : variants) {
            if (variant.id)
                continue;
            merge.reset();
            merge.bindAll(variant.change, productId, variant.size.trimmed(), variant.color.trimmed());
            if (merge.execute() > 0)
                continue;
            insert.reset();
            insert.bindAll(productId, variant.size, variant.color, variant.change);
            insert.execute();
        }
    }
    {
        // A renamed row may meet a variant stored meanwhile under its new name.
        DbStatement twins =
            dialect::prepare(db,
                             QStringLiteral("SELECT trim(size), trim(color) FROM product_variants WHERE product_id = ? "
                                            "GROUP BY trim(size), trim(color) HAVING COUNT(*) > 1 LIMIT 1"));
        twins.bindAll(productId);
        if (twins.step()) {
            throw InvalidInputError("updateProductWithVariants: two variants of size \""
                                    + twins.columnText(0).toStdString() + "\" and colour \""
                                    + twins.columnText(1).toStdString() + "\"");
        }
    }
    {
        // With variants the product holds their sum, whatever moved meanwhile;
        // without, its own stock moves by the change typed.
        DbStatement quantity = dialect::prepare(
            db,
            QStringLiteral(
                "UPDATE products SET quantity = CASE WHEN EXISTS (SELECT 1 FROM product_variants WHERE product_id = ?1) "
                "THEN (SELECT SUM(quantity) FROM product_variants WHERE product_id = ?1) ELSE quantity + ?2 END "
                "WHERE id = ?1"));
        quantity.bindAll(productId, quantityChange);
        quantity.execute();
    }
    {
        // A server's column holds integers only; a file's may hold a real
        // another program wrote.
        DbStatement beyond = db.prepare(
            QStringLiteral(
                "SELECT COUNT(*) FROM (SELECT quantity FROM product_variants WHERE product_id = ?1 UNION ALL "
                "SELECT quantity FROM products WHERE id = ?1) AS figures WHERE ")
            + (db.isPostgres() ? QString() : QStringLiteral("typeof(quantity) <> 'integer' OR "))
            + QStringLiteral("quantity > ?2 OR quantity < -?2"));
        beyond.bindAll(productId, checks::kMaxStock);
        if (beyond.step() && beyond.columnInt64(0) > 0) {
            throw InvalidInputError("updateProductWithVariants", "quantity", 0,
                                    "the changes would leave a stock figure beyond the bound");
        }
    }
    transaction.commit();
}

int deleteProduct(DbConnection& db, qint64 productId)
{
    // One transaction, so a failure never leaves a product without its variants.
    DbTransaction transaction(db);
    deleteVariantsOf(db, productId);
    const int deleted = deleteById(db, QStringLiteral("DELETE FROM products WHERE id = ?"), productId);
    transaction.commit();
    return deleted;
}

QString assignInStoreBarcode(DbConnection& db, qint64 productId)
{
    DbTransaction transaction(db);
    {
        DbStatement own = dialect::prepare(db, QStringLiteral("SELECT barcode FROM products WHERE id = ?"));
        own.bindAll(productId);
        if (!own.step())
            throw InvalidInputError("assignInStoreBarcode: no product with id " + std::to_string(productId));
        const QString barcode = own.columnText(0);
        if (!barcode.trimmed().isEmpty())
            return barcode;
    }

    // The serials of the in-store codes the shop has, whoever made them: a
    // code printed by a scale or typed from an old tag counts as taken too.
    QSet<quint64> taken;
    quint64 highest = 0;
    {
        // A range of the barcode index rather than a scan of every product.
        DbStatement codes = dialect::prepare(
            db,
            QStringLiteral(
                "SELECT barcode FROM products WHERE barcode >= ? AND barcode <= ? AND length(barcode) = 13"));
        codes.bindAll(QStringLiteral("2000000000000"), QStringLiteral("2999999999999"));
        while (codes.step()) {
            const QString code = codes.columnText(0);
            if (!ean13::isValid(code))
                continue;
            const quint64 serial = code.mid(1, 11).toULongLong();
            taken.insert(serial);
            highest = std::max(highest, serial);
        }
    }
    // Past the highest; once the eleven digits run out, the lowest one free.
    constexpr quint64 kLastSerial = 99'999'999'999ULL;
    quint64 serial = highest < kLastSerial ? highest + 1 : 1;
    DbStatement used = dialect::prepare(db, QStringLiteral("SELECT 1 FROM products WHERE barcode = ? LIMIT 1"));
    QString code;
    for (;; ++serial) {
        if (serial > kLastSerial)
            throw InvalidInputError("assignInStoreBarcode: every in-store code is taken");
        if (taken.contains(serial))
            continue;
        code = ean13::inStore(serial);
        used.reset();
        used.bindAll(code);
        if (!used.step())
            break;
    }

    DbStatement store = dialect::prepare(db, QStringLiteral("UPDATE products SET barcode = ? WHERE id = ?"));
    store.bindAll(code, productId);
    store.execute();
    transaction.commit();
    return code;
}

namespace
{

constexpr int columnCount(const char* columns)
{
    int count = 1;
    for (; *columns; ++columns)
        count += *columns == ',' ? 1 : 0;
    return count;
}

// The stock list's variant count stands after a product's columns.
constexpr int kInventoryCountColumn = columnCount(rows::kProductColumns);

} // namespace

QList<InventoryRow> inventoryPage(DbConnection& db, const InventoryFilter& filter,
                                  const std::optional<ProductPageKey>& after, int limit)
{
    checkSearchLength("getInventoryPage", filter.search);
    checkLimit("getInventoryPage", limit);
    // One statement text per shape of the filter, each planned once. Without
    // a search the name index gives the order and a page stops after its
    // rows (a tab's products are common enough). With a search the table is
    // read in storage order and the matches sorted: walking the name index
    // fetches every row out of order, about three times the cost when few
    // products match, and a search that matches many is cheap either way.
    // Each row ends with its product's variant count: a range count on
    // idx_product_variants_product_id, made for the rows of the page only.
    QString sql = QLatin1String("SELECT ") + QLatin1String(rows::kProductColumns)
        + QLatin1String(", (SELECT COUNT(*) FROM product_variants v WHERE v.product_id = products.id)")
        + QLatin1String(filter.search.isEmpty() ? " FROM products WHERE 1 = 1"
                                                : " FROM products NOT INDEXED WHERE 1 = 1");
    if (!filter.search.isEmpty()) {
        // The text is lower-cased once; the barcode is compared as stored.
        sql += QLatin1String(" AND (instr(fold_case(name), :folded) > 0 OR instr(fold_case(category), :folded) > 0"
                             " OR instr(barcode, :folded) > 0)");
    }
    switch (filter.tab) {
    case stock::Tab::All:
        break;
    case stock::Tab::Low:
        sql += QLatin1String(" AND quantity <= :lowLimit");
        break;
    case stock::Tab::SoldOut:
        sql += QLatin1String(" AND quantity <= 0");
        break;
    }
    if (after)
        sql += QLatin1String(kAfterNameAndId);
    sql += QLatin1String(kByNameThenId);

    QVariantMap values;
    if (!filter.search.isEmpty())
        values.insert(QStringLiteral("folded"), filter.search.toLower());
    if (filter.tab == stock::Tab::Low)
        values.insert(QStringLiteral("lowLimit"), stock::kFixedLowLimit);
    bindPage(values, after, limit);
    DbStatement statement = dialect::prepare(db, sql);
    statement.bindNamed(values);
    return rows::readEach(statement, [](const DbStatement& row) {
        return InventoryRow{rows::readProduct(row), row.columnInt64(kInventoryCountColumn)};
    });
}

stock::Counts stockCounts(DbConnection& db)
{
    // Two range counts on idx_products_quantity.
    static const QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM products WHERE quantity BETWEEN 1 AND ?1),"
                                              " (SELECT COUNT(*) FROM products WHERE quantity <= 0)");
    DbStatement statement = dialect::prepare(db, sql);
    statement.bindAll(stock::kFixedLowLimit);
    stock::Counts counts;
    if (statement.step()) {
        counts.low = statement.columnInt64(0);
        counts.soldOut = statement.columnInt64(1);
    }
    return counts;
}

QHash<qint64, QList<ProductVariant>> variantsFor(DbConnection& db, const QList<qint64>& productIds)
{
    static const QString sql =
        rows::select(rows::kProductVariantColumns, "FROM product_variants WHERE product_id = ? ORDER BY id ASC");
    DbStatement statement = dialect::prepare(db, sql);
    QHash<qint64, QList<ProductVariant>> variants;
    for (const qint64 id : productIds) {
        if (variants.contains(id))
            continue;
        statement.reset();
        statement.bindAll(id);
        const QList<ProductVariant> found = rows::readEach(statement, rows::readProductVariant);
        if (!found.isEmpty())
            variants.insert(id, found);
    }
    return variants;
}

bool productHasSales(DbConnection& db, qint64 productId)
{
    DbStatement statement =
        dialect::prepare(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM sale_items WHERE product_id = ?)"));
    statement.bindAll(productId);
    return statement.step() && statement.columnInt64(0) != 0;
}

QList<Customer> allCustomers(DbConnection& db)
{
    static const QString sql =
        rows::select(rows::kCustomerColumns, "FROM customers ORDER BY name COLLATE NOCASE ASC, id ASC");
    DbStatement statement = dialect::prepare(db, sql);
    return rows::readEach(statement, rows::readCustomer);
}

QList<Customer> searchCustomers(DbConnection& db, const QString& text, int limit)
{
    return partyPage(db, "searchCustomers", selectCustomers(), text, std::nullopt, limit, rows::readCustomer);
}

QList<CustomerSummary> customerPage(DbConnection& db, const QString& search, const std::optional<PartyPageKey>& after,
                                    int limit)
{
    const QList<Customer> customers =
        partyPage(db, "getCustomerPage", selectCustomers(), search, after, limit, rows::readCustomer);
    QList<qint64> ids;
    ids.reserve(customers.size());
    for (const Customer& customer : customers)
        ids.append(customer.id.value_or(0));
    const QHash<qint64, double> balances = ledger::debtBalancesOf(db, ids);
    QList<CustomerSummary> page;
    page.reserve(customers.size());
    for (const Customer& customer : customers)
        page.append({customer, balances.value(customer.id.value_or(0), 0.0)});
    return page;
}

QList<Supplier> supplierPage(DbConnection& db, const QString& search, const std::optional<PartyPageKey>& after,
                             int limit)
{
    return partyPage(db, "getSupplierPage", rows::select(rows::kSupplierColumns, "FROM suppliers"), search, after,
                     limit, rows::readSupplier);
}

qint64 customerCount(DbConnection& db)
{
    return countOf(db, QStringLiteral("SELECT COUNT(*) FROM customers"));
}

qint64 insertCustomer(DbConnection& db, const Customer& customer)
{
    checks::name("insertCustomer", customer.name);
    return insertNewRow(db,
                        QStringLiteral("INSERT INTO customers (name, phone, email, address, notes, created_at) "
                                       "VALUES (:name, :phone, :email, :address, :notes, :created_at) RETURNING id"),
                        customer.toMap());
}

int updateCustomer(DbConnection& db, const Customer& customer)
{
    checks::name("updateCustomer", customer.name);
    DbStatement update = dialect::prepare(
        db,
        QStringLiteral("UPDATE customers SET name = :name, phone = :phone, email = :email, address = :address, "
                       "notes = :notes, created_at = :created_at WHERE id = :id"));
    update.bindNamed(customer.toMap());
    return update.execute();
}

int deleteCustomer(DbConnection& db, qint64 customerId)
{
    return deleteById(db, QStringLiteral("DELETE FROM customers WHERE id = ?"), customerId);
}

QList<Supplier> allSuppliers(DbConnection& db)
{
    static const QString sql = rows::select(rows::kSupplierColumns, "FROM suppliers ORDER BY name COLLATE NOCASE ASC");
    DbStatement statement = dialect::prepare(db, sql);
    return rows::readEach(statement, rows::readSupplier);
}

qint64 insertSupplier(DbConnection& db, const Supplier& supplier)
{
    checks::name("insertSupplier", supplier.name);
    return insertNewRow(db,
                        QStringLiteral("INSERT INTO suppliers (name, phone, address, notes, created_at) "
                                       "VALUES (:name, :phone, :address, :notes, :created_at) RETURNING id"),
                        supplier.toMap());
}

int updateSupplier(DbConnection& db, const Supplier& supplier)
{
    checks::name("updateSupplier", supplier.name);
    DbStatement update = dialect::prepare(
        db,
        QStringLiteral("UPDATE suppliers SET name = :name, phone = :phone, address = :address, notes = :notes, "
                       "created_at = :created_at WHERE id = :id"));
    update.bindNamed(supplier.toMap());
    return update.execute();
}

int deleteSupplier(DbConnection& db, qint64 supplierId)
{
    return deleteById(db, QStringLiteral("DELETE FROM suppliers WHERE id = ?"), supplierId);
}

} // namespace catalogue
