// Sales and returns: stored rows, stock movements of products and variants,
// the debt stored with a sale or lowered with a return, and all-or-nothing
// transactions when a statement fails part-way.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/db/data_errors.h"
#include "support/stored.h"

#include <gtest/gtest.h>

using namespace shop;

namespace
{

// Two products: a plain one with 10 pieces and one with sizes M and L of 5
// pieces each.
struct Shop
{
    // Declared first, so the temporary database is constructed before the product initializers
    // below run, and destroyed after them.
    TempDatabase db;
    qint64 plain = addProduct(QStringLiteral("جورب"), 10, 4, 10);
    qint64 shirt = addProduct(QStringLiteral("قميص"), 50, 30, 0, {{"M", 5}, {"L", 5}});
    // Members are initialized in declaration order, so `shirt` already holds its id when the
    // variant ids are looked up here. The ids are captured once and do not follow later changes to
    // the variant rows.
    qint64 m = variantId(shirt, "M");
    qint64 l = variantId(shirt, "L");

    struct Stock
    {
        int plain, shirt, m, l;
        // The defaulted equality lets EXPECT_EQ compare all four counts at once; PrintTo below
        // makes a mismatch readable.
        bool operator==(const Stock&) const = default;
    };
    // Each call reads the four quantities from the database again, so two calls bracket the effect
    // of whatever ran in between.
    Stock stock() { return {productQty(plain), productQty(shirt), variantQty(shirt, "M"), variantQty(shirt, "L")}; }
};

// Googletest finds this overload by argument-dependent lookup and uses it in failure messages
// instead of a byte dump.
void PrintTo(const Shop::Stock& s, std::ostream* os)
{
    *os << "{plain " << s.plain << ", shirt " << s.shirt << ", M " << s.m << ", L " << s.l << "}";
}

} // namespace

// Each case sells on a fresh Shop, so stock starts at {10, 10, 5, 5}. In the third case M drops
// 5-2=3, L drops 5-3=2, and the shirt product drops by both lines: 10-2-3=5.
TEST(Sales, StockFollowsTheLines)
{
    struct Case
    {
        const char* name;
        // plain, M and L pieces sold, one line each when not 0; `twice` repeats the M line
        int plain, m, l;
        Shop::Stock expected;
    };
    // The last case shows no floor at zero. Plain ends at 10-12=-2, M at 5-7=-2, and the shirt
    // product at 10-7=3.
    const Case cases[] = {
        {"plain product only", 2, 0, 0, {8, 10, 5, 5}},
        {"one variant lowers variant and product", 0, 2, 0, {10, 8, 3, 5}},
        {"two variants of one product add up", 0, 2, 3, {10, 5, 3, 2}},
        {"selling more than is on hand goes below zero", 12, 7, 0, {-2, 3, -2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        QList<SaleItem> lines;
        // A zero count adds no line at all, so a case only touches the rows it names.
        if (c.plain)
            lines << line(shop.plain, c.plain, 10);
        if (c.m)
            lines << line(shop.shirt, c.m, 50, shop.m, "M");
        if (c.l)
            lines << line(shop.shirt, c.l, 50, shop.l, "L");
        sell(sale(100), lines);
        EXPECT_EQ(shop.stock(), c.expected);
    }
}

// Every field given to the sale must come back unchanged from a fresh read, including the creation
// time and an absent customer.
TEST(Sales, SaleAndLinesAreStoredAsGiven)
{
    Shop shop;
    Sale s = sale(208.5, std::nullopt, at(2025, 3, 7, 9, 5), QStringLiteral("Omar"));
    s.discount = 5;
    s.tax = 13.5;
    s.paymentMethod = QStringLiteral("بطاقة");
    const qint64 id = sell(s, {line(shop.shirt, 2, 50, shop.m, "M", "قميص"), line(shop.plain, 1, 10)});

    const QList<Sale> sales = awaitResult(stored::allSales());
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].id, id);
    EXPECT_EQ(sales[0].totalAmount, 208.5);
    EXPECT_EQ(sales[0].discount, 5);
    EXPECT_EQ(sales[0].paymentMethod, QStringLiteral("بطاقة"));
    EXPECT_EQ(sales[0].sellerName, "Omar");
    EXPECT_EQ(sales[0].createdAt, s.createdAt);
    EXPECT_FALSE(sales[0].customerId.has_value());

    const QList<SaleItem> items = awaitResult(DataAreas::shared().sales.getSaleItems(id));
    ASSERT_EQ(items.size(), 2);
    // The items come back in the order they were passed, so index 0 is the shirt line and index 1
    // the plain one.
    EXPECT_EQ(items[0].productName, QStringLiteral("قميص"));
    EXPECT_EQ(items[0].variantId, shop.m);
    EXPECT_EQ(items[0].size, "M");
    EXPECT_EQ(items[0].quantity, 2);
    // A line sold without a variant keeps no variant id and gives an empty label.
    EXPECT_FALSE(items[1].variantId.has_value());
    EXPECT_EQ(items[1].variantLabel(), QString());
}

