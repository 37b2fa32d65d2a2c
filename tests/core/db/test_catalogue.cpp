// Products with their variants, customers and suppliers: search and ordering
// as the screens see them, low stock, and the product saves that must store
// all of a product or none of it.
#include "core/db/areas/data_areas.h"
#include "support/db_fixture.h"
#include "support/shop_builders.h"

#include "core/db/areas/catalogue.h"
#include "core/db/areas/ledger.h"
#include "core/db/data_errors.h"
#include "core/db/database_schema.h"
#include "core/db/database_service.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "support/stored.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <type_traits>

namespace
{

DatabaseService& service()
{
    return DatabaseService::instance();
}

// Builds an unsaved product with price 25 and cost 12.5, so a round trip can compare them. The id
// is left empty for the insert to assign. Category and barcode default to empty text, and the
// barcode rule lets empty barcodes repeat across products.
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

// An unsaved variant with no id or product id; insertProductWithVariants gives it both.
ProductVariant variant(const QString& size, const QString& color, int quantity)
{
    ProductVariant v;
    v.size = size;
    v.color = color;
    v.quantity = quantity;
    return v;
}

// A stored variant as the form saves it: renamed to `size` when given, its
// stock moved by `change`.
VariantChange changed(const ProductVariant& v, qint64 change, const QString& size = QString())
{
    // The change is added to the stored stock, not set. For example, changed(old[0], 3) takes S
    // from 1 to 4. The colour and the id are kept as stored.
    return VariantChange{v.id, size.isEmpty() ? v.size : size, v.color, change, false};
}

// A row added in the form.
VariantChange added(const QString& size, const QString& color, qint64 quantity)
{
    // No id marks a new row, and its quantity is its starting stock.
    return VariantChange{std::nullopt, size, color, quantity, false};
}

// The removed flag with the stored id; a removal without an id is refused in the refusal test
// below.
VariantChange removed(const ProductVariant& v)
{
    return VariantChange{v.id, v.size, v.color, 0, true};
}

// Inserts through the shared catalogue area and waits, returning the new product id. A refused or
// failing insert throws out of awaitResult, which the EXPECT_THROW calls rely on.
qint64 store(const Product& p, const QList<ProductVariant>& variants = {})
{
    return awaitResult(DataAreas::shared().catalogue.insertProductWithVariants(p, variants));
}

// Names in the order returned, so each comparison checks the order as well as the set.
QStringList names(const QList<Product>& products)
{
    QStringList result;
    for (const Product& p : products)
        result << p.name;
    return result;
}

// Each variant reads size/colour/quantity, so an empty colour shows as "M//3".
QStringList labels(const QList<ProductVariant>& variants)
{
    QStringList result;
    for (const ProductVariant& v : variants)
        result << QStringLiteral("%1/%2/%3").arg(v.size, v.color).arg(v.quantity);
    return result;
}

} // namespace

TEST(Catalogue, SearchMatchesNameCategoryOrBarcodeWithWildcardsTakenLiterally)
{
    // Each test opens its own TempDatabase before any DataAreas call, so it starts from an empty
    // shop.
    TempDatabase db;
    store(product(QStringLiteral("قميص أبيض"), 3, QStringLiteral("رجالي")));
    store(product(QStringLiteral("بنطال"), 3, QStringLiteral("قميص وبنطال")));
    store(product(QStringLiteral("Cap"), 3, QStringLiteral("accessories"), QStringLiteral("ABC-1")));
    store(product(QStringLiteral("scarf 100%"), 3, QString(), QStringLiteral("77_1")));
    store(product(QStringLiteral("belt"), 3, QString(), QStringLiteral("771\\9")));

    struct Case
    {
        const char* query;
        QStringList expected; // in name order
    };
    // "قميص" finds the white shirt by its name and the trousers by their category "قميص وبنطال".
    // The two come back in name order, the trousers first.
    const Case cases[] = {
        {"قميص", {QStringLiteral("بنطال"), QStringLiteral("قميص أبيض")}},
        {"قمي", {QStringLiteral("بنطال"), QStringLiteral("قميص أبيض")}},
        {"قميض", {}}, // Arabic letters must match exactly
        {"abc", {QStringLiteral("Cap")}}, // barcode ABC-1, other letter case
        {"cAP", {QStringLiteral("Cap")}},
        {"",
         {QStringLiteral("belt"), QStringLiteral("Cap"), QStringLiteral("scarf 100%"), QStringLiteral("بنطال"),
          QStringLiteral("قميص أبيض")}},
        // %, _ and \ are the characters themselves, not wildcards or escapes.
        {"%", {QStringLiteral("scarf 100%")}},
        {"0%", {QStringLiteral("scarf 100%")}},
        {"7_1", {QStringLiteral("scarf 100%")}},
        {"c_p", {}},
        {"\\", {QStringLiteral("belt")}},
        {"1\\9", {QStringLiteral("belt")}},
        {"'; DROP TABLE products; --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Queries are written as UTF-8 literals and turned into QString, so the Arabic text
        // reaches the search unchanged.
        EXPECT_EQ(names(awaitResult(stored::searchProducts(QString::fromUtf8(c.query)))), c.expected);
    }
    // After the quoted-SQL query the catalogue still holds all five products; that query was only
    // text to match.
    EXPECT_EQ(awaitResult(stored::allProducts()).size(), 5);
}

// Latin names sort ignoring case, so Apple, banana, Banana split and cherry interleave. The Arabic
// name sorts after all of them.
TEST(Catalogue, NamesAreOrderedWithoutRegardToLatinCase)
{
    TempDatabase db;
    for (const char* name : {"تفاح", "banana", "Apple", "cherry", "Banana split"})
        store(product(QString::fromUtf8(name)));
    EXPECT_EQ(names(awaitResult(stored::allProducts())),
              (QStringList{QStringLiteral("Apple"), QStringLiteral("banana"), QStringLiteral("Banana split"),
                           QStringLiteral("cherry"), QStringLiteral("تفاح")}));

    // Each name is stored both as a customer and as a supplier, so the two lists are checked
    // against one expected order.
    for (const char* name : {"zaid", "Adel", "عمر"}) {
        Customer c;
        c.name = QString::fromUtf8(name);
        awaitResult(DataAreas::shared().catalogue.insertCustomer(c));
        Supplier s;
        s.name = QString::fromUtf8(name);
        awaitResult(DataAreas::shared().catalogue.insertSupplier(s));
    }
    const QStringList expected{QStringLiteral("Adel"), QStringLiteral("zaid"), QStringLiteral("عمر")};
    QStringList customers;
    for (const Customer& c : awaitResult(stored::allCustomers()))
        customers << c.name;
    QStringList suppliers;
    for (const Supplier& s : awaitResult(DataAreas::shared().catalogue.getAllSuppliers()))
        suppliers << s.name;
    EXPECT_EQ(customers, expected);
    EXPECT_EQ(suppliers, expected);
}

// Low stock is five or fewer pieces, counting zero and negatives. Ids follow the insert order:
// 6→1, 5→2, 0→3, 40→4, -2→5, 1→6, 0→7.
TEST(Catalogue, LowStockIsFiveOrLessLowestFirst)
{
    TempDatabase db;
    for (int quantity : {6, 5, 0, 40, -2, 1, 0})
        store(product(QStringLiteral("p%1").arg(quantity), quantity));
    const auto quantities = [](int limit) {
        QStringList shown;
        for (const Product& p : awaitResult(DataAreas::shared().catalogue.getLowStockProducts(limit)))
            shown << QStringLiteral("%1:%2").arg(p.quantity).arg(p.id.value_or(0));
        return shown.join(QLatin1Char(' '));
    };
    // Equal quantities keep the order they were stored in; the limit cuts
    // the list, never the count.
    EXPECT_EQ(quantities(10), QStringLiteral("-2:5 0:3 0:7 1:6 5:2"));
    EXPECT_EQ(quantities(3), QStringLiteral("-2:5 0:3 0:7"));
    // A limit of zero gives an empty list here, while getProductPage refuses a page size of zero.
    EXPECT_EQ(quantities(0), QString());
    // The count still sees all five, whatever the limits asked above.
    EXPECT_EQ(awaitResult(stored::lowStockCount()), 5);
}

// A product and its variants come back as stored. That includes a creation time with milliseconds,
// and an absent image path stored as SQL NULL rather than empty text.
TEST(Catalogue, ProductRoundTripsWithItsVariants)
{
    TempDatabase db;
    Product p = product(QStringLiteral("قميص"), 7, QStringLiteral("رجالي"), QStringLiteral("123"));
    p.description = QStringLiteral("قطن");
    p.createdAt = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9, 123));
    const qint64 id =
        store(p, {variant(QStringLiteral("L"), QStringLiteral("أحمر"), 4), variant(QStringLiteral("M"), QString(), 3)});
    // "بدون مقاسات" sorts before "قميص" by name, so the product with variants sits at index 1.
    // This product also shows that variantCounts leaves out products without variants.
    store(product(QStringLiteral("بدون مقاسات")));

    const Product back = awaitResult(stored::allProducts()).value(1);
    ASSERT_EQ(back.id, std::optional<qint64>(id));
    EXPECT_EQ(back.name, p.name);
    EXPECT_EQ(back.description, p.description);
    EXPECT_EQ(back.price, 25.0);
    EXPECT_EQ(back.cost, 12.5);
    EXPECT_EQ(back.quantity, 7);
    EXPECT_FALSE(back.imagePath.has_value());
    EXPECT_EQ(back.createdAt, p.createdAt);
    // Reads the column directly, because Product's optional imagePath alone cannot tell NULL apart
    // from a conversion done on reading.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT image_path IS NULL FROM products WHERE id = ?"), {id}).toInt(), 1);

    const QList<ProductVariant> variants = awaitResult(DataAreas::shared().catalogue.getProductVariants(id));
    // Variants come back in stored order, L then M, with the empty colour kept empty.
    EXPECT_EQ(labels(variants), (QStringList{QStringLiteral("L/أحمر/4"), QStringLiteral("M//3")}));
    EXPECT_EQ(variants.value(0).productId, std::optional<qint64>(id));
    const QHash<qint64, qint64> counts = awaitResult(stored::variantCounts());
    EXPECT_EQ(counts, (QHash<qint64, qint64>{{id, 2}}));
}

