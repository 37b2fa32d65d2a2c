// Deliveries: stock raised on products and variants in one transaction, the
// product cost left alone, amounts kept to the cent, and a supplier's
// deliveries read back.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/db/areas/purchases.h"
#include "core/db/data_errors.h"
#include "support/stored.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace shop;

namespace
{

// Builds a purchase header with only supplier, total and time set. The default time is the moment
// of the call, so tests that read dates back pass an explicit one.
Purchase delivery(std::optional<qint64> supplierId, double total, const QDateTime& when = QDateTime::currentDateTime())
{
    Purchase p;
    p.supplierId = supplierId;
    p.totalAmount = total;
    p.createdAt = when;
    return p;
}

struct Shop
{
    TempDatabase db;
    // Members are initialised in declaration order, so db must stay declared first: addProduct and
    // variantId run against the database it opens. The plain product starts with 10 pieces at cost
    // 4, and the shirt has cost 30 and sizes M and L with 5 pieces each. In the expected stocks
    // below, the shirt's own quantity reads 10, the sum of its variants, even though 0 is passed
    // here.
    qint64 plain = addProduct(QStringLiteral("جورب"), 10, 4, 10);
    qint64 shirt = addProduct(QStringLiteral("قميص"), 50, 30, 0, {{"M", 5}, {"L", 5}});
    // m and l are read after shirt exists, which this member order guarantees.
    qint64 m = variantId(shirt, "M");
    qint64 l = variantId(shirt, "L");

    // Reads stock in the fixed order plain, shirt, M, L, so that a whole shop state is checked
    // with a single comparison.
    QList<int> stock()
    {
        return {productQty(plain), productQty(shirt), variantQty(shirt, "M"), variantQty(shirt, "L")};
    }
};

} // namespace

TEST(Purchases, StockRisesByTheLines)
{
    struct Case
    {
        const char* name;
        // A plain function pointer: captureless lambdas convert to it, and taking the Shop lets
        // each line use ids from that case's fresh database.
        QList<PurchaseItem> (*lines)(const Shop&);
        QList<int> expected; // plain, shirt, M, L
    };
    // For example, the variant case delivers 4 pieces of M: M goes 5 to 9 and the shirt 10 to 14,
    // while the plain product stays at 10. Two lines of L (2 and 3) raise L to 10 and the shirt to
    // 15.
    const Case cases[] = {
        {"plain product", [](const Shop& s) { return QList<PurchaseItem>{delivered(s.plain, 10, 3)}; }, {20, 10, 5, 5}},
        {"a variant raises variant and product",
         [](const Shop& s) { return QList<PurchaseItem>{delivered(s.shirt, 4, 20, s.m, "M")}; },
         {10, 14, 9, 5}},
        {"two lines of one variant add up",
         [](const Shop& s) {
             return QList<PurchaseItem>{delivered(s.shirt, 2, 20, s.l, "L"), delivered(s.shirt, 3, 21, s.l, "L")};
         },
         {10, 15, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Shop for each case, so the counts of purchases and items start from nothing.
        Shop shop;
        const QList<PurchaseItem> lines = c.lines(shop);
        // The header total of 123 differs from the lines' sum (10 x 3 = 30 in the first case), and
        // the insert still succeeds.
        const qint64 id = awaitResult(DataAreas::shared().purchases.insertPurchase(delivery(std::nullopt, 123), lines));
        EXPECT_EQ(shop.stock(), c.expected);
        EXPECT_EQ(count("purchases"), 1);
        // One stored item per line: the two lines of the same variant in the third case stay two
        // rows rather than being merged.
        EXPECT_EQ(awaitResult(stored::purchaseItems(id)).size(), lines.size());
        // The cost of a piece in the catalogue does not follow the delivery.
        EXPECT_EQ(scalar(QStringLiteral("SELECT cost FROM products WHERE id = ?"), {shop.shirt}).toDouble(), 30);
        EXPECT_EQ(scalar(QStringLiteral("SELECT cost FROM products WHERE id = ?"), {shop.plain}).toDouble(), 4);
    }
}

TEST(Purchases, DeliveriesOfASupplierNewestFirstWithTheirLines)
{
    Shop shop;
    // The supplier is written with raw SQL, and RETURNING hands back its new id.
    const qint64 supplierId =
        scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('Nile', '2025-01-01') RETURNING id"))
            .toLongLong();
    Purchase first = delivery(supplierId, 300, at(2025, 1, 5));
    first.notes = QStringLiteral("فاتورة 12");
    const qint64 older =
        awaitResult(DataAreas::shared().purchases.insertPurchase(first, {delivered(shop.plain, 10, 3)}));
    const qint64 newer = awaitResult(DataAreas::shared().purchases.insertPurchase(
        delivery(supplierId, 80, at(2025, 2, 5)),
        {delivered(shop.shirt, 4, 20, shop.m, "M"), delivered(shop.plain, 1, 3.5)}));
    // This delivery has no supplier and is dated newest, so it must not appear in the supplier's
    // list.
    awaitResult(DataAreas::shared().purchases.insertPurchase(delivery(std::nullopt, 50, at(2025, 3, 5)),
                                                             {delivered(shop.plain, 1, 3)}));

    const QList<Purchase> purchases = awaitResult(stored::purchasesBySupplier(supplierId));
    ASSERT_EQ(purchases.size(), 2);
    // The February delivery comes first although it was stored second, so ordering is by
    // createdAt, descending.
    EXPECT_EQ(purchases[0].id, newer);
    EXPECT_EQ(purchases[1].id, older);
    EXPECT_EQ(purchases[1].notes, QStringLiteral("فاتورة 12"));
    EXPECT_EQ(purchases[1].totalAmount, 300);
    EXPECT_EQ(purchases[1].createdAt, at(2025, 1, 5));

    // Items come back in the order they were given to insertPurchase.
    const QList<PurchaseItem> items = awaitResult(stored::purchaseItems(newer));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].variantId, shop.m);
    EXPECT_EQ(items[0].size, "M");
    // No colour is passed when the line is built above, yet Black is read back for the M variant
    // line.
    EXPECT_EQ(items[0].color, "Black");
    EXPECT_EQ(items[0].quantity, 4);
    EXPECT_EQ(items[1].unitCost, 3.5);
    // The plain product's line keeps no variant id.
    EXPECT_FALSE(items[1].variantId.has_value());
}

