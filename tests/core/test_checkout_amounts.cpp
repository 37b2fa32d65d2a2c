// The checkout's amounts: tax on the subtotal before the discount, the
// discount set by the last control used, the change or the rest owed, the
// lit chip, and what blocks confirming; all in whole cents.
#include "models/checkout_amounts.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace
{

using Problem = CheckoutAmounts::FieldProblem;

// One user action: a quick chip (its percent, 0 for "no discount"), or a
// text typed into the manual discount or the paid field.
struct Chip
{
    int percent;
};
struct Manual
{
    const char* text;
};
struct Paid
{
    const char* text;
};
using Action = std::variant<Chip, Manual, Paid>;

// Dispatches one action to its setter; Paid falls to the else branch, so std::get cannot throw for
// the three alternatives. Actions apply in list order, which matters because the last discount
// control wins.
void apply(CheckoutAmounts& amounts, const Action& action)
{
    if (const auto* chip = std::get_if<Chip>(&action))
        amounts.chooseQuickDiscount(chip->percent);
    else if (const auto* manual = std::get_if<Manual>(&action))
        amounts.setManualDiscountText(QString::fromUtf8(manual->text));
    else
        amounts.setPaidText(QString::fromUtf8(std::get<Paid>(action).text));
}

} // namespace

TEST(CheckoutAmounts, FollowTheFormAsTheCashierUsesIt)
{
    // One form state and what it must show; all money::Cents values are whole cents, so 20000 is
    // 200.00.
    struct Case
    {
        const char* name;
        money::Cents subtotal;
        // A percent: 14 on a subtotal of 20000 gives 2800 tax, taken before the discount, so a 10
        // % chip then subtracts 2000 for a total of 20800.
        double taxRate;
        std::vector<Action> actions;
        money::Cents tax, discount, total, paid;
        // What is still owed, never below zero: paid 30000 on 20800 gives 0 here, while change is
        // 9200.
        money::Cents unpaid;
        // The chip the discount matches, as discount over subtotal rounded half away from zero:
        // 1500 of 20000 is 7.5 %, lit as 8; 30000 of 20000 lights 150. Empty when none matches, as
        // for 100 of 30000, which rounds to 0 % yet is not the no-discount state.
        std::optional<int> lit;
        // Defaulted with the three after it, so the short cases give only the first ten values and
        // expect no problem, a confirmable sale and no payment row.
        Problem discountProblem = Problem::None;
        Problem paidProblem = Problem::None;
        bool canConfirm = true;
        // In the shown cases true only when a positive paid amount is entered and the sale can be
        // confirmed.
        bool paymentRow = false;
    };
    // Named so a case can say no chip is lit, which differs from 0, the no-discount chip.
    const std::optional<int> none;
    // More worked rounding: 30 cents at 14 % tax is 4.2, kept as 4; 10 % of 125 is 12.5, kept as
    // 13; a typed 0.125 becomes 13 cents; Arabic digits with the Arabic decimal separator read
    // 50.5 as 5050.
    const Case cases[] = {
        {"tax on the subtotal before the 10 % discount", 20000, 14, {Chip{10}}, 2800, 2000, 20800, 0, 20800, 10},
        {"no tax, no discount", 20000, 0, {}, 0, 0, 20000, 0, 20000, 0},
        {"a typed 20 on 200 lights the 10 % chip", 20000, 0, {Manual{"20"}}, 0, 2000, 18000, 0, 18000, 10},
        {"a typed 7.5 % is taken as 8 % (halves away from zero)",
         20000,
         0,
         {Manual{"15"}},
         0,
         1500,
         18500,
         0,
         18500,
         8},
        {"a discount too small for 1 % lights neither a chip nor no-discount",
         30000,
         0,
         {Manual{"1"}},
         0,
         100,
         29900,
         0,
         29900,
         none},
        {"paid 50 of 208 leaves 158 owed",
         20000,
         14,
         {Chip{10}, Paid{"50"}},
         2800,
         2000,
         20800,
         5000,
         15800,
         10,
         Problem::None,
         Problem::None,
         true,
         true},
        {"paid 300 of 208 gives 92 back",
         20000,
         14,
         {Chip{10}, Paid{"300"}},
         2800,
         2000,
         20800,
         30000,
         0,
         10,
         Problem::None,
         Problem::None,
         true,
         true},
        {"an empty paid field counts as 0", 20000, 0, {Paid{"50"}, Paid{""}}, 0, 0, 20000, 0, 20000, 0},
        {"a paid text that is no number counts as 0", 20000, 0, {Paid{"abc"}}, 0, 0, 20000, 0, 20000, 0},
        {"Arabic digits are read",
         20000,
         0,
         {Manual{"٢٠"}, Paid{"٥٠٫٥"}},
         0,
         2000,
         18000,
         5050,
         12950,
         10,
         Problem::None,
         Problem::None,
         true,
         true},
        {"a discount above subtotal and tax leaves a negative total that cannot be confirmed",
         20000,
         14,
         {Manual{"300"}, Paid{"10"}},
         2800,
         30000,
         -7200,
         1000,
         0,
         150,
         Problem::TotalNotAbove0,
         Problem::None,
         false},
        {"a discount of exactly subtotal and tax cannot be confirmed",
         20000,
         14,
         {Manual{"228"}},
         2800,
         22800,
         0,
         0,
         0,
         114,
         Problem::TotalNotAbove0,
         Problem::None,
         false},
        {"a negative paid amount is an error",
         20000,
         0,
         {Paid{"-50"}},
         0,
         0,
         20000,
         0,
         20000,
         0,
         Problem::None,
         Problem::Negative,
         false},
        {"a negative discount is an error, not a surcharge",
         20000,
         0,
         {Manual{"-5"}},
         0,
         0,
         20000,
         0,
         20000,
         0,
         Problem::Negative,
         Problem::None,
         false},
        {"an amount too large to be money is an error",
         20000,
         0,
         {Paid{"99999999999999999999"}},
         0,
         0,
         20000,
         0,
         20000,
         0,
         Problem::None,
         Problem::NotFinite,
         false},
        {"3 × 0.1 with 14 % tax rounds the tax to the cent", 30, 14, {}, 4, 0, 34, 0, 34, 0},
        {"a percentage discount rounds half away from zero", 125, 0, {Chip{10}}, 0, 13, 112, 0, 112, 10},
        {"a typed discount is rounded to the cent", 20000, 0, {Manual{"0.125"}}, 0, 13, 19987, 0, 19987, none},
        // Only the last discount control counts.
        {"a chip after a typed amount", 20000, 0, {Manual{"20"}, Chip{5}}, 0, 1000, 19000, 0, 19000, 5},
        {"a typed amount after a chip", 20000, 0, {Chip{5}, Manual{"30"}}, 0, 3000, 17000, 0, 17000, 15},
        {"no discount after both", 20000, 0, {Chip{20}, Manual{"30"}, Chip{0}}, 0, 0, 20000, 0, 20000, 0},
        {"a chip clears the error of a typed amount", 20000, 0, {Manual{"-5"}, Chip{10}}, 0, 2000, 18000, 0, 18000, 10},
        {"typing again after a chip brings its own error",
         20000,
         0,
         {Chip{10}, Manual{"-1"}},
         0,
         0,
         20000,
         0,
         20000,
         0,
         Problem::Negative,
         Problem::None,
         false},
    };
    // A fresh CheckoutAmounts per case, so no action from one case reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckoutAmounts amounts(c.subtotal, c.taxRate);
        for (const Action& action : c.actions)
            apply(amounts, action);
        EXPECT_EQ(amounts.subtotal(), c.subtotal);
        EXPECT_EQ(amounts.tax(), c.tax);
        EXPECT_EQ(amounts.discount(), c.discount);
        EXPECT_EQ(amounts.total(), c.total);
        EXPECT_EQ(amounts.paid(), c.paid);
        // Change and due are checked against the expected total and paid, so they go negative:
        // paid 5000 of 20800 gives change -15800 and due 15800.
        EXPECT_EQ(amounts.change(), c.paid - c.total);
        EXPECT_EQ(amounts.due(), c.total - c.paid);
        EXPECT_EQ(amounts.unpaid(), c.unpaid);
        EXPECT_EQ(amounts.litPercent(), c.lit);
        EXPECT_EQ(amounts.discountProblem(), c.discountProblem);
        EXPECT_EQ(amounts.paidProblem(), c.paidProblem);
        EXPECT_EQ(amounts.canConfirm(), c.canConfirm);
        EXPECT_EQ(amounts.showsPaymentRow(), c.paymentRow);
    }
}

