// Products with their variants, customers and suppliers: search and ordering
// as the screens see them, low stock, and the product saves that must store
// all of a product or none of it.
#include "support/db_fixture.h"

#include "services/database_service.h"

#include <gtest/gtest.h>

namespace
{

// Every call in these tests goes through DatabaseService::instance() rather than a service built
// for each test.
DatabaseService& service()
{
    return DatabaseService::instance();
}

// Price 25 and cost 12.5 are fixed so the round-trip test can compare them exactly. Category and
// barcode default to null QStrings when not given.
Product product(const QString& name, int quantity = 10, const QString& category = QString(),
                const QString& barcode = QString())
{
    Product p;
    p.name = name;
    p.price = 25;
    p.cost = 12.5;
    p.quantity = quantity;
    p.category = category;
    p.barcode = barcode;
    return p;
}

ProductVariant variant(const QString& size, const QString& color, int quantity)
{
    ProductVariant v;
    v.size = size;
    v.color = color;
    v.quantity = quantity;
    return v;
}

// Saves through the insert path that also takes variants and returns the id that awaitResult
// yields. An empty list stores the product alone.
qint64 store(const Product& p, const QList<ProductVariant>& variants = {})
{
    return awaitResult(service().insertProductWithVariants(p, variants));
}

QStringList names(const QList<Product>& products)
{
    QStringList result;
    for (const Product& p : products)
        result << p.name;
    return result;
}

// Renders each variant as size/color/quantity so a whole list compares in one equality. A missing
// color leaves two slashes together: size M, no color, quantity 3 gives "M//3".
QStringList labels(const QList<ProductVariant>& variants)
{
    QStringList result;
    for (const ProductVariant& v : variants)
        result << QStringLiteral("%1/%2/%3").arg(v.size, v.color).arg(v.quantity);
    return result;
}

} // namespace

// The second product holds the query word only in its category, and Cap matches "abc" only through
// its barcode, so search must look at name, category and barcode together.
TEST(Catalogue, SearchMatchesNameCategoryOrBarcodeAsSqliteLikeDoes)
{
    TempDatabase db;
    store(product(QStringLiteral("قميص أبيض"), 3, QStringLiteral("رجالي")));
    store(product(QStringLiteral("بنطال"), 3, QStringLiteral("قميص وبنطال")));
    store(product(QStringLiteral("Cap"), 3, QStringLiteral("accessories"), QStringLiteral("ABC-1")));
    store(product(QStringLiteral("scarf 100%"), 3, QString(), QStringLiteral("77_1")));

    struct Case
    {
        const char* query;
        QStringList expected; // in name order
    };
    // The expected lists follow the name order of getAllProducts, Latin before Arabic. The empty
    // query and "%" both return all four rows, and "7_1" still finds barcode "77_1". Latin case is
    // ignored ("cAP", "abc"), but one different Arabic letter gives no match.
    const Case cases[] = {
        {"قميص", {QStringLiteral("بنطال"), QStringLiteral("قميص أبيض")}},
        {"قمي", {QStringLiteral("بنطال"), QStringLiteral("قميص أبيض")}},
        {"قميض", {}}, // Arabic letters must match exactly
        {"abc", {QStringLiteral("Cap")}}, // barcode ABC-1, other letter case
        {"cAP", {QStringLiteral("Cap")}},
        {"",
         {QStringLiteral("Cap"), QStringLiteral("scarf 100%"), QStringLiteral("بنطال"), QStringLiteral("قميص أبيض")}},
        {"%",
         {QStringLiteral("Cap"), QStringLiteral("scarf 100%"), QStringLiteral("بنطال"), QStringLiteral("قميص أبيض")}},
        {"7_1", {QStringLiteral("scarf 100%")}},
        {"'; DROP TABLE products; --", {}},
    };
    // SCOPED_TRACE tags any failed expectation with the query that caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(names(awaitResult(service().searchProducts(QString::fromUtf8(c.query)))), c.expected);
    }
    // After every query, including the one carrying SQL text, all four rows must still be there,
    // so the query text was used only as a value.
    EXPECT_EQ(awaitResult(service().getAllProducts()).size(), 4);
}

