// The checkout's amounts: tax on the subtotal before the discount, the
// discount set by the last control used, the change or the rest owed, the
// lit chip, and what blocks confirming (an amount paid below the total with
// nobody to owe the rest among it); all in whole cents.
#include "core/rules/checkout_amounts.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace
{

using Problem = CheckoutAmounts::FieldProblem;

// One user action: a quick chip (its percent, 0 for "no discount"), a text
// typed into the manual discount or the paid field, or a customer chosen or
// dropped.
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
struct Customer
{
    bool chosen;
};
using Action = std::variant<Chip, Manual, Paid, Customer>;

// Each get_if tries one alternative in turn. The Customer branch is reached only after the other
// three fail, so std::get there always finds its alternative. UTF-8 literals keep the Arabic
// digits intact through fromUtf8.
void apply(CheckoutAmounts& amounts, const Action& action)
{
    if (const auto* chip = std::get_if<Chip>(&action))
        amounts.chooseQuickDiscount(chip->percent);
    else if (const auto* manual = std::get_if<Manual>(&action))
        amounts.setManualDiscountText(QString::fromUtf8(manual->text));
    else if (const auto* paid = std::get_if<Paid>(&action))
        amounts.setPaidText(QString::fromUtf8(paid->text));
    else
        amounts.setCustomerChosen(std::get<Customer>(action).chosen);
}

} // namespace