TEST(CheckoutAmounts, TheSaleCarriesTheRoundedAmountsAndTheTrimmedSeller)
{
    // The first table case again: tax 2800, discount 2000, total 20800, paid 5000.
    CheckoutAmounts amounts(20000, 14);
    amounts.chooseQuickDiscount(10);
    amounts.setPaidText(QStringLiteral("50"));
    const QDateTime when(QDate(2025, 3, 1), QTime(10, 30));
    // The seller text is padded with spaces on both sides; the sale stores it trimmed.
    const Sale sale = amounts.buildSale(7, QStringLiteral("آجل"), QStringLiteral("  أحمد "), when);
    // buildSale leaves the id empty.
    EXPECT_FALSE(sale.id.has_value());
    EXPECT_EQ(sale.customerId, std::optional<qint64>(7));
    EXPECT_EQ(sale.paymentMethod, QStringLiteral("آجل"));
    // Cents become units in the sale: 20800 gives 208.0, 2000 gives 20.0, 2800 gives 28.0.
    EXPECT_EQ(sale.totalAmount, 208.0);
    EXPECT_EQ(sale.discount, 20.0);
    EXPECT_EQ(sale.tax, 28.0);
    EXPECT_EQ(sale.sellerName, QStringLiteral("أحمد"));
    EXPECT_TRUE(sale.notes.isEmpty());
    EXPECT_EQ(sale.createdAt, when);

    // Cents that doubles cannot hold exactly still come out as the nearest double.
    CheckoutAmounts odd(30, 14);
    // Subtotal 30 plus 4 tax is 34 cents; 0.34 has no exact double, so equality with the literal
    // holds only if buildSale yields the double nearest to 0.34, as the literal does.
    EXPECT_EQ(odd.buildSale(std::nullopt, QStringLiteral("نقدي"), QString(), when).totalAmount, 0.34);
}