// Seven sales are stored out of order, with two at the same instant. The list must be
// non-increasing by time rather than strictly decreasing, so the order between the equal pair is
// not fixed.
TEST(Sales, NewestFirstAndRecentIsTheHeadOfTheList)
{
    TempDatabase db;
    const qint64 product = addProduct("p", 1, 0, 100);
    // Stored out of time order, two of them at the same instant.
    const QDateTime times[] = {at(2025, 1, 3), at(2025, 1, 1), at(2025, 1, 5), at(2025, 1, 3),
                               at(2025, 1, 2), at(2025, 1, 4), at(2025, 1, 6)};
    for (const QDateTime& t : times)
        sell(sale(1, std::nullopt, t), {line(product, 1, 1)});

    const QList<Sale> all = awaitResult(stored::allSales());
    ASSERT_EQ(all.size(), 7);
    for (int i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i - 1].createdAt, all[i].createdAt);
    EXPECT_EQ(all[0].createdAt, at(2025, 1, 6));

    // recentSales(n) must match the first n entries of the full list id by id. When n exceeds the
    // number of sales, as with 50 here, it returns all 7.
    const QList<Sale> recent = awaitResult(stored::recentSales(5));
    ASSERT_EQ(recent.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(recent[i].id, all[i].id);
    EXPECT_EQ(awaitResult(stored::recentSales(50)).size(), 7);
}