TEST(Catalogue, NamesAreOrderedWithoutRegardToLatinCase)
{
    TempDatabase db;
    // The names go in out of order. The expected list puts "Apple" before "banana" before "Banana
    // split", so sorting ignores Latin case, and the Arabic name sorts after all Latin ones.
    for (const char* name : {"تفاح", "banana", "Apple", "cherry", "Banana split"})
        store(product(QString::fromUtf8(name)));
    EXPECT_EQ(names(awaitResult(service().getAllProducts())),
              (QStringList{QStringLiteral("Apple"), QStringLiteral("banana"), QStringLiteral("Banana split"),
                           QStringLiteral("cherry"), QStringLiteral("تفاح")}));

    // Each name is stored both as a customer and as a supplier, and both lists are expected in the
    // same case-insensitive order.
    for (const char* name : {"zaid", "Adel", "عمر"}) {
        Customer c;
        c.name = QString::fromUtf8(name);
        awaitResult(service().insertCustomer(c));
        Supplier s;
        s.name = QString::fromUtf8(name);
        awaitResult(service().insertSupplier(s));
    }
    const QStringList expected{QStringLiteral("Adel"), QStringLiteral("zaid"), QStringLiteral("عمر")};
    QStringList customers;
    for (const Customer& c : awaitResult(service().getAllCustomers()))
        customers << c.name;
    QStringList suppliers;
    for (const Supplier& s : awaitResult(service().getAllSuppliers()))
        suppliers << s.name;
    EXPECT_EQ(customers, expected);
    EXPECT_EQ(suppliers, expected);
}

TEST(Catalogue, LowStockIsFiveOrLessLowestFirst)
{
    TempDatabase db;
    // Of the quantities 6, 5, 0, 40, -2 and 1, only those at or below 5 count as low, zero and -2
    // included. They come back lowest first, so 6 and 40 drop out and four remain.
    for (int quantity : {6, 5, 0, 40, -2, 1})
        store(product(QStringLiteral("p%1").arg(quantity), quantity));
    QList<int> quantities;
    for (const Product& p : awaitResult(service().getLowStockProducts()))
        quantities << p.quantity;
    EXPECT_EQ(quantities, (QList<int>{-2, 0, 1, 5}));
    // The count must agree with the length of the list above.
    EXPECT_EQ(awaitResult(service().getLowStockCount()), 4);
}

TEST(Catalogue, ProductRoundTripsWithItsVariants)
{
    TempDatabase db;
    Product p = product(QStringLiteral("قميص"), 7, QStringLiteral("رجالي"), QStringLiteral("123"));
    p.description = QStringLiteral("قطن");
    // The timestamp carries 123 milliseconds, and it must come back equal, so the stored form
    // keeps millisecond precision.
    p.createdAt = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9, 123));
    const qint64 id =
        store(p, {variant(QStringLiteral("L"), QStringLiteral("أحمر"), 4), variant(QStringLiteral("M"), QString(), 3)});
    // This name sorts before the first product's, which puts the product under test at index 1 of
    // getAllProducts.
    store(product(QStringLiteral("بدون مقاسات")));

    const Product back = awaitResult(service().getAllProducts()).value(1);
    ASSERT_EQ(back.id, std::optional<qint64>(id));
    EXPECT_EQ(back.name, p.name);
    EXPECT_EQ(back.description, p.description);
    EXPECT_EQ(back.price, 25.0);
    EXPECT_EQ(back.cost, 12.5);
    EXPECT_EQ(back.quantity, 7);
    EXPECT_FALSE(back.imagePath.has_value());
    EXPECT_EQ(back.createdAt, p.createdAt);
    // An absent image path must be stored as SQL NULL and not as an empty string. typeof reports
    // "null" only in that case.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(image_path) FROM products WHERE id = ?"), {id}).toString(),
              QStringLiteral("null"));

    const QList<ProductVariant> variants = awaitResult(service().getProductVariants(id));
    // Variants come back in the order they were given. The one with no color returns an empty
    // color.
    EXPECT_EQ(labels(variants), (QStringList{QStringLiteral("L/أحمر/4"), QStringLiteral("M//3")}));
    EXPECT_EQ(variants.value(0).productId, std::optional<qint64>(id));
    const QHash<qint64, qint64> counts = awaitResult(service().getVariantCounts());
    // Counts map a product id to its number of variants. The product without variants has no entry
    // rather than a zero.
    EXPECT_EQ(counts, (QHash<qint64, qint64>{{id, 2}}));
}