TEST(Purchases, FailureLeavesNoDeliveryAndNoStockChange)
{
    // Each pair names a table and whether the injected failure hits an insert into it or an update
    // of it.
    const char* const points[][2] = {{"purchase_items", "insert"}, {"product_variants", "update"}};
    for (const auto& point : points) {
        SCOPED_TRACE(point[0]);
        Shop shop;
        const QList<int> before = shop.stock();
        if (QLatin1String(point[1]) == QLatin1String("insert"))
            failOnInsert(point[0], 2);
        else
            failOnUpdate(point[0]);
        // Any std::exception is accepted here. The test then requires no purchase, no item and
        // unchanged stock, so whatever was written before the failure must be undone as well.
        EXPECT_THROW(
            awaitResult(DataAreas::shared().purchases.insertPurchase(
                delivery(std::nullopt, 10), {delivered(shop.plain, 5, 1), delivered(shop.shirt, 2, 1, shop.m, "M")})),
            std::exception);
        EXPECT_EQ(count("purchases"), 0);
        EXPECT_EQ(count("purchase_items"), 0);
        EXPECT_EQ(shop.stock(), before);
    }
}

// Each case stores a valid first line followed by the bad one, so refusal must cover the whole
// delivery, and the error must point at the second line, numbered from 1.
TEST(Purchases, BadLinesAreRefusedAndNothingIsStored)
{
    struct Case
    {
        const char* name;
        PurchaseItem (*line)(const Shop&, qint64 otherVariant);
    };
    const Case cases[] = {
        {"negative pieces", [](const Shop& s, qint64) { return delivered(s.plain, -2, 3); }},
        {"no pieces", [](const Shop& s, qint64) { return delivered(s.plain, 0, 3); }},
        {"a cost in fractions of a cent", [](const Shop& s, qint64) { return delivered(s.plain, 2, 0.375); }},
        {"a product that does not exist", [](const Shop&, qint64) { return delivered(999, 3, 1, 998, "XL"); }},
        {"negative cost", [](const Shop& s, qint64) { return delivered(s.plain, 2, -0.5); }},
        {"cost not a number", [](const Shop& s, qint64) { return delivered(s.plain, 2, std::nan("")); }},
        {"infinite cost",
         [](const Shop& s, qint64) { return delivered(s.plain, 2, std::numeric_limits<double>::infinity()); }},
        {"a variant of another product",
         [](const Shop& s, qint64 other) { return delivered(s.shirt, 2, 20, other, "M"); }},
        {"a product with variants but none named", [](const Shop& s, qint64) { return delivered(s.shirt, 2, 20); }},
        {"a variant gone with no variant of its size and colour left",
         [](const Shop& s, qint64) { return delivered(s.shirt, 2, 20, 999, "XL"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        // A second product with its own M variant supplies a variant id that does not belong to
        // the shirt. Its 2 pieces must also stay untouched.
        const qint64 trousers = addProduct(QStringLiteral("بنطلون"), 80, 40, 0, {{"M", 2}});
        const qint64 otherVariant = variantId(trousers, "M");
        const QList<int> before = shop.stock();
        const QList<PurchaseItem> lines = {delivered(shop.shirt, 1, 20, shop.l, "L"), c.line(shop, otherVariant)};
        try {
            awaitResult(DataAreas::shared().purchases.insertPurchase(delivery(std::nullopt, 100), lines));
            // Reaching this line means the delivery was stored although it should have been
            // refused.
            ADD_FAILURE() << "stored";
        } catch (const InvalidInputError& e) {
            // Only InvalidInputError is caught. Any other exception escapes and fails the test.
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
        EXPECT_EQ(count("purchases"), 0);
        EXPECT_EQ(count("purchase_items"), 0);
        EXPECT_EQ(shop.stock(), before);
        EXPECT_EQ(productQty(trousers), 2);
    }
}

// resaveVariants gives the shirt's variants new ids, so shop.m becomes stale. The line still lands
// on M through its size: M goes 5 to 8 and the shirt 10 to 13.
TEST(Purchases, LineOfAReplacedVariantFindsTheVariantOfTheSameSizeAndColour)
{
    Shop shop;
    resaveVariants(shop.shirt);
    // Without a changed id this test would show nothing about finding the variant by size and
    // colour.
    ASSERT_NE(variantId(shop.shirt, "M"), shop.m);
    awaitResult(DataAreas::shared().purchases.insertPurchase(delivery(std::nullopt, 10),
                                                             {delivered(shop.shirt, 3, 1, shop.m, "M")}));
    EXPECT_EQ(shop.stock(), (QList<int>{10, 13, 8, 5}));
}

// Whole cents up to the noise of a sum of doubles are stored exact; a
// fraction of a cent is refused (BadLinesAreRefusedAndNothingIsStored).
TEST(Purchases, TotalAndUnitCostAreStoredToTheCent)
{
    struct Case
    {
        const char* name;
        // In doubles, 0.1 + 0.2 is slightly above 0.3 and 0.1 + 0.7 is slightly below 0.8. The
        // stored values must equal the rounded ones exactly.
        double total, unitCost;
        double storedTotal, storedCost;
    };
    const Case cases[] = {
        {"sums of tenths that drifted", 0.1 + 0.2, 0.1 + 0.7, 0.3, 0.8},
        {"whole amounts unchanged", 300, 12, 300, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        const qint64 id = awaitResult(DataAreas::shared().purchases.insertPurchase(
            delivery(std::nullopt, c.total), {delivered(shop.plain, 2, c.unitCost)}));
        // Comparing QVariants requires the stored value to read back equal to the double given.
        EXPECT_EQ(scalar(QStringLiteral("SELECT total_amount FROM purchases WHERE id = ?"), {id}),
                  QVariant(c.storedTotal));
        EXPECT_EQ(scalar(QStringLiteral("SELECT unit_cost FROM purchase_items WHERE purchase_id = ?"), {id}),
                  QVariant(c.storedCost));
    }
}

// linesTotal is called directly on the items, with no database opened.
TEST(Purchases, LinesTotalIsASumOfCents)
{
    struct Case
    {
        const char* name;
        QList<QPair<int, double>> lines; // quantity, unit cost
        money::Cents expected;
    };
    // Worked values: 3 x 10 + 7 x 20 = 170 cents. 0.125 is taken as 13 cents and 1.005 as 100
    // before multiplying, giving 39 + 100 = 139. 2 x 550 - 550 = 550.
    const Case cases[] = {
        {"tenths that drift as doubles", {{3, 0.1}, {7, 0.2}}, 170},
        {"each cost taken to the cent first", {{3, 0.125}, {1, 1.005}}, 3 * 13 + 100},
        {"a negative quantity takes away", {{2, 5.5}, {-1, 5.5}}, 550},
        {"no lines", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PurchaseItem> items;
        // Product id 1 is used only to build the items, since nothing here is looked up.
        for (const auto& [quantity, cost] : c.lines)
            items << delivered(1, quantity, cost);
        EXPECT_EQ(purchases::linesTotal(items), c.expected);
    }
}

TEST(Purchases, SupplierHistoryPagedNewestFirstWithItsLines)
{
    Shop shop;
    // Suppliers are created with raw SQL, and the name is bound as a parameter.
    auto addSupplier = [](const char* name) {
        return scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES (?, '2025-01-01') RETURNING id"),
                      {QString::fromUtf8(name)})
            .toLongLong();
    };
    const qint64 nile = addSupplier("Nile");
    const qint64 delta = addSupplier("Delta");
    // Every delivery gets a total of 10, and only the supplier, time and lines vary.
    auto store = [&](std::optional<qint64> supplier, const QDateTime& when, const QList<PurchaseItem>& lines) {
        return awaitResult(DataAreas::shared().purchases.insertPurchase(delivery(supplier, 10, when), lines));
    };
    // Three of the same instant (ordered among themselves by id, the latest
    // stored first), one older and one newer; others' and unassigned
    // deliveries in between.
    const qint64 oldest = store(nile, at(2025, 1, 1), {delivered(shop.plain, 1, 1)});
    // This delivery has two lines, so its page row must carry both.
    const qint64 tieA = store(nile, at(2025, 2, 1), {delivered(shop.plain, 2, 1), delivered(shop.plain, 3, 1)});
    store(delta, at(2025, 2, 1), {delivered(shop.plain, 9, 1)});
    const qint64 tieB = store(nile, at(2025, 2, 1), {delivered(shop.shirt, 4, 1, shop.m, "M")});
    store(std::nullopt, at(2025, 2, 1), {delivered(shop.plain, 9, 1)});
    const qint64 tieC = store(nile, at(2025, 2, 1), {delivered(shop.plain, 6, 1)});
    const qint64 newest = store(nile, at(2025, 3, 1), {delivered(shop.plain, 5, 1)});

    // Walked two at a time, each page starting after the last of the one before.
    QList<qint64> order;
    QList<QList<qint64>> quantities;
    // No key yet: the first request starts from the newest delivery.
    std::optional<PurchasePageKey> after;
    // Capped at five rounds, so a key that never advances cannot loop forever. Five deliveries at
    // two a page need three pages, and an empty one would end the loop sooner.
    for (int page = 0; page < 5; ++page) {
        const QList<PurchaseWithLines> rows =
            awaitResult(DataAreas::shared().purchases.getSupplierPurchasesPage(nile, after, 2));
        if (rows.isEmpty())
            break;
        EXPECT_LE(rows.size(), 2);
        for (const PurchaseWithLines& row : rows) {
            // value_or(0) only guards the optional id, since stored rows carry an id.
            order << row.purchase.id.value_or(0);
            QList<qint64> pieces;
            for (const PurchaseItem& item : row.lines)
                pieces << item.quantity;
            quantities << pieces;
        }
        // The next page starts after the last row of this one. Within the tied instant, that row's
        // id decides where the next page resumes.
        after = PurchasePageKey::of(rows.last().purchase);
    }
    EXPECT_EQ(order, (QList<qint64>{newest, tieC, tieB, tieA, oldest}));
    // Lines stay grouped under their own delivery in stored order: tieA reads 2 then 3.
    EXPECT_EQ(quantities, (QList<QList<qint64>>{{5}, {6}, {4}, {2, 3}, {1}}));

    const QList<PurchaseWithLines> one =
        awaitResult(DataAreas::shared().purchases.getSupplierPurchasesPage(nile, std::nullopt, 10));
    ASSERT_EQ(one.size(), 5);
    // With every delivery on one page, index 2 is tieB, the only variant line.
    ASSERT_EQ(one[2].lines.size(), 1);
    EXPECT_EQ(one[2].lines[0].variantId, shop.m);
    EXPECT_EQ(one[2].purchase.createdAt, at(2025, 2, 1));

    // A supplier with no deliveries gives an empty page, not an error.
    EXPECT_TRUE(
        awaitResult(DataAreas::shared().purchases.getSupplierPurchasesPage(addSupplier("Empty"), std::nullopt, 10))
            .isEmpty());
    // A page size of 0 is refused as invalid input.
    EXPECT_THROW(awaitResult(DataAreas::shared().purchases.getSupplierPurchasesPage(nile, std::nullopt, 0)),
                 InvalidInputError);
}

TEST(Purchases, SupplierTotalsCountAndSumTheStoredTotals)
{
    Shop shop;
    const qint64 nile =
        scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('Nile', '2025-01-01') RETURNING id"))
            .toLongLong();
    const qint64 none =
        scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('None', '2025-01-01') RETURNING id"))
            .toLongLong();
    awaitResult(DataAreas::shared().purchases.insertPurchase(delivery(nile, 90), {delivered(shop.plain, 3, 20)}));
    // Nile's totals are 90 + 35.5 = 125.5. The unassigned 1000 below belongs to no supplier and is
    // left out.
    awaitResult(DataAreas::shared().purchases.insertPurchase(delivery(nile, 35.5), {delivered(shop.plain, 1, 35.5)}));
    awaitResult(
        DataAreas::shared().purchases.insertPurchase(delivery(std::nullopt, 1000), {delivered(shop.plain, 1, 1000)}));

    const SupplierPurchaseTotals totals = awaitResult(DataAreas::shared().purchases.getSupplierPurchaseTotals(nile));
    EXPECT_EQ(totals.count, 2);
    EXPECT_EQ(totals.spent, 125.5);
    // A supplier without deliveries reads a count of 0 and spends 0.
    const SupplierPurchaseTotals nothing = awaitResult(DataAreas::shared().purchases.getSupplierPurchaseTotals(none));
    EXPECT_EQ(nothing.count, 0);
    EXPECT_EQ(nothing.spent, 0);
}