// An edit changes, renames, removes and adds variants in one save. The product's stock becomes the
// sum of its variants, whatever quantity or change the form sent, and the creation time stays the
// first one stored.
TEST(Catalogue, SavingAProductKeepsItsVariantsAndCreationTime)
{
    TempDatabase db;
    const QDateTime created(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
    Product original = product(QStringLiteral("قميص"), 6);
    original.createdAt = created;
    const qint64 id = store(original,
                            {variant(QStringLiteral("S"), QString(), 1), variant(QStringLiteral("M"), QString(), 2),
                             variant(QStringLiteral("L"), QString(), 3)});
    const qint64 other = store(product(QStringLiteral("جاكيت")), {variant(QStringLiteral("XL"), QString(), 9)});
    const QList<ProductVariant> old = awaitResult(DataAreas::shared().catalogue.getProductVariants(id));
    ASSERT_EQ(old.size(), 3);

    // Price and name changed, S restocked, M renamed, L removed, XL added.
    Product edited = awaitResult(stored::allProducts()).value(1);
    ASSERT_EQ(edited.id, std::optional<qint64>(id));
    edited.name = QStringLiteral("قميص كتان");
    edited.price = 30;
    edited.quantity = 999; // not read: the variants decide
    edited.imagePath = QStringLiteral("/pics/product_1.png");
    edited.createdAt = QDateTime::currentDateTime();
    // S goes 1→4 and M becomes M2 at 2. L is deleted and XL is added with 3, so the product's
    // stock should be 4 + 2 + 3 = 9.
    awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(
        edited, 50, // not read either
        {changed(old[0], 3), changed(old[1], 0, QStringLiteral("M2")), removed(old[2]),
         added(QStringLiteral("XL"), QStringLiteral("أزرق"), 3)}));

    const QList<ProductVariant> now = awaitResult(DataAreas::shared().catalogue.getProductVariants(id));
    EXPECT_EQ(labels(now), (QStringList{QStringLiteral("S//4"), QStringLiteral("M2//2"), QStringLiteral("XL/أزرق/3")}));
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[0].id, old[0].id);
    EXPECT_EQ(now[1].id, old[1].id);
    EXPECT_GT(*now[2].id, *old[2].id) << "a removed variant's id is never reused";
    // The removed variant's row is gone, not just zeroed.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM product_variants WHERE id = ?"), {*old[2].id}).toInt(), 0);

    const Product stored = awaitResult(stored::allProducts()).value(1);
    EXPECT_EQ(stored.name, QStringLiteral("قميص كتان"));
    EXPECT_EQ(stored.price, 30.0);
    // 9 is the sum of the variants, neither the 999 set on the product nor the 50 passed as the
    // change.
    EXPECT_EQ(stored.quantity, 9);
    EXPECT_EQ(stored.imagePath, edited.imagePath);
    // The edited creation time is ignored and the stored one is kept.
    EXPECT_EQ(stored.createdAt, created);
    // The other product's XL variant with 9 pieces is untouched, so the save only reached its own
    // product's rows.
    EXPECT_EQ(labels(awaitResult(DataAreas::shared().catalogue.getProductVariants(other))),
              QStringList{QStringLiteral("XL//9")});

    // Without variants: the old ones go and the product's stock moves by the
    // change typed on its own quantity.
    QList<VariantChange> gone;
    for (const ProductVariant& v : now)
        gone << removed(v);
    // With every variant removed, the change of -4 applies to the stored 9, giving 5.
    awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(stored, -4, gone));
    EXPECT_TRUE(awaitResult(DataAreas::shared().catalogue.getProductVariants(id)).isEmpty());
    EXPECT_EQ(awaitResult(stored::allProducts()).value(1).quantity, 5);
    // Only the other product is left with variants.
    EXPECT_EQ(awaitResult(stored::variantCounts()).size(), 1);

    // A new product's quantity is the sum of its variants too.
    const qint64 added =
        store(product(QStringLiteral("بنطال"), 50),
              {variant(QStringLiteral("32"), QString(), 2), variant(QStringLiteral("34"), QString(), -1)});
    // A new product with variants stores 2 + (-1) = 1 as its quantity, not the 50 set on it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {added}).toInt(), 1);
}