// The unpaid amount is passed next to the sale. A customer owing 158 of 208 gets one debt row of
// 158, with amount and remaining equal at first.
TEST(Sales, DebtForTheUnpaidRestIsStoredWithTheSale)
{
    enum class Outcome
    {
        Debt,
        NoDebt,
        Refused, // nothing stored at all
    };
    struct Case
    {
        const char* name;
        bool withCustomer;
        double unpaid;
        Outcome expected;
    };
    // Refused input stores nothing. That covers an unpaid part below a whole cent, a negative
    // unpaid part from overpaying, and an unpaid part with no customer to owe it. A walk-in sale
    // paid in full is accepted.
    const Case cases[] = {
        {"customer owes the rest", true, 158, Outcome::Debt},
        {"paid in full", true, 0, Outcome::NoDebt},
        {"a fraction of a cent unpaid", true, 0.004, Outcome::Refused},
        {"paid more than the total", true, -92, Outcome::Refused},
        {"walk-in customer owing the rest", false, 158, Outcome::Refused},
        {"walk-in customer paying in full", false, 0, Outcome::NoDebt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        const qint64 customer = addCustomer("Sara");
        const std::optional<qint64> customerId = c.withCustomer ? std::optional<qint64>(customer) : std::nullopt;
        auto storing = DataAreas::shared().sales.insertSale(sale(208, customerId), {line(shop.plain, 1, 208)},
                                                            customerId, c.unpaid);
        // A refusal must surface as InvalidInputError when the result is awaited, and must leave
        // neither a sale row nor a debt row behind.
        if (c.expected == Outcome::Refused) {
            EXPECT_THROW(awaitResult(std::move(storing)), InvalidInputError);
            EXPECT_EQ(count("sales"), 0);
            EXPECT_EQ(count("debts"), 0);
            continue;
        }
        const qint64 id = awaitResult(std::move(storing));
        const QList<QVariantMap> debts = rows(QStringLiteral("SELECT * FROM debts"));
        // Paying in full, with or without a customer, creates no debt row at all, not one with a
        // zero amount.
        ASSERT_EQ(debts.size(), c.expected == Outcome::Debt ? 1 : 0);
        if (c.expected == Outcome::Debt) {
            EXPECT_EQ(debts[0]["customer_id"].toLongLong(), customer);
            EXPECT_EQ(debts[0]["sale_id"].toLongLong(), id);
            EXPECT_EQ(debts[0]["amount"].toDouble(), 158);
            EXPECT_EQ(debts[0]["remaining"].toDouble(), 158);
        }
    }
}

// Where a statement of the sale transaction fails; nothing of the sale may stay.
struct FailurePoint
{
    const char* name;
    const char* table;
    int nthInsert; // 0: every UPDATE of the table fails instead
};

void PrintTo(const FailurePoint& p, std::ostream* os)
{
    *os << p.name;
}

// The fixture adds nothing; it exists only so the parameterized tests can receive a FailurePoint.
class SaleRollback : public ::testing::TestWithParam<FailurePoint>
{ };

// A fault is injected at one statement of the sale transaction. Every earlier statement must then
// be undone, so the tables stay empty and stock stays as read before.
TEST_P(SaleRollback, LeavesNoRowAndNoStockChange)
{
    Shop shop;
    const qint64 customer = addCustomer("Sara");
    const Shop::Stock before = shop.stock();
    const FailurePoint& p = GetParam();
    // A positive count makes only that numbered insert into the table fail. Zero makes its updates
    // fail, which hits the stock changes.
    if (p.nthInsert > 0)
        failOnInsert(p.table, p.nthInsert);
    else
        failOnUpdate(p.table);

    const QList<SaleItem> lines = {line(shop.plain, 1, 10), line(shop.shirt, 2, 50, shop.m, "M"),
                                   line(shop.shirt, 1, 50, shop.l, "L")};
    // Any exception is accepted here, because the failure comes from the injected fault rather
    // than from an input check.
    EXPECT_THROW(awaitResult(DataAreas::shared().sales.insertSale(sale(160, customer), lines, customer, 60)),
                 std::exception);

    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("sale_items"), 0);
    EXPECT_EQ(count("debts"), 0);
    EXPECT_EQ(shop.stock(), before);

    // The same sale goes through once the fault is gone.
    clearFailures(p.table);
    // Repeating the identical call proves the failed attempt left nothing that blocks it.
    awaitResult(DataAreas::shared().sales.insertSale(sale(160, customer), lines, customer, 60));
    EXPECT_EQ(count("sale_items"), 3);
    EXPECT_EQ(count("debts"), 1);
    // Plain ends at 10-1=9, M at 5-2=3 and L at 5-1=4. The shirt product drops by both variant
    // lines, 10-3=7. The one debt row is for the 60 left unpaid of 160.
    EXPECT_EQ(shop.stock(), (Shop::Stock{9, 7, 3, 4}));
}

// The name lambda turns each FailurePoint name into the test name. Googletest accepts only
// letters, digits and underscores there, so the names contain no spaces.
INSTANTIATE_TEST_SUITE_P(Points, SaleRollback,
                         ::testing::Values(FailurePoint{"SaleRow", "sales", 1},
                                           FailurePoint{"ThirdLine", "sale_items", 3}, FailurePoint{"Debt", "debts", 1},
                                           FailurePoint{"ProductStock", "products", 0},
                                           FailurePoint{"VariantStock", "product_variants", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// After the sale stock is {8, 7, 2, 5}. Returning 1 M raises both M and the shirt product by one;
// returning 2 plain raises plain back to 10.
TEST(Returns, PutPiecesBackOnVariantAndProduct)
{
    Shop shop;
    const qint64 saleId = sell(sale(170), {line(shop.shirt, 3, 50, shop.m, "M"), line(shop.plain, 2, 10)});
    const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId));
    ASSERT_EQ(shop.stock(), (Shop::Stock{8, 7, 2, 5}));

    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 50), {returnLine(sold[0], 1)}));
    EXPECT_EQ(shop.stock(), (Shop::Stock{8, 8, 3, 5}));
    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 20), {returnLine(sold[1], 2)}));
    EXPECT_EQ(shop.stock(), (Shop::Stock{10, 8, 3, 5}));

    // The sale's own rows are untouched.
    const QList<SaleItem> after = awaitResult(DataAreas::shared().sales.getSaleItems(saleId));
    EXPECT_EQ(after[0].quantity, 3);
    EXPECT_EQ(after[1].quantity, 2);
    EXPECT_EQ(awaitResult(stored::allSales()).value(0).totalAmount, 170);

    // Each return line records the sale line it came from, the variant and the unit price. The
    // plain line's variant column is SQL NULL.
    const QList<QVariantMap> stored = rows(QStringLiteral("SELECT * FROM return_items ORDER BY id"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0]["sale_item_id"].toLongLong(), *sold[0].id);
    EXPECT_EQ(stored[0]["variant_id"].toLongLong(), shop.m);
    EXPECT_EQ(stored[0]["unit_price"].toDouble(), 50);
    EXPECT_TRUE(stored[1]["variant_id"].isNull());
}