TEST(Catalogue, SavingAProductReplacesAllItsVariants)
{
    TempDatabase db;
    const qint64 id = store(product(QStringLiteral("قميص"), 6),
                            {variant(QStringLiteral("S"), QString(), 1), variant(QStringLiteral("M"), QString(), 2),
                             variant(QStringLiteral("L"), QString(), 3)});
    const qint64 other = store(product(QStringLiteral("جاكيت")), {variant(QStringLiteral("XL"), QString(), 9)});
    // The first set of variants is kept so their ids can be compared after the save.
    const QList<ProductVariant> old = awaitResult(service().getProductVariants(id));

    Product edited = awaitResult(service().getAllProducts()).value(1);
    ASSERT_EQ(edited.id, std::optional<qint64>(id));
    edited.name = QStringLiteral("قميص كتان");
    edited.quantity = 5;
    edited.imagePath = QStringLiteral("/pics/product_1.png");
    // The list holds old.value(1), the stored M variant with its id, plus a new XL one. Afterwards
    // no id matches an old one, so the update drops every variant of the product and inserts the
    // given list as new rows.
    awaitResult(service().updateProductWithVariants(
        edited, {old.value(1), variant(QStringLiteral("XL"), QStringLiteral("أزرق"), 3)}));

    const QList<ProductVariant> now = awaitResult(service().getProductVariants(id));
    EXPECT_EQ(labels(now), (QStringList{QStringLiteral("M//2"), QStringLiteral("XL/أزرق/3")}));
    for (const ProductVariant& v : now) {
        for (const ProductVariant& o : old)
            EXPECT_NE(v.id, o.id);
    }
    const Product stored = awaitResult(service().getAllProducts()).value(1);
    EXPECT_EQ(stored.name, QStringLiteral("قميص كتان"));
    EXPECT_EQ(stored.quantity, 5);
    EXPECT_EQ(stored.imagePath, edited.imagePath);
    // The other product's variant is untouched, so the replacement reaches only the edited
    // product's id.
    EXPECT_EQ(labels(awaitResult(service().getProductVariants(other))), QStringList{QStringLiteral("XL//9")});

    // Without variants: the old ones go.
    awaitResult(service().updateProductWithVariants(stored, {}));
    EXPECT_TRUE(awaitResult(service().getProductVariants(id)).isEmpty());
    // Only the other product still has variants, so the map holds one entry.
    EXPECT_EQ(awaitResult(service().getVariantCounts()).size(), 1);
}

