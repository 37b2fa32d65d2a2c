/*
 * Checks how typed text becomes numbers. Each NumberCase string goes through parseNumber and
 * parseMoney, and the two expectations are given side by side, so one table fixes both readings. A
 * string either yields a double and its whole cents, or both parsers give nullopt. The accepted
 * strings mix Western, Arabic-Indic and Extended Arabic-Indic digits, the Arabic decimal separator
 * or a point, outer spaces and one leading sign. Groupings, commas, exponents, words and stray
 * signs are refused. parseInteger has its own test for whole numbers.
 */
#include "core/base/number_input.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

struct NumberCase
{
    const char16_t* typed;
    // nullopt here and in cents means the text must be refused; in the table they are always
    // absent together.
    std::optional<double> number;
    std::optional<qint64> cents;
};

class ParseTyped : public ::testing::TestWithParam<NumberCase>
{ };

TEST_P(ParseTyped, ReadsEveryDigitFormOrRefuses)
{
    const NumberCase& c = GetParam();
    const QString typed = QString::fromUtf16(c.typed);
    // Both parsers read the same QString, and a failure prints the typed text.
    EXPECT_EQ(numbers::parseNumber(typed), c.number) << typed.toStdString();
    EXPECT_EQ(numbers::parseMoney(typed), c.cents) << typed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTyped,
    ::testing::Values(NumberCase{u"100", 100.0, 10000}, NumberCase{u"١٠٠", 100.0, 10000}, // Arabic-Indic
                      NumberCase{u"۱۰۰", 100.0, 10000}, // Extended Arabic-Indic
                      NumberCase{u"١٢٫٥", 12.5, 1250}, // Arabic decimal separator
                      NumberCase{u"۲۵.۷۵", 25.75, 2575}, NumberCase{u"1٢3.4", 123.4, 12340}, // mixed forms
                      NumberCase{u"  42.10  ", 42.1, 4210}, // spaces around
                      NumberCase{u"+7", 7.0, 700}, NumberCase{u"-7.5", -7.5, -750},
                      NumberCase{u"\u2212٣", -3.0, -300}, // minus sign
                      NumberCase{u".5", 0.5, 50}, NumberCase{u"5.", 5.0, 500},
                      NumberCase{u"10.005", 10.005, 1001}, // halves away from zero, on the typed digits
                      NumberCase{u"-10.005", -10.005, -1001}, NumberCase{u"0.004", 0.004, 0},
                      NumberCase{u"9135.91", 9135.91, 913591}, NumberCase{u"", std::nullopt, std::nullopt},
                      NumberCase{u"   ", std::nullopt, std::nullopt}, NumberCase{u"abc", std::nullopt, std::nullopt},
                      NumberCase{u"12abc", std::nullopt, std::nullopt},
                      NumberCase{u"1 000", std::nullopt, std::nullopt}, // no groups
                      NumberCase{u"1,5", std::nullopt, std::nullopt}, NumberCase{u"1.2.3", std::nullopt, std::nullopt},
                      NumberCase{u"1٫2.3", std::nullopt, std::nullopt}, NumberCase{u"1e5", std::nullopt, std::nullopt},
                      NumberCase{u"inf", std::nullopt, std::nullopt}, NumberCase{u"nan", std::nullopt, std::nullopt},
                      NumberCase{u"-", std::nullopt, std::nullopt}, NumberCase{u".", std::nullopt, std::nullopt},
                      NumberCase{u"--5", std::nullopt, std::nullopt}, NumberCase{u"5-", std::nullopt, std::nullopt}));

// "1.0" is refused although its value is whole, and twenty nines lie beyond the qint64 range, so
// both give nullopt rather than a number.
TEST(ParseInteger, TakesWholeNumbersInAnyDigitForm)
{
    EXPECT_EQ(numbers::parseInteger(QStringLiteral("١٢")), 12);
    EXPECT_EQ(numbers::parseInteger(QStringLiteral(" -۳ ")), -3);
    EXPECT_EQ(numbers::parseInteger(QStringLiteral("1.0")), std::nullopt);
    EXPECT_EQ(numbers::parseInteger(QStringLiteral("99999999999999999999")), std::nullopt);
    EXPECT_EQ(numbers::parseInteger(QStringLiteral("x")), std::nullopt);
}

} // namespace