// Each refused save must leave both tables exactly as before. An invalid variant set is refused as
// invalid input; a barcode held by another product is refused as a duplicate naming that product.
TEST(Catalogue, ProductSavesRefuseWhatAScanOrALineCouldNotTellApart)
{
    TempDatabase db;
    const qint64 shirt = store(product(QStringLiteral("قميص"), 0, QString(), QStringLiteral("111")),
                               {variant(QStringLiteral("M"), QStringLiteral("red"), 2)});
    const qint64 cap = store(product(QStringLiteral("قبعة"), 0), {variant(QStringLiteral("S"), QString(), 1)});
    store(product(QStringLiteral("جورب"), 4)); // empty barcode
    const ProductVariant shirtM = awaitResult(DataAreas::shared().catalogue.getProductVariants(shirt)).value(0);
    const ProductVariant capS = awaitResult(DataAreas::shared().catalogue.getProductVariants(cap)).value(0);
    Product capRecord = awaitResult(DataAreas::shared().catalogue.getProductsByIds({cap})).value(0);

    // Every row of both tables, in id order, so a partial write of any column would show as a
    // difference.
    const auto snapshot = [&db] {
        return std::make_pair(db.rows(QStringLiteral("SELECT * FROM products ORDER BY id")),
                              db.rows(QStringLiteral("SELECT * FROM product_variants ORDER BY id")));
    };
    const auto before = snapshot();

    enum class Refusal
    {
        Invalid,
        Barcode
    };
    struct Case
    {
        const char* name;
        std::function<QCoro::Task<void>()> save;
        Refusal refusal;
    };
    // A change of 0 on the product's own quantity, so only the variant list decides the outcome.
    const auto update = [](Product p, QList<VariantChange> variants) {
        return DataAreas::shared().catalogue.updateProductWithVariants(p, 0, variants);
    };
    // Wrapped in a coroutine that drops the returned id, so insert and update both give the
    // Task<void> that Case::save holds.
    const auto insert = [](Product p, QList<ProductVariant> variants) -> QCoro::Task<void> {
        co_await DataAreas::shared().catalogue.insertProductWithVariants(p, variants);
    };
    // The cap record with the shirt's barcode "111".
    Product capWithShirtBarcode = capRecord;
    capWithShirtBarcode.barcode = QStringLiteral("111");
    Product missing = capRecord;
    // 999 is none of the three stored ids.
    missing.id = 999;
    const QList<Case> cases = {
        {"another product's variant",
         [&] {
             // shirtM belongs to the shirt, so naming it in the cap's save must refuse the whole
             // save, not skip that row.
             return update(capRecord, {changed(capS, 0), changed(shirtM, 1)});
         },
         Refusal::Invalid},
        {"another product's variant removed", [&] { return update(capRecord, {removed(shirtM)}); }, Refusal::Invalid},
        {"a variant id given twice",
         [&] {
             // One id both changed and removed in the same save.
             return update(capRecord, {changed(capS, 0), removed(capS)});
         },
         Refusal::Invalid},
        {"a variant that does not exist",
         [&] {
             ProductVariant ghost = capS;
             ghost.id = 12345;
             return update(capRecord, {changed(ghost, 1)});
         },
         Refusal::Invalid},
        {"a removal without an id",
         [&] {
             return update(capRecord, {VariantChange{std::nullopt, QStringLiteral("S"), QString(), 0, true}});
         },
         Refusal::Invalid},
        {"a product that does not exist", [&] { return update(missing, {}); }, Refusal::Invalid},
        {"two rows of one size and colour on update",
         [&] {
             // " S " against the stored "S": the expected refusal shows that sizes are compared
             // after trimming spaces. The insert case compares "red" with "red " the same way.
             return update(capRecord, {changed(capS, 0), added(QStringLiteral(" S "), QString(), 4)});
         },
         Refusal::Invalid},
        {"two rows of one size and colour on insert",
         [&] {
             return insert(product(QStringLiteral("جديد")),
                           {variant(QStringLiteral("M"), QStringLiteral("red"), 1),
                            variant(QStringLiteral("M"), QStringLiteral("red "), 1)});
         },
         Refusal::Invalid},
        {"another product's barcode on update", [&] { return update(capWithShirtBarcode, {changed(capS, 0)}); },
         Refusal::Barcode},
        {"another product's barcode on insert",
         [&] { return insert(product(QStringLiteral("جديد"), 1, QString(), QStringLiteral("111")), {}); },
         Refusal::Barcode},
    };
    // Handlers are tried in order, so a duplicate-barcode refusal is matched by the first catch
    // before the general invalid-input one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            awaitResult(c.save());
            ADD_FAILURE() << "stored";
        } catch (const DuplicateBarcodeError& e) {
            EXPECT_EQ(c.refusal, Refusal::Barcode) << e.what();
            // The refusal names the product that already holds the barcode.
            EXPECT_EQ(e.otherProductName(), QStringLiteral("قميص").toStdString());
        } catch (const InvalidInputError& e) {
            EXPECT_EQ(c.refusal, Refusal::Invalid) << e.what();
        }
        // Checked after each case, so any earlier partial write would already fail the next
        // comparison.
        EXPECT_EQ(snapshot(), before) << "nothing stored";
    }

    // A product may keep its own barcode; empty barcodes never clash; the
    // same size and colour on two products is fine.
    Product shirtRecord = awaitResult(DataAreas::shared().catalogue.getProductsByIds({shirt})).value(0);
    shirtRecord.price = 40;
    // The shirt keeps its own barcode "111", which is no clash with itself.
    awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(shirtRecord, 0, {changed(shirtM, 0)}));
    // The cap gains M/red, the same size and colour as the shirt's variant, which is allowed
    // across products.
    awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(
        capRecord, 0, {changed(capS, 0), added(QStringLiteral("M"), QStringLiteral("red"), 1)}));
    store(product(QStringLiteral("حزام"), 1));
    // The cap, the socks and the belt all have empty barcodes, giving 3; only the shirt holds
    // "111".
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE barcode = ''")).toInt(), 3);
}

// A return finds its variant by the id stored on the sale line. After an edit through the form
// keeps that id, the piece goes back to the same variant even though another variant was renamed.
TEST(Catalogue, AnOldSaleLineIsReturnedToItsVariantAfterTheProductWasEdited)
{
    TempDatabase db;
    const qint64 id =
        shop::addProduct(QStringLiteral("قميص"), 50, 30, 0, {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 5}});
    const qint64 a = shop::variantId(id, QStringLiteral("A"));
    // One piece of A is sold, leaving 4.
    const qint64 saleId = shop::sell(shop::sale(50), {shop::line(id, 1, 50, a, QStringLiteral("A"))});
    const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId));
    ASSERT_EQ(shop::variantQty(id, QStringLiteral("A")), 4);

    // The price changes and the unsold B is renamed, through the form's save.
    Product edited = awaitResult(DataAreas::shared().catalogue.getProductsByIds({id})).value(0);
    edited.price = 60;
    const QList<ProductVariant> variants = awaitResult(DataAreas::shared().catalogue.getProductVariants(id));
    awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(
        edited, 0, {changed(variants[0], 0), changed(variants[1], 0, QStringLiteral("B2"))}));
    // changed() keeps each id, so A's variant id survives the save.
    ASSERT_EQ(shop::variantId(id, QStringLiteral("A")), a);

    // The returned piece brings A back to 5. B2 keeps its 5 and the product shows 10.
    awaitResult(DataAreas::shared().sales.storeReturn(shop::returnOf(saleId, 50), {shop::returnLine(sold[0], 1)}));
    EXPECT_EQ(shop::variantQty(id, QStringLiteral("A")), 5);
    EXPECT_EQ(shop::variantQty(id, QStringLiteral("B2")), 5);
    EXPECT_EQ(shop::productQty(id), 10);
    EXPECT_TRUE(awaitResult(DataAreas::shared().catalogue.productHasSales(id)));
    // id + 1 names no product here, so there are no sales for it.
    EXPECT_FALSE(awaitResult(DataAreas::shared().catalogue.productHasSales(id + 1)));
}

