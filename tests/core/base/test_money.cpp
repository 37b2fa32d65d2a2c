// Money as whole cents: rounding half away from zero on the exact decimal
// value of a double, and the figures built on it.
#include "core/base/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Money, ToCentsRoundsTheExactDecimalHalfAwayFromZero)
{
    struct Case
    {
        double amount;
        money::Cents cents;
    };
    const Case cases[] = {
        {0, 0},
        {-0.0, 0},
        {0.1, 10},
        {0.1 + 0.2, 30}, // 0.30000000000000004
        {2.8e-17, 0}, // an old leftover
        {-2.8e-17, 0},
        {0.004999, 0},
        {0.005, 1}, // 0.005000000000000000104…: above the half
        {0.125, 13}, // an exact tie goes away from zero
        {-0.125, -13},
        {2.675, 267}, // stored as 2.67499999…
        {1.005, 100}, // stored as 1.00499999…
        {1.015, 101}, // stored as 1.0149999999999999023…
        {0.995, 99},
        {9.995, 999}, // stored as 9.9949999…
        {0.999, 100}, // carries into the units
        {99.995, 10000}, // stored as 99.99500000000000454…
        {-19.99, -1999},
        {1234567.89, 123456789},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount);
        EXPECT_EQ(money::toCents(c.amount), c.cents);
    }
}

// Every two-decimal text read as a double comes back as its own cents, and
// round() gives the double nearest to that decimal.
TEST(Money, EveryTwoDecimalAmountRoundTrips)
{
    for (money::Cents cents = -100000; cents <= 100000; ++cents) {
        const double amount = cents / 100.0;
        ASSERT_EQ(money::toCents(amount), cents);
        ASSERT_EQ(money::fromCents(cents), amount);
        ASSERT_EQ(money::round(amount), amount);
    }
}

TEST(Money, SettledAndPercent)
{
    EXPECT_TRUE(money::isSettled(0));
    EXPECT_TRUE(money::isSettled(2.8e-17));
    EXPECT_TRUE(money::isSettled(0.0049));
    EXPECT_TRUE(money::isSettled(-3));
    EXPECT_FALSE(money::isSettled(0.005));
    EXPECT_FALSE(money::isSettled(0.01));

    struct Case
    {
        money::Cents amount;
        double percent;
        money::Cents result;
    };
    const Case cases[] = {
        {10000, 14, 1400}, {999, 14, 140}, // 139.86
        {1050, 5, 53}, // 52.5: a half goes up
        {9950, 5, 498}, // 497.5, also where the quotient of doubles is 4.97499…
        {1030, 2.5, 26},   {1019, 2.5, 25},     {100000, 0.4999, 500},
        {1, 50, 1},        {1, 49.99, 0},       {-1050, 5, -53},
        {1050, -5, -53},   {333, 33.3, 111}, // 110.889
        {12345, 0, 0},     {12345, 100, 12345}, {100, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " × " << c.percent << " %");
        EXPECT_EQ(money::percentOf(c.amount, c.percent), c.result);
    }
}