TEST(CheckoutAmounts, FollowTheFormAsTheCashierUsesIt)
{
    // Amounts are in cents and taxRate is a percent, so 14 means 14 %.
    struct Case
    {
        const char* name;
        money::Cents subtotal;
        double taxRate;
        std::vector<Action> actions;
        money::Cents tax, discount, total, paid;
        money::Cents unpaid;
        // An empty value means no chip is lit. 0 lights the no-discount chip.
        std::optional<int> lit;
        // Trailing members have defaults, so a case without problems lists only its amounts.
        Problem discountProblem = Problem::None;
        Problem paidProblem = Problem::None;
        bool canConfirm = true;
        bool paymentRow = false;
    };
    const std::optional<int> none;
    // First case: 14 % of 20000 is 2800 tax, the 10 % discount is 2000, and the total is 20000 +
    // 2800 − 2000 = 20800. A typed 15 on 200 is 7.5 %, lit as 8. A typed 1 on 300 is about 0.33 %,
    // which would round to 0, the no-discount chip, so nothing is lit. A typed 300 leaves −7200
    // and lights 150. When paid is at or above the total, unpaid stays 0.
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
        {"a customer who pays 50 of 208 owes 158",
         20000,
         14,
         {Customer{true}, Chip{10}, Paid{"50"}},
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
        {"a paid field emptied again is paid in full", 20000, 0, {Paid{"50"}, Paid{" "}}, 0, 0, 20000, 0, 20000, 0},
        {"a paid text that is no number is an error",
         20000,
         0,
         {Paid{"1O0"}},
         0,
         0,
         20000,
         0,
         20000,
         0,
         Problem::None,
         Problem::NotANumber,
         false},
        {"a customer does not make a paid text that is no number a debt of the whole",
         20000,
         0,
         {Customer{true}, Paid{"abc"}},
         0,
         0,
         20000,
         0,
         20000,
         0,
         Problem::None,
         Problem::NotANumber,
         false,
         true},
        {"Arabic digits are read",
         20000,
         0,
         {Customer{true}, Manual{"٢٠"}, Paid{"٥٠٫٥"}},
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
        // What was handed over, with and without someone to owe the rest.
        {"100 of 784 without a customer cannot be confirmed",
         78400,
         0,
         {Paid{"100"}},
         0,
         0,
         78400,
         10000,
         68400,
         0,
         Problem::None,
         Problem::BelowTotal,
         false,
         true},
        {"a typed 0 without a customer is paid below the total",
         78400,
         0,
         {Paid{"0"}},
         0,
         0,
         78400,
         0,
         78400,
         0,
         Problem::None,
         Problem::BelowTotal,
         false},
        {"a cent short without a customer",
         78400,
         0,
         {Paid{"783.99"}},
         0,
         0,
         78400,
         78399,
         1,
         0,
         Problem::None,
         Problem::BelowTotal,
         false,
         true},
        {"exactly the total without a customer",
         78400,
         0,
         {Paid{"784"}},
         0,
         0,
         78400,
         78400,
         0,
         0,
         Problem::None,
         Problem::None,
         true,
         true},
        {"the rest of 100 on 784 becomes the chosen customer's debt",
         78400,
         0,
         {Paid{"100"}, Customer{true}},
         0,
         0,
         78400,
         10000,
         68400,
         0,
         Problem::None,
         Problem::None,
         true,
         true},
        {"dropping the customer again blocks the sale",
         78400,
         0,
         {Customer{true}, Paid{"100"}, Customer{false}},
         0,
         0,
         78400,
         10000,
         68400,
         0,
         Problem::None,
         Problem::BelowTotal,
         false,
         true},
        {"a chosen customer who pays nothing owes the whole total, and the row says so",
         78400,
         0,
         {Customer{true}},
         0,
         0,
         78400,
         0,
         78400,
         0,
         Problem::None,
         Problem::None,
         true,
         true},
        {"a discount down to the amount paid lets the sale through",
         20000,
         0,
         {Paid{"180"}, Chip{10}},
         0,
         2000,
         18000,
         18000,
         0,
         10,
         Problem::None,
         Problem::None,
         true,
         true},
        {"a larger discount typed after the paid amount is not an underpayment",
         20000,
         0,
         {Paid{"150"}, Manual{"60"}},
         0,
         6000,
         14000,
         15000,
         0,
         30,
         Problem::None,
         Problem::None,
         true,
         true},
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
    // Each case starts from fresh amounts and replays its actions in order, so later controls
    // override earlier ones.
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
        // change and due are derived from each case's paid and total rather than listed. Paying
        // 300 of 208 gives change 9200 and due −9200.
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
    // 14 % of 20000 gives tax 2800, the chip takes 2000 off, and the total is 20800. The sale
    // stores these cents as 208, 20 and 28.
    CheckoutAmounts amounts(20000, 14);
    amounts.chooseQuickDiscount(10);
    amounts.setPaidText(QStringLiteral("50"));
    const QDateTime when(QDate(2025, 3, 1), QTime(10, 30));
    // The seller text has spaces on both sides, and the sale carries it trimmed.
    const Sale sale = amounts.buildSale(7, QStringLiteral("آجل"), QStringLiteral("  أحمد "), when);
    EXPECT_FALSE(sale.id.has_value());
    EXPECT_EQ(sale.customerId, std::optional<qint64>(7));
    EXPECT_EQ(sale.paymentMethod, QStringLiteral("آجل"));
    EXPECT_EQ(sale.totalAmount, 208.0);
    EXPECT_EQ(sale.discount, 20.0);
    EXPECT_EQ(sale.tax, 28.0);
    EXPECT_EQ(sale.sellerName, QStringLiteral("أحمد"));
    EXPECT_TRUE(sale.notes.isEmpty());
    EXPECT_EQ(sale.createdAt, when);
    EXPECT_EQ(sale.amountPaid, std::optional<double>(50.0));

    // An empty field stores no amount paid: nothing was handed over to show.
    amounts.setPaidText(QString());
    // Emptying the paid field leaves amountPaid unset, while paid() reads 0 for the same state.
    EXPECT_FALSE(amounts.buildSale(7, QStringLiteral("نقدي"), QString(), when).amountPaid.has_value());
    amounts.setPaidText(QStringLiteral("٣٠٠٫٥"));
    EXPECT_EQ(amounts.buildSale(std::nullopt, QStringLiteral("نقدي"), QString(), when).amountPaid,
              std::optional<double>(300.5));

    // Cents that doubles cannot hold exactly still come out as the nearest double.
    CheckoutAmounts odd(30, 14);
    // 30 cents with 14 % tax is 4.2, rounded to 4, for a total of 34 cents. It comes out as the
    // double nearest 0.34, which equals the literal 0.34.
    EXPECT_EQ(odd.buildSale(std::nullopt, QStringLiteral("نقدي"), QString(), when).totalAmount, 0.34);
}