TEST(Catalogue, FailedProductSavesStoreNothing)
{
    TempDatabase db;
    const qint64 id = store(product(QStringLiteral("قميص"), 3),
                            {variant(QStringLiteral("S"), QString(), 1), variant(QStringLiteral("M"), QString(), 2)});

    // A new product whose second variant cannot be stored.
    db.failOnInsert(QStringLiteral("product_variants"), 2);
    EXPECT_THROW(store(product(QStringLiteral("جديد")),
                       {variant(QStringLiteral("S"), QString(), 1), variant(QStringLiteral("M"), QString(), 1)}),
                 DbError);
    EXPECT_EQ(names(awaitResult(stored::allProducts())), QStringList{QStringLiteral("قميص")});
    // Only the first product's two variants remain.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM product_variants")).toInt(), 2);

    // An edit that fails half way keeps the product and its old variants.
    db.failOnInsert(QStringLiteral("product_variants"), 2);
    Product edited = awaitResult(stored::allProducts()).value(0);
    edited.name = QStringLiteral("تغيّر");
    try {
        awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(
            edited, 0, {added(QStringLiteral("L"), QString(), 1), added(QStringLiteral("XL"), QString(), 1)}));
        FAIL() << "the injected failure did not reach the caller";
    } catch (const DbError& e) {
        // The injected message reaches the caller through DbError::what().
        EXPECT_NE(std::string(e.what()).find("injected failure"), std::string::npos);
    }
    // Cleared so that the later statements in this test run normally.
    db.clearInjectedFailures();
    EXPECT_EQ(names(awaitResult(stored::allProducts())), QStringList{QStringLiteral("قميص")});
    EXPECT_EQ(labels(awaitResult(DataAreas::shared().catalogue.getProductVariants(id))),
              (QStringList{QStringLiteral("S//1"), QStringLiteral("M//2")}));

    // A delete whose second statement fails keeps the variants too.
    if (db.onServer()) {
        // The server branch raises the error from a PL/pgSQL trigger, and SQLite uses
        // RAISE(ABORT). Either way, deleting the product row fails after its variants have been
        // deleted in the same call.
        db.exec(QStringLiteral("CREATE FUNCTION keep_products() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "RAISE EXCEPTION 'injected failure'; END $$; CREATE TRIGGER keep_products BEFORE "
                               "DELETE ON products FOR EACH ROW EXECUTE FUNCTION keep_products()"));
    } else {
        // A TEMP trigger may watch a table in main, hence main.products here and
        // temp.keep_products when it is dropped.
        db.exec(QStringLiteral("CREATE TEMP TRIGGER keep_products BEFORE DELETE ON main.products "
                               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    }
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.deleteProduct(id)), DbError);
    db.exec(db.onServer() ? QStringLiteral("DROP TRIGGER keep_products ON products")
                          : QStringLiteral("DROP TRIGGER temp.keep_products"));
    // Both variants are back, so the failed delete rolled back its first statement too.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getProductVariants(id)).size(), 2);

    // With the trigger gone, the delete reports one product removed and takes its variants with
    // it.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.deleteProduct(id)), 1);
    EXPECT_TRUE(awaitResult(stored::allProducts()).isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM product_variants")).toInt(), 0);
}

// Each update or delete reaches only the row with the given id and reports how many rows it
// changed. Deleting a customer leaves their sale in place.
TEST(Parties, ChangesReachOnlyTheNamedRow)
{
    TempDatabase db;
    Customer ahmad;
    ahmad.name = QStringLiteral("أحمد");
    ahmad.phone = QStringLiteral("0100");
    const qint64 ahmadId = awaitResult(DataAreas::shared().catalogue.insertCustomer(ahmad));
    Customer sara;
    sara.name = QStringLiteral("سارة");
    const qint64 saraId = awaitResult(DataAreas::shared().catalogue.insertCustomer(sara));
    // The sale is inserted directly and refers to the first customer's id.
    db.exec(QStringLiteral("INSERT INTO sales (customer_id, total_amount, created_at) "
                           "VALUES (%1, 50, '2025-01-01T10:00:00.000')")
                .arg(ahmadId));

    ahmad.id = ahmadId;
    ahmad.phone = QStringLiteral("0111");
    ahmad.email = QStringLiteral("a@example.com");
    // One row is changed, and the other customer's empty phone stays empty.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.updateCustomer(ahmad)), 1);
    const QList<Customer> customers = awaitResult(stored::allCustomers());
    ASSERT_EQ(customers.size(), 2);
    EXPECT_EQ(customers.value(0).phone, QStringLiteral("0111"));
    EXPECT_EQ(customers.value(0).email, QStringLiteral("a@example.com"));
    EXPECT_EQ(customers.value(1).phone, QString());

    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.deleteCustomer(ahmadId)), 1);
    // A second delete of the same id finds nothing and reports 0.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.deleteCustomer(ahmadId)), 0);
    EXPECT_EQ(awaitResult(stored::allCustomers()).value(0).id, std::optional<qint64>(saraId));
    // The sale stays and still names the deleted customer.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT customer_id FROM sales")), QVariant(qlonglong(ahmadId)));

    Supplier supplier;
    supplier.name = QStringLiteral("مصنع النسيج");
    const qint64 supplierId = awaitResult(DataAreas::shared().catalogue.insertSupplier(supplier));
    supplier.id = supplierId;
    supplier.address = QStringLiteral("القاهرة");
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.updateSupplier(supplier)), 1);
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getAllSuppliers()).value(0).address, QStringLiteral("القاهرة"));
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.deleteSupplier(supplierId)), 1);
    EXPECT_TRUE(awaitResult(DataAreas::shared().catalogue.getAllSuppliers()).isEmpty());
}

// ---------------------------------------------------------------------------
// The till: the grid's pages, its categories, a scan, a sale's products and
// the customer choice.

namespace
{

// One page of up to 1000 rows, more than any test here stores, so it stands for the whole grid.
QList<Product> wholeGrid(const ProductFilter& filter)
{
    return awaitResult(DataAreas::shared().catalogue.getProductPage(filter, std::nullopt, 1000));
}

// Every page of `size` in turn, until a short one.
QList<Product> pageByPage(const ProductFilter& filter, int size)
{
    QList<Product> all;
    std::optional<ProductPageKey> after;
    // The guard caps the loop at 100 pages in case paging keeps returning full pages.
    for (int guard = 0; guard < 100; ++guard) {
        const QList<Product> page = awaitResult(DataAreas::shared().catalogue.getProductPage(filter, after, size));
        all += page;
        // A short page is the last. A last page that is exactly full costs one more, empty,
        // request.
        if (page.size() < size)
            break;
        // The next page starts after the last row's name and id, the same pair the grid sorts by.
        after = ProductPageKey{page.last().name, *page.last().id};
    }
    return all;
}

QList<qint64> idsOf(const QList<Product>& products)
{
    QList<qint64> ids;
    for (const Product& p : products)
        ids << p.id.value_or(0);
    return ids;
}

QStringList customerNames(const QList<Customer>& customers)
{
    QStringList result;
    for (const Customer& c : customers)
        result << c.name;
    return result;
}

} // namespace

