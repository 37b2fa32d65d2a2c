// The tax rate as the owner types it, on the settings page and at the first
// start alike.
#include "core/rules/shop_details.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

struct Case
{
    const char* typed;
    std::optional<double> rate;
};

const Case kCases[] = {
    {"", 0.0},      {"  ", 0.0}, {"14", 14.0}, {"14.5", 14.5}, {"١٤", 14.0}, {"٢٫٥", 2.5}, {"0", 0.0},  {"100", 100.0},
    {"100.01", {}}, {"-1", {}},  {"abc", {}},  {"14%", {}},    {"1e2", {}},  {"inf", {}},  {"1,5", {}},
};

TEST(TaxRate, AcceptsPercentagesFromZeroToHundred)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(shopDetails::readTaxRate(QString::fromUtf8(c.typed)), c.rate);
    }
}

} // namespace