// Two returns against the same sale line add up per line: 2+1=3. Their refunds add up per sale:
// 100+49.75=149.75.
TEST(Returns, ReturnedQuantitiesAndAmounts)
{
    Shop shop;
    const qint64 first = sell(sale(170), {line(shop.shirt, 3, 50, shop.m, "M"), line(shop.plain, 2, 10)});
    const qint64 untouched = sell(sale(10), {line(shop.plain, 1, 10)});
    const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(first));

    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(first, 100), {returnLine(sold[0], 2)}));
    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(first, 49.75), {returnLine(sold[0], 1)}));

    const QMap<qint64, qint64> returned = awaitResult(DataAreas::shared().sales.getReturnedQuantities(first));
    EXPECT_EQ(returned, (QMap<qint64, qint64>{{*sold[0].id, 3}}));
    // A sale with no returns gives an empty map, a returned amount of 0, and no entry in the
    // per-sale totals.
    EXPECT_TRUE(awaitResult(DataAreas::shared().sales.getReturnedQuantities(untouched)).isEmpty());

    EXPECT_EQ(awaitResult(DataAreas::shared().sales.getReturnedAmountForSale(first)), 149.75);
    EXPECT_EQ(awaitResult(DataAreas::shared().sales.getReturnedAmountForSale(untouched)), 0.0);
    EXPECT_EQ(awaitResult(stored::returnedAmountsBySale()), (QMap<qint64, double>{{first, 149.75}}));
}

// The 250 sale leaves 200 on account. A refund of 50 lowers remaining to 150 while the original
// amount stays 200.
TEST(Returns, RefundLowersTheSaleDebtNeverBelowZero)
{
    Shop shop;
    const qint64 customer = addCustomer("Sara");
    const qint64 onAccount = awaitResult(DataAreas::shared().sales.insertSale(
        sale(250, customer), {line(shop.shirt, 5, 50, shop.m, "M")}, customer, 200));
    const qint64 paid =
        awaitResult(DataAreas::shared().sales.insertSale(sale(20, customer), {line(shop.plain, 2, 10)}, customer, 0));
    const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(onAccount));
    const QList<SaleItem> paidLines = awaitResult(DataAreas::shared().sales.getSaleItems(paid));
    auto debt = [&] { return rows(QStringLiteral("SELECT amount, remaining FROM debts")).value(0); };

    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(onAccount, 50, customer), {returnLine(sold[0], 1)}));
    EXPECT_EQ(debt()["remaining"].toDouble(), 150);
    EXPECT_EQ(debt()["amount"].toDouble(), 200);

    // This refund is on a sale that stored no debt, so the other sale's debt must not move.
    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(paid, 10, customer), {returnLine(paidLines[0], 1)}));
    EXPECT_EQ(debt()["remaining"].toDouble(), 150);

    // A refund of 200 against 150 remaining stops at 0 instead of going negative. It is not
    // recorded as a debt payment.
    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(onAccount, 200, customer), {returnLine(sold[0], 4)}));
    EXPECT_EQ(debt()["remaining"].toDouble(), 0);
    EXPECT_EQ(count("debt_payments"), 0);
    EXPECT_EQ(count("returns"), 3);
}

class ReturnRollback : public ::testing::TestWithParam<FailurePoint>
{ };