// The name matches in any case, even beyond ASCII. The barcode matches only in its stored case,
// the category must match exactly, and the category combines with the text.
TEST(Till, GridFilterMatchesNameInAnyCaseBarcodeExactlyAndCategory)
{
    TempDatabase db;
    const QString shirts = QStringLiteral("قمصان");
    store(product(QStringLiteral("abc shirt"), 3, shirts));
    store(product(QStringLiteral("Widget"), 3, QString(), QStringLiteral("abc1")));
    store(product(QStringLiteral("ÉCHARPE rouge"), 3, QStringLiteral("إكسسوار")));
    store(product(QStringLiteral("قميص أبيض"), 3, shirts, QStringLiteral("123")));
    store(product(QStringLiteral("Sale 50% off"), 3, QString(), QStringLiteral("X9")));
    store(product(QStringLiteral("Sale 500"), 3, QString(), QStringLiteral("Y_1")));

    struct Case
    {
        const char* search;
        const char* category;
        QStringList expected; // in name order
    };
    const Case cases[] = {
        {"",
         "",
         {QStringLiteral("abc shirt"), QStringLiteral("Sale 50% off"), QStringLiteral("Sale 500"),
          QStringLiteral("Widget"), QStringLiteral("ÉCHARPE rouge"), QStringLiteral("قميص أبيض")}},
        // The name ignores case; the barcode does not: abc1 is not ABC.
        {"ABC", "", {QStringLiteral("abc shirt")}},
        {"abc", "", {QStringLiteral("abc shirt"), QStringLiteral("Widget")}},
        // Case is ignored beyond ASCII, both ways.
        {"écharpe", "", {QStringLiteral("ÉCHARPE rouge")}},
        {"ÉCH", "", {QStringLiteral("ÉCHARPE rouge")}},
        {"12", "", {QStringLiteral("قميص أبيض")}},
        {"x9", "", {}},
        // Wildcards are literal.
        {"50%", "", {QStringLiteral("Sale 50% off")}},
        {"_", "", {QStringLiteral("Sale 500")}},
        {"%", "", {QStringLiteral("Sale 50% off")}},
        // The category is exact and combines with the text.
        {"", "قمصان", {QStringLiteral("abc shirt"), QStringLiteral("قميص أبيض")}},
        {"", "قمص", {}},
        {"قميص", "قمصان", {QStringLiteral("قميص أبيض")}},
        {"abc", "قمصان", {QStringLiteral("abc shirt")}},
        {"Widget", "قمصان", {}},
    };
    for (const Case& c : cases) {
        const ProductFilter filter{QString::fromUtf8(c.search), QString::fromUtf8(c.category)};
        SCOPED_TRACE(QStringLiteral("%1 | %2").arg(filter.search, filter.category).toStdString());
        // The whole grid and a page-by-page walk with size 1 must agree.
        EXPECT_EQ(names(wholeGrid(filter)), c.expected);
        EXPECT_EQ(names(pageByPage(filter, 1)), c.expected); // the keyset holds under the filter too
    }

    // A search over the allowed length and a page size of zero are both refused as invalid input.
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.getProductPage({QString(201, QLatin1Char('a')), {}},
                                                                          std::nullopt, 60)),
                 InvalidInputError);
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.getProductPage({}, std::nullopt, 0)), InvalidInputError);
}

// Products are sorted by name ignoring case, then by id. A page key taken inside a run of equal
// names must neither skip nor repeat products.
TEST(Till, GridPagesFollowEachOtherWithoutGapsOrRepeatsAcrossEqualNames)
{
    TempDatabase db;
    // Equal names (without regard to Latin case) in an order unlike their ids.
    for (const char* name : {"same", "Beta", "SAME", "alpha", "Same", "same", "gamma", "BETA", "Same"})
        store(product(QString::fromUtf8(name), 1, QStringLiteral("c")));

    const QList<Product> whole = wholeGrid({});
    ASSERT_EQ(whole.size(), 9);
    // Name without regard to case, then id.
    EXPECT_EQ(names(whole).mid(0, 3),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("BETA")}));
    // Each neighbouring pair must be in name order, or have equal names with rising ids.
    for (int i = 1; i < whole.size(); ++i) {
        const int byName = whole[i - 1].name.compare(whole[i].name, Qt::CaseInsensitive);
        EXPECT_TRUE(byName < 0 || (byName == 0 && *whole[i - 1].id < *whole[i].id)) << i;
    }
    // Sizes 9 and 10 cover a page exactly as long as the whole list and one longer. The 9 is
    // followed by one empty request.
    for (const int size : {1, 2, 4, 5, 9, 10}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(idsOf(pageByPage({}, size)), idsOf(whole));
        // Every product is in category "c", so "SAM" in "c" must give the same products as "sam"
        // in any category, page by page.
        EXPECT_EQ(idsOf(pageByPage({QStringLiteral("SAM"), QStringLiteral("c")}, size)),
                  idsOf(wholeGrid({QStringLiteral("sam"), {}})));
    }
}

// Categories are listed once each, in the order their first product appears by name then id, and
// empty or NULL categories are left out.
TEST(Till, CategoriesComeOnceInTheOrderOfTheirFirstProductByName)
{
    TempDatabase db;
    // By name then id: apple (C2), Apple (C1), Banana (none), banana (C3),
    // cherry (C2), Zebra (C1); C1 came first by id but not by name.
    store(product(QStringLiteral("Zebra"), 1, QStringLiteral("C1")));
    store(product(QStringLiteral("apple"), 1, QStringLiteral("C2")));
    store(product(QStringLiteral("Banana"), 1, QString()));
    store(product(QStringLiteral("banana"), 1, QStringLiteral("C3")));
    store(product(QStringLiteral("Apple"), 1, QStringLiteral("C1")));
    store(product(QStringLiteral("cherry"), 1, QStringLiteral("C2")));
    // The direct insert gives a NULL category to a name that sorts first, and that row must add no
    // entry.
    db.exec(QStringLiteral("INSERT INTO products (name, price, quantity, category, created_at) "
                           "VALUES ('aaa', 1, 1, NULL, '2025-01-01T00:00:00.000')"));

    // Traced by name: apple gives C2, Apple C1, Banana none, banana C3; cherry and Zebra only
    // repeat C2 and C1.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getProductCategories()),
              (QStringList{QStringLiteral("C2"), QStringLiteral("C1"), QStringLiteral("C3")}));

    // NULL <> '' is not true, so the 'aaa' row and the empty-category Banana stay. Neither counts
    // as a category, so the list is empty.
    db.exec(QStringLiteral("DELETE FROM products WHERE category <> ''"));
    EXPECT_TRUE(awaitResult(DataAreas::shared().catalogue.getProductCategories()).isEmpty());
}

// A scan takes a product whose barcode equals the code, the first by name if several do. Otherwise
// it takes the first product the search would list, using the search's own matching.
TEST(Till, ScanTakesTheExactBarcodeFirstThenTheFirstSearchResult)
{
    TempDatabase db;
    store(product(QStringLiteral("A item"), 1, QString(), QStringLiteral("91234")));
    store(product(QStringLiteral("B item"), 1, QString(), QStringLiteral("1234")));
    store(product(QStringLiteral("Z item"), 1, QString(), QStringLiteral("123")));
    store(product(QStringLiteral("twin b"), 0, QString(), QStringLiteral("777")));
    // Equal barcodes are refused on a save now; an older file may hold them.
    db.exec(QStringLiteral("INSERT INTO products (name, price, quantity, barcode, created_at) "
                           "VALUES ('Twin a', 25, 0, '777', '2025-01-01T00:00:00.000')"));
    store(product(QStringLiteral("Scarf"), 1, QStringLiteral("ABC wear"), QStringLiteral("S-1")));

    struct Case
    {
        const char* code;
        const char* expected; // nullptr: none
    };
    // "234" equals no barcode but is contained in 91234 and 1234, so the first by name wins: A
    // item.
    const Case cases[] = {
        {"123", "Z item"}, // exact, though two others contain it and come first by name
        {"1234", "B item"}, {"234", "A item"}, // no exact match: the first search result
        {"777", "Twin a"}, // equal barcodes: the first by name
        {"abc", "Scarf"}, // the search's own rules: category, Latin case ignored
        {"1_3", nullptr}, // _ is no wildcard
        {"%", nullptr},     {"999", nullptr},  {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<Product> found =
            awaitResult(DataAreas::shared().catalogue.findProductForScan(QString::fromUtf8(c.code)));
        if (c.expected) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->name, QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(found.has_value()) << found->name.toStdString();
        }
    }
    // An overlong code is refused like an overlong search.
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.findProductForScan(QString(201, QLatin1Char('1')))),
                 InvalidInputError);

    // The exact lookup is a search of the barcode index, not a scan of the
    // table (SQLite's plan; the server plans by its own statistics).
    if (db.onServer())
        return;
    // The unary plus on name keeps SQLite from picking a name index to satisfy ORDER BY, so the
    // first plan line should show the barcode index.
    const QList<QVariantMap> plan = db.rows(
        QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT id FROM products WHERE barcode = ? ORDER BY +name COLLATE NOCASE ASC, id ASC LIMIT 1"),
        {QStringLiteral("123")});
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_TRUE(
        plan.first().value(QStringLiteral("detail")).toString().contains(QStringLiteral("idx_products_barcode")))
        << plan.first().value(QStringLiteral("detail")).toString().toStdString();
}