TEST(Catalogue, FailedProductSavesStoreNothing)
{
    TempDatabase db;
    const qint64 id = store(product(QStringLiteral("قميص"), 3),
                            {variant(QStringLiteral("S"), QString(), 1), variant(QStringLiteral("M"), QString(), 2)});

    // A new product whose second variant cannot be stored.
    db.failOnInsert(QStringLiteral("product_variants"), 2);
    // The error must reach the caller. Afterwards only the first product and its two variants
    // exist, so the product row inserted before the failing variant is undone as well.
    EXPECT_THROW(store(product(QStringLiteral("جديد")),
                       {variant(QStringLiteral("S"), QString(), 1), variant(QStringLiteral("M"), QString(), 1)}),
                 SqliteError);
    EXPECT_EQ(names(awaitResult(service().getAllProducts())), QStringList{QStringLiteral("قميص")});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM product_variants")).toInt(), 2);

    // An edit that fails half way keeps the product and its old variants.
    db.failOnInsert(QStringLiteral("product_variants"), 2);
    // The name is changed here so the check after the failure can show the product row kept its
    // old name.
    Product edited = awaitResult(service().getAllProducts()).value(0);
    edited.name = QStringLiteral("تغيّر");
    try {
        awaitResult(service().updateProductWithVariants(
            edited, {variant(QStringLiteral("L"), QString(), 1), variant(QStringLiteral("XL"), QString(), 1)}));
        // Reached only if updateProductWithVariants returned without throwing.
        FAIL() << "the injected failure did not reach the caller";
    } catch (const SqliteError& e) {
        // The message must carry the injected text, so the caller sees the underlying error and
        // not a different one.
        EXPECT_NE(std::string(e.what()).find("injected failure"), std::string::npos);
    }
    // Cleared so no injected insert failure stays armed for the steps below.
    db.clearInjectedFailures();
    EXPECT_EQ(names(awaitResult(service().getAllProducts())), QStringList{QStringLiteral("قميص")});
    EXPECT_EQ(labels(awaitResult(service().getProductVariants(id))),
              (QStringList{QStringLiteral("S//1"), QStringLiteral("M//2")}));

    // A delete whose second statement fails keeps the variants too.
    db.exec(QStringLiteral("CREATE TEMP TRIGGER keep_products BEFORE DELETE ON main.products "
                           "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // The trigger aborts only the product delete. The variants are still there afterwards, so
    // their delete, which ran first, was undone along with it.
    EXPECT_THROW(awaitResult(service().deleteProduct(id)), SqliteError);
    db.exec(QStringLiteral("DROP TRIGGER temp.keep_products"));
    EXPECT_EQ(awaitResult(service().getProductVariants(id)).size(), 2);

    // Returns 1 for the single product row removed, and its two variants go with it.
    EXPECT_EQ(awaitResult(service().deleteProduct(id)), 1);
    EXPECT_TRUE(awaitResult(service().getAllProducts()).isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM product_variants")).toInt(), 0);
}

TEST(Parties, ChangesReachOnlyTheNamedRow)
{
    TempDatabase db;
    Customer ahmad;
    ahmad.name = QStringLiteral("أحمد");
    ahmad.phone = QStringLiteral("0100");
    const qint64 ahmadId = awaitResult(service().insertCustomer(ahmad));
    Customer sara;
    sara.name = QStringLiteral("سارة");
    const qint64 saraId = awaitResult(service().insertCustomer(sara));
    // The sale is written directly in SQL pointing at ahmad's id, so the test can see what
    // deleting the customer does to it.
    db.exec(QStringLiteral("INSERT INTO sales (customer_id, total_amount, created_at) "
                           "VALUES (%1, 50, '2025-01-01T10:00:00.000')")
                .arg(ahmadId));

    ahmad.id = ahmadId;
    ahmad.phone = QStringLiteral("0111");
    ahmad.email = QStringLiteral("a@example.com");
    // Returns the number of rows changed. Only the row with ahmad's id changes, while Sara's phone
    // stays empty.
    EXPECT_EQ(awaitResult(service().updateCustomer(ahmad)), 1);
    const QList<Customer> customers = awaitResult(service().getAllCustomers());
    ASSERT_EQ(customers.size(), 2);
    // Customers come back in name order, which puts ahmad's row first.
    EXPECT_EQ(customers.value(0).phone, QStringLiteral("0111"));
    EXPECT_EQ(customers.value(0).email, QStringLiteral("a@example.com"));
    EXPECT_EQ(customers.value(1).phone, QString());

    EXPECT_EQ(awaitResult(service().deleteCustomer(ahmadId)), 1);
    // Deleting an id that is already gone returns 0 and throws nothing.
    EXPECT_EQ(awaitResult(service().deleteCustomer(ahmadId)), 0);
    EXPECT_EQ(awaitResult(service().getAllCustomers()).value(0).id, std::optional<qint64>(saraId));
    // The sale stays and still names the deleted customer.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT customer_id FROM sales")), QVariant(qlonglong(ahmadId)));

    Supplier supplier;
    supplier.name = QStringLiteral("مصنع النسيج");
    const qint64 supplierId = awaitResult(service().insertSupplier(supplier));
    // The id returned by the insert is set on the struct before updateSupplier is called.
    supplier.id = supplierId;
    supplier.address = QStringLiteral("القاهرة");
    EXPECT_EQ(awaitResult(service().updateSupplier(supplier)), 1);
    EXPECT_EQ(awaitResult(service().getAllSuppliers()).value(0).address, QStringLiteral("القاهرة"));
    // Returns 1 for the single supplier row removed, which leaves the supplier list empty.
    EXPECT_EQ(awaitResult(service().deleteSupplier(supplierId)), 1);
    EXPECT_TRUE(awaitResult(service().getAllSuppliers()).isEmpty());
}