// The whole 110 of the sale is left on account. The check reads that remaining amount after the
// failed return, alongside the rows and the stock.
TEST_P(ReturnRollback, LeavesNoRowNoStockAndTheDebtAsItWas)
{
    Shop shop;
    const qint64 customer = addCustomer("Sara");
    const qint64 saleId = awaitResult(DataAreas::shared().sales.insertSale(
        sale(110, customer), {line(shop.shirt, 2, 50, shop.m, "M"), line(shop.plain, 1, 10)}, customer, 110));
    const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId));
    const Shop::Stock before = shop.stock();

    const FailurePoint& p = GetParam();
    if (p.nthInsert > 0)
        failOnInsert(p.table, p.nthInsert);
    else
        failOnUpdate(p.table);
    // Two lines are used, so the second return_items insert fails after the first has already run
    // inside the transaction.
    const QList<ReturnItem> lines = {returnLine(sold[0], 2), returnLine(sold[1], 1)};
    EXPECT_THROW(awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 110, customer), lines)),
                 std::exception);

    EXPECT_EQ(count("returns"), 0);
    EXPECT_EQ(count("return_items"), 0);
    EXPECT_EQ(shop.stock(), before);
    // With the Debt point, the UPDATE of debts fails; the remaining amount must still read the
    // full 110.
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining FROM debts")).toDouble(), 110);
    EXPECT_TRUE(awaitResult(DataAreas::shared().sales.getReturnedQuantities(saleId)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Points, ReturnRollback,
                         ::testing::Values(FailurePoint{"ReturnRow", "returns", 1},
                                           FailurePoint{"SecondLine", "return_items", 2},
                                           FailurePoint{"ProductStock", "products", 0},
                                           FailurePoint{"VariantStock", "product_variants", 0},
                                           FailurePoint{"Debt", "debts", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sale line keeps the old variant id. The return must still raise the new M row, leave L at 5,
// and raise the product.
TEST(Returns, LineOfAReplacedVariantFindsTheVariantOfTheSameSizeAndColour)
{
    Shop shop;
    const qint64 saleId = sell(sale(100), {line(shop.shirt, 2, 50, shop.m, "M")});
    const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId));

    // The product is saved again: its variant rows are replaced with new ids.
    resaveVariants(shop.shirt);
    // Without this guard the test could pass only because the ids happened to stay the same.
    ASSERT_NE(variantId(shop.shirt, "M"), shop.m);

    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 50), {returnLine(sold[0], 1)}));
    // M had 5-2=3 after the sale and is 4 after returning one. The product goes from 8 to 9.
    EXPECT_EQ(variantQty(shop.shirt, "M"), 4);
    EXPECT_EQ(variantQty(shop.shirt, "L"), 5);
    EXPECT_EQ(productQty(shop.shirt), 9);
}

// What a sale and a return store is a whole number of cents when the caller
// computed an amount in doubles and it carries the noise of binary
// fractions: totals, discount, tax, line prices, the debt and the lowering of
// the debt by a refund. Sums read back are exact in cents. (An amount that is
// not whole cents is refused: test_write_checks.)
TEST(Money, SalesAndReturnsStoreWholeCents)
{
    Shop shop;
    const qint64 customer = addCustomer("Sara");
    // Each amount is off from whole cents by a tiny binary error. After storing, it must compare
    // exactly equal to the rounded value.
    Sale s = sale(0.1 + 0.2 + 10, customer); // 10.300000000000001
    s.discount = 0.7 + 0.1; // 0.7999999999999999
    s.tax = 0.1 * 3; // 0.30000000000000004
    const qint64 id =
        awaitResult(DataAreas::shared().sales.insertSale(s, {line(shop.plain, 3, 1.1 * 3)}, customer, 0.1 + 0.2));
    const QVariantMap stored = rows(QStringLiteral("SELECT total_amount, discount, tax FROM sales")).value(0);
    EXPECT_EQ(stored["total_amount"].toDouble(), 10.3);
    EXPECT_EQ(stored["discount"].toDouble(), 0.8);
    EXPECT_EQ(stored["tax"].toDouble(), 0.3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT unit_price FROM sale_items")).toDouble(), 3.3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT amount FROM debts")).toDouble(), 0.3);

    const SaleItem sold = awaitResult(DataAreas::shared().sales.getSaleItems(id)).value(0);
    // Each refund is 0.1 scaled by 1.0000000001, so it is a bit more than 0.1. Three of them must
    // bring the 0.3 debt to exactly 0, and the returned total to exactly 0.3.
    for (double refund : {0.1, 0.1, 0.1}) {
        ReturnModel back = returnOf(id, refund * 1.0000000001, customer);
        awaitResult(DataAreas::shared().sales.storeReturn(back, {returnLine(sold, 1)}));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining FROM debts")).toDouble(), 0.0);
    EXPECT_EQ(awaitResult(DataAreas::shared().sales.getReturnedAmountForSale(id)), 0.3);
    EXPECT_EQ(awaitResult(stored::returnedAmountsBySale()).value(id), 0.3);
    // The expected 1030 equals the 10.30 total counted in cents.
    EXPECT_EQ(awaitResult(DataAreas::shared().ledger.getCustomerTotals(customer)).spent, 1030);
}