// Products come back in the order of the ids asked. A repeated id comes once, an unknown id is
// skipped and an empty list gives an empty result.
TEST(Till, ProductsByIdsAreCurrentInTheOrderAskedAndSkipMissingOnes)
{
    TempDatabase db;
    const qint64 a = store(product(QStringLiteral("a"), 5));
    const qint64 b = store(product(QStringLiteral("b"), 5));
    const qint64 c = store(product(QStringLiteral("c"), 5));
    // Changed by SQL, so the quantity of 2 shows the row was read fresh.
    db.exec(QStringLiteral("UPDATE products SET quantity = 2 WHERE id = %1").arg(b));

    const QList<Product> found = awaitResult(DataAreas::shared().catalogue.getProductsByIds({c, a, 999, b, a}));
    EXPECT_EQ(idsOf(found), (QList<qint64>{c, a, b}));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[2].quantity, 2);
    EXPECT_TRUE(awaitResult(DataAreas::shared().catalogue.getProductsByIds({})).isEmpty());
}

// Customers match on name in any case or on phone, in the order of the customers list, with ties
// broken by id. The limit cuts that list.
TEST(Till, CustomerSearchMatchesNameOrPhoneInTheListOrderUpToTheLimit)
{
    TempDatabase db;
    const struct
    {
        const char* name;
        const char* phone;
    } people[] = {{"Zaid", "0100"}, {"adel", "0123"}, {"Ahmed 50%", ""},
                  {"عمر", "0150"},  {"Émile", "555"}, {"adel", "777"}};
    for (const auto& person : people) {
        Customer c;
        c.name = QString::fromUtf8(person.name);
        c.phone = QString::fromUtf8(person.phone);
        awaitResult(DataAreas::shared().catalogue.insertCustomer(c));
    }

    struct Case
    {
        const char* text;
        int limit;
        QStringList expected;
    };
    const QString adel = QStringLiteral("adel");
    // Empty text lists everyone: both adels by id, Ahmed, Zaid, then Émile and the Arabic name.
    // "01" finds the phones 0123, 0100 and 0150 in name order: adel, Zaid, عمر.
    const Case cases[] = {
        {"",
         50,
         {adel, adel, QStringLiteral("Ahmed 50%"), QStringLiteral("Zaid"), QStringLiteral("Émile"),
          QStringLiteral("عمر")}},
        {"", 2, {adel, adel}},
        {"01", 50, {adel, QStringLiteral("Zaid"), QStringLiteral("عمر")}},
        {"A", 50, {adel, adel, QStringLiteral("Ahmed 50%"), QStringLiteral("Zaid")}},
        {"A", 3, {adel, adel, QStringLiteral("Ahmed 50%")}},
        {"ÉMILE", 50, {QStringLiteral("Émile")}},
        {"émi", 50, {QStringLiteral("Émile")}},
        {"عم", 50, {QStringLiteral("عمر")}},
        {"50%", 50, {QStringLiteral("Ahmed 50%")}},
        {"_", 50, {}},
        {"%", 50, {QStringLiteral("Ahmed 50%")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(customerNames(
                      awaitResult(DataAreas::shared().catalogue.searchCustomers(QString::fromUtf8(c.text), c.limit))),
                  c.expected);
    }
    // The same order as the whole list, ties by id.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.searchCustomers(QString(), 50)).first().phone,
              QStringLiteral("0123"));
    EXPECT_EQ(customerNames(awaitResult(stored::allCustomers())), cases[0].expected);
    // A limit of zero is refused, not answered with an empty list.
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.searchCustomers(QString(), 0)), InvalidInputError);
}

namespace
{

QList<Product> productsOf(const QList<InventoryRow>& rows)
{
    QList<Product> products;
    for (const InventoryRow& row : rows)
        products << row.product;
    return products;
}

// One inventory page, keeping only the products of its rows.
QList<Product> inventoryPage(const InventoryFilter& filter, std::optional<ProductPageKey> after, int size)
{
    return productsOf(awaitResult(DataAreas::shared().catalogue.getInventoryPage(filter, after, size)));
}

// Walks the inventory page by page, like pageByPage above, keyed on the last row's name and id.
QList<Product> inventoryPages(const InventoryFilter& filter, int size)
{
    QList<Product> all;
    std::optional<ProductPageKey> after;
    for (int guard = 0; guard < 100; ++guard) {
        const QList<Product> page = inventoryPage(filter, after, size);
        all += page;
        if (page.size() < size)
            break;
        after = ProductPageKey{page.last().name, *page.last().id};
    }
    return all;
}

} // namespace

// The query is lower-cased and matched against the lower-cased name or category, and against the
// barcode as stored. The Low tab lists every product with five or fewer pieces, sold-out ones
// included, while SoldOut lists those at zero or below.
TEST(Stock, ListMatchesSearchAndTabAsTheFormerInMemoryFilterDid)
{
    TempDatabase db;
    store(product(QStringLiteral("shirt"), 8, QStringLiteral("Men")));
    store(product(QStringLiteral("Shirt blue"), 0));
    store(product(QStringLiteral("Cap"), 5, QStringLiteral("heads"), QStringLiteral("AB12")));
    store(product(QStringLiteral("قميص"), -3, QStringLiteral("ΣHIRTS"))); // Greek capital sigma
    store(product(QStringLiteral("belt 100%"), 2, QString(), QStringLiteral("x_1")));
    store(product(QStringLiteral("sock"), 1, QStringLiteral("men shirt")));

    using stock::Tab;
    struct Case
    {
        const char* search;
        Tab tab;
        QStringList expected; // in list order
    };
    // "SHIRT" finds sock through its category "men shirt" but not قميص, whose category lowers to
    // "σhirts". "AB" misses the stored barcode AB12, since the lowered "ab" differs in case, while
    // "12" matches it.
    const QList<Case> cases = {
        {"", Tab::All, {"belt 100%", "Cap", "shirt", "Shirt blue", "sock", "قميص"}},
        {"", Tab::Low, {"belt 100%", "Cap", "Shirt blue", "sock", "قميص"}},
        {"", Tab::SoldOut, {"Shirt blue", "قميص"}},
        {"SHIRT", Tab::All, {"shirt", "Shirt blue", "sock"}}, // name or category
        {"shirt", Tab::SoldOut, {"Shirt blue"}},
        {"shirt", Tab::Low, {"Shirt blue", "sock"}},
        {"σhirt", Tab::All, {"قميص"}}, // lower-casing is not only Latin
        {"AB", Tab::All, {}}, // the query is lower-cased, the barcode is not
        {"ab", Tab::All, {}},
        {"12", Tab::All, {"Cap"}},
        {"men", Tab::All, {"shirt", "sock"}},
        {"shirt ", Tab::All, {"Shirt blue"}}, // the trailing space counts
        {"%", Tab::All, {"belt 100%"}},
        {"_", Tab::All, {"belt 100%"}}, // in the barcode, taken literally
        {"ميص", Tab::All, {"قميص"}},
        {"nothing", Tab::All, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + stock::tabLabel(c.tab).toStdString());
        const InventoryFilter filter{QString::fromUtf8(c.search), c.tab};
        // Checked both as one page and one row at a time.
        EXPECT_EQ(names(inventoryPage(filter, std::nullopt, 100)), c.expected);
        EXPECT_EQ(names(inventoryPages(filter, 1)), c.expected) << "page by page";
    }
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.getInventoryPage({QString(201, QLatin1Char('a')), Tab::All},
                                                                            std::nullopt, 60)),
                 InvalidInputError);
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.getInventoryPage({}, std::nullopt, 0)), InvalidInputError);
}

TEST(Stock, PagesFollowEachOtherAcrossEqualNamesByIdAndCountsComeFromTheWholeCatalogue)
{
    TempDatabase db;
    // An empty shop gives default counts.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getStockCounts()), stock::Counts{});
    QList<qint64> ids;
    for (const auto& [name, quantity] : QList<std::pair<const char*, int>>{
             {"same", 5}, {"Beta", 0}, {"SAME", -3}, {"alpha", 6}, {"Same", 1}, {"same", 0}, {"gamma", 40}})
        ids << store(product(QString::fromUtf8(name), quantity));

    const QList<Product> whole = inventoryPage({}, std::nullopt, 100);
    // By name ignoring case: alpha, Beta, gamma, then the four "same" rows by id.
    EXPECT_EQ(idsOf(whole), (QList<qint64>{ids[3], ids[1], ids[6], ids[0], ids[2], ids[4], ids[5]}));
    for (const int size : {1, 2, 3, 7}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(idsOf(inventoryPages({}, size)), idsOf(whole));
        // Every "same" product has 5 or fewer pieces (5, -3, 1, 0), so the Low tab keeps all four
        // in id order.
        EXPECT_EQ(idsOf(inventoryPages({QStringLiteral("sam"), stock::Tab::Low}, size)),
                  (QList<qint64>{ids[0], ids[2], ids[4], ids[5]}));
    }

    // Low: 1 … 5 pieces (5 and 1); sold out: 0 or fewer (0, −3, 0), never low.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getStockCounts()), (stock::Counts{2, 3}));

    const qint64 withSizes =
        store(product(QStringLiteral("x")),
              {variant(QStringLiteral("S"), QString(), 1), variant(QStringLiteral("M"), QString(), 1),
               variant(QStringLiteral("L"), QString(), 1)});
    const qint64 other = store(product(QStringLiteral("y")), {variant(QStringLiteral("S"), QString(), 1)});
    // Each row of a page comes with its product's variant count, on a search
    // (the table read in storage order) and on a page after a key alike.
    const auto countsOf = [](const QList<InventoryRow>& rows) {
        QHash<qint64, qint64> counts;
        for (const InventoryRow& row : rows)
            counts.insert(row.product.id.value_or(0), row.variantCount);
        return counts;
    };
    const QHash<qint64, qint64> counts =
        countsOf(awaitResult(DataAreas::shared().catalogue.getInventoryPage({}, std::nullopt, 100)));
    EXPECT_EQ(counts.value(withSizes), 3);
    EXPECT_EQ(counts.value(other), 1);
    // -1 as the default tells an absent row from a present row with no variants.
    EXPECT_EQ(counts.value(ids[0], -1), 0);
    EXPECT_EQ(countsOf(awaitResult(DataAreas::shared().catalogue.getInventoryPage(
                  {QStringLiteral("x"), stock::Tab::All}, std::nullopt, 60))),
              (QHash<qint64, qint64>{{withSizes, 3}}));
    // After the key (x, its id) only y follows by name.
    EXPECT_EQ(countsOf(awaitResult(DataAreas::shared().catalogue.getInventoryPage(
                  {}, ProductPageKey{QStringLiteral("x"), withSizes}, 60))),
              (QHash<qint64, qint64>{{other, 1}}));

    // withSizes is asked twice, ids[0] has no variants and 9999 does not exist, so only two keys
    // come back.
    const QHash<qint64, QList<ProductVariant>> variants =
        awaitResult(DataAreas::shared().catalogue.getVariantsFor({withSizes, ids[0], withSizes, other, 9999}));
    EXPECT_EQ(variants.keys().size(), 2) << "only the ids asked, products without variants absent";
    QStringList sizes;
    for (const ProductVariant& v : variants.value(withSizes))
        sizes << v.size;
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")})) << "stored order";
    EXPECT_EQ(variants.value(other).size(), 1);
}

// The customers and suppliers lists, on a connection without the worker.
namespace
{

// A connection to a new, empty shop in memory.
struct PartyDb
{
    // An in-memory SQLite connection with the schema and no worker. The catalogue and ledger
    // functions are called on it directly.
    SqliteConnection db{QStringLiteral(":memory:")};
    PartyDb() { createSchema(db); }

    // Binds the values to positions 1, 2 and so on, in order.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        DbStatement statement = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
        statement.execute();
    }

    // The same name and phone as a customer and as a supplier, under one id.
    void addBoth(qint64 id, const char* name, const char* phone)
    {
        // The same row goes into both tables under one id, so customer and supplier pages can
        // share one expected list.
        for (const char* table : {"customers", "suppliers"}) {
            exec(QStringLiteral("INSERT INTO %1 (id, name, phone, created_at) VALUES (?, ?, ?, '2025-01-01')")
                     .arg(QLatin1String(table)),
                 {id, QString::fromUtf8(name), QString::fromUtf8(phone)});
        }
    }

    // A debt of the customer with `remaining` left of it.
    void addDebt(qint64 customer, double amount, double remaining)
    {
        // The debt has no sale, and remaining is what is still owed.
        exec(QStringLiteral("INSERT INTO debts (customer_id, sale_id, amount, remaining, created_at) "
                            "VALUES (?, NULL, ?, ?, '2025-01-01')"),
             {customer, amount, remaining});
    }
};

template <typename Row>
qint64 idOf(const Row& row)
{
    // A CustomerSummary wraps the customer, while Supplier rows carry id and name themselves.
    if constexpr (std::is_same_v<Row, CustomerSummary>)
        return row.customer.id.value_or(0);
    else
        return row.id.value_or(0);
}

template <typename Row>
QString nameOf(const Row& row)
{
    if constexpr (std::is_same_v<Row, CustomerSummary>)
        return row.customer.name;
    else
        return row.name;
}

// Every row of `read` for `search`, read `size` at a time by key.
template <typename Read>
auto pageByKey(Read read, const QString& search, int size)
{
    // The list type of whatever read returns, so one walker serves both customer summaries and
    // suppliers.
    decltype(read(search, std::nullopt, size)) all;
    std::optional<PartyPageKey> after;
    for (int guard = 0; guard < 100; ++guard) {
        const auto page = read(search, after, size);
        all += page;
        if (page.size() < size)
            break;
        // Each next page starts after the last row's name and id.
        after = PartyPageKey{nameOf(page.last()), idOf(page.last())};
    }
    return all;
}

template <typename Row>
QList<qint64> partyIds(const QList<Row>& rows)
{
    QList<qint64> ids;
    for (const Row& row : rows)
        ids << idOf(row);
    return ids;
}

} // namespace

TEST(PartyPages, CustomersAndSuppliersMatchNameInAnyCaseOrPhoneAsTypedInNameThenIdOrder)
{
    PartyDb shop;
    shop.addBoth(1, "Zaid", "0100 555");
    shop.addBoth(2, "adel", "0123");
    shop.addBoth(3, "ADEL", "\u0660\u0661\u0660\u0660"); // a phone typed in Arabic-Indic digits
    shop.addBoth(4, "Ahmed 50%", "");
    shop.addBoth(5, "عمر", "0150");
    shop.addBoth(6, "Émile", "555");
    shop.addBoth(7, "", "999");
    shop.addBoth(8, "ΣΟΦΙΑ", "");
    // Only the customer's phone becomes NULL; the supplier keeps "". Both lists must still give
    // the same ids.
    shop.exec(QStringLiteral("UPDATE customers SET phone = NULL WHERE id = 4")); // an older file's row

    struct Case
    {
        const char* search;
        QList<qint64> expected; // in list order
    };
    // The empty name comes first, then adel 2, ADEL 3, Ahmed 4 and Zaid 1, then Émile, the Greek
    // name and the Arabic one. The Arabic-Indic phone matches only the same digits.
    const Case cases[] = {
        {"", {7, 2, 3, 4, 1, 6, 8, 5}},
        {"A", {2, 3, 4, 1}}, // any case
        {"ÉMILE", {6}},
        {"émi", {6}},
        {"σοφ", {8}}, // folding is not only Latin
        {"عم", {5}},
        {"01", {2, 1, 5}}, // phones as stored
        {"\u0660\u0661", {3}}, // digits are compared as typed
        {"0100555", {}}, // the phone's space counts
        {"555", {1, 6}},
        {" adel", {}}, // the text is not trimmed
        {"adel ", {}},
        {"%", {4}}, // no wildcards
        {"_", {}},
        {"nothing", {}},
    };
    // Both lambdas fit the page readers to pageByKey's call shape.
    const auto customers = [&shop](const QString& search, std::optional<PartyPageKey> after, int limit) {
        return catalogue::customerPage(shop.db, search, after, limit);
    };
    const auto suppliers = [&shop](const QString& search, std::optional<PartyPageKey> after, int limit) {
        return catalogue::supplierPage(shop.db, search, after, limit);
    };
    for (const Case& c : cases) {
        const QString search = QString::fromUtf8(c.search);
        SCOPED_TRACE(c.search);
        EXPECT_EQ(partyIds(customers(search, std::nullopt, 100)), c.expected);
        EXPECT_EQ(partyIds(suppliers(search, std::nullopt, 100)), c.expected);
        for (const int size : {1, 2, 3}) {
            EXPECT_EQ(partyIds(pageByKey(customers, search, size)), c.expected) << size << " a page";
            EXPECT_EQ(partyIds(pageByKey(suppliers, search, size)), c.expected) << size << " a page";
        }
        // The checkout's choice of a customer follows the same rule.
        QList<qint64> chosen;
        // searchCustomers on the same connection must give the same ids in the same order.
        for (const Customer& customer : catalogue::searchCustomers(shop.db, search, 100))
            chosen << customer.id.value_or(0);
        EXPECT_EQ(chosen, c.expected);
    }

    // One character over the limit is refused, and so is a page size of zero.
    const QString tooLong(catalogue::kMaxSearchLength + 1, QLatin1Char('a'));
    EXPECT_THROW(customers(tooLong, std::nullopt, 60), InvalidInputError);
    EXPECT_THROW(suppliers(tooLong, std::nullopt, 60), InvalidInputError);
    EXPECT_THROW(customers(QString(), std::nullopt, 0), InvalidInputError);
    EXPECT_THROW(suppliers(QString(), std::nullopt, 0), InvalidInputError);
}

TEST(PartyPages, PagesFollowEachOtherAcrossEqualNamesWithoutGapsOrRepeats)
{
    PartyDb shop;
    // Names equal but for Latin case sort by id; the key after a row of such a
    // name must neither skip nor repeat the others.
    const char* names[] = {"same", "Beta", "SAME", "alpha", "Same", "same", "gamma", "beta", "Alpha"};
    // Ids 10, 20 … 90 follow the names in order, so ids and name order differ.
    for (qint64 id = 1; id <= qint64(std::size(names)); ++id)
        shop.addBoth(id * 10, names[id - 1], "");
    // alpha 40, Alpha 90, Beta 20, beta 80, gamma 70, then the four "same" names by id.
    const QList<qint64> order{40, 90, 20, 80, 70, 10, 30, 50, 60};
    for (const int size : {1, 2, 3, 4, 9, 10}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(
            partyIds(pageByKey([&shop](const QString& search, std::optional<PartyPageKey> after,
                                       int limit) { return catalogue::customerPage(shop.db, search, after, limit); },
                               QString(), size)),
            order);
        EXPECT_EQ(
            partyIds(pageByKey([&shop](const QString& search, std::optional<PartyPageKey> after,
                                       int limit) { return catalogue::supplierPage(shop.db, search, after, limit); },
                               QStringLiteral("SAM"), size)),
            (QList<qint64>{10, 30, 50, 60}));
    }
    // A key whose row is gone (deleted meanwhile) still places the next page.
    const QList<Supplier> after =
        catalogue::supplierPage(shop.db, QString(), PartyPageKey{QStringLiteral("BETA"), 85}, 3);
    EXPECT_EQ(partyIds(after), (QList<qint64>{70, 10, 30}));
}

TEST(PartyPages, EachCustomerOfAPageCarriesItsBalanceAsTheLedgerSumsIt)
{
    PartyDb shop;
    shop.addBoth(1, "a owing", "");
    shop.addBoth(2, "b settled", "");
    shop.addBoth(3, "c none", "");
    shop.addBoth(4, "d cents", "");
    shop.addBoth(5, "e dust", "");
    shop.addDebt(1, 100, 100);
    shop.addDebt(1, 60, 49.5);
    shop.addDebt(2, 80, 0);
    shop.addDebt(4, 0.3, 0.1);
    shop.addDebt(4, 0.3, 0.2); // 0.1 + 0.2 to the cent: 0.30
    shop.addDebt(5, 1, 0.004); // below half a cent, from an older file: paid
    // 100 + 49.5 = 149.5 for a. The cents customer's 0.1 + 0.2 must come out as exactly 0.3, and
    // 0.004 is below half a cent, so it shows 0.
    const QList<double> expected{149.5, 0, 0, 0.3, 0};

    const QMap<qint64, double> ledgerSays = ledger::getAllDebtBalances(shop.db);
    for (const int size : {1, 2, 5}) {
        SCOPED_TRACE(size);
        const QList<CustomerSummary> all =
            pageByKey([&shop](const QString& search, std::optional<PartyPageKey> after,
                              int limit) { return catalogue::customerPage(shop.db, search, after, limit); },
                      QString(), size);
        ASSERT_EQ(all.size(), expected.size());
        for (int i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].balance, expected[i]) << all[i].customer.name.toStdString();
            // Each balance must equal the ledger's own sum. A customer missing from the ledger's
            // map counts as 0.
            EXPECT_EQ(all[i].balance, ledgerSays.value(idOf(all[i]), 0.0)) << all[i].customer.name.toStdString();
        }
    }
    // A search's page carries the balances of its own customers.
    const QList<CustomerSummary> found = catalogue::customerPage(shop.db, QStringLiteral("CENTS"), std::nullopt, 60);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].balance, 0.3);
}

TEST(PartyPages, BalancesOfManyCustomersAreReadInChunksWithoutLosingAny)
{
    PartyDb shop;
    QList<qint64> ids;
    for (qint64 id = 1; id <= 1201; ++id)
        ids << id;
    // Only these five customers exist, each owing id/100, spread from the first to the last of the
    // 1201 ids asked.
    for (const qint64 owing : {1, 500, 501, 1000, 1201}) {
        shop.exec(QStringLiteral("INSERT INTO customers (id, name, created_at) VALUES (?, 'x', '2025-01-01')"),
                  {owing});
        shop.addDebt(owing, owing, owing / 100.0);
    }
    const QHash<qint64, double> balances = ledger::debtBalancesOf(shop.db, ids);
    // Ids with no customer or debt are absent from the result, not 0.
    EXPECT_EQ(balances, (QHash<qint64, double>{{1, 0.01}, {500, 5}, {501, 5.01}, {1000, 10}, {1201, 12.01}}));
    EXPECT_TRUE(ledger::debtBalancesOf(shop.db, {}).isEmpty());
    // The repeated 501 gives one entry, and id 2 has no row.
    EXPECT_EQ(ledger::debtBalancesOf(shop.db, {501, 2, 501}), (QHash<qint64, double>{{501, 5.01}}));
}
