/*
 * Google Test checks of the shared helpers, each case traced through the helper's output text or
 * value. They cover currency text rounded to two places with ties away from zero, date and
 * date-time text with the month's name, the icon chosen for a category name, whether a product
 * picture exists on disk, and conversion between hex text and QColor. Parameterised suites pair an
 * input with its expected result, one struct per helper.
 */
#include "core/base/helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace
{

// Serves both as the argument and in each expected text, so every case checks the word after
// exactly one space.
const QString kCurrency = QStringLiteral("ج.م");

struct CurrencyCase
{
    double amount;
    // Only the digits; the test appends the space and the currency word.
    const char* expected;
};

class FormatCurrency : public ::testing::TestWithParam<CurrencyCase>
{ };

TEST_P(FormatCurrency, RoundsTheExactValueWithTiesAwayFromZero)
{
    const CurrencyCase& c = GetParam();
    // Compared as std::string so a mismatch prints both texts.
    EXPECT_EQ(helpers::formatCurrency(c.amount, kCurrency).toStdString(),
              std::string(c.expected) + " " + kCurrency.toStdString());
}

// The stored double, not the decimal written, decides: 1.005, 0.995 and 2.675 are held slightly
// below their ties and round down, while 0.125 and 0.625 are exact and round up; 1e20 is written
// out in full.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FormatCurrency,
    ::testing::Values(CurrencyCase{1234.5, "1234.50"}, CurrencyCase{0.0, "0.00"}, CurrencyCase{-7.456, "-7.46"},
                      // The double below 2.675 rounds down.
                      CurrencyCase{2.675, "2.67"}, CurrencyCase{1.005, "1.00"}, CurrencyCase{0.995, "0.99"},
                      // The double just above 0.005 rounds up.
                      CurrencyCase{0.005, "0.01"},
                      // Exact ties go away from zero, not to even.
                      CurrencyCase{0.125, "0.13"}, CurrencyCase{0.625, "0.63"}, CurrencyCase{-0.125, "-0.13"},
                      CurrencyCase{123456789.125, "123456789.13"},
                      // A carry runs through every digit.
                      CurrencyCase{9.999, "10.00"}, CurrencyCase{-99.999, "-100.00"},
                      CurrencyCase{1000000.0, "1000000.00"}, CurrencyCase{1e20, "100000000000000000000.00"},
                      // Nothing left after rounding shows no sign.
                      CurrencyCase{-0.0, "0.00"}, CurrencyCase{-0.004, "0.00"}));

TEST(FormatCurrencyWord, ComesAfterTheNumberUnchanged)
{
    EXPECT_EQ(helpers::formatCurrency(1234.5, QStringLiteral("ج.م")), QStringLiteral("1234.50 ج.م"));
    // An empty currency word still leaves the separating space.
    EXPECT_EQ(helpers::formatCurrency(12.3, QString()), QStringLiteral("12.30 "));
}

struct DateCase
{
    QDateTime time;
    QString date;
    QString dateTime;
};

class FormatDate : public ::testing::TestWithParam<DateCase>
{ };

TEST_P(FormatDate, WritesDayMonthNameYearAndClock)
{
    const DateCase& c = GetParam();
    // Both formats come from the same time, so the date text is the date-time text's leading part.
    EXPECT_EQ(helpers::formatDate(c.time), c.date);
    EXPECT_EQ(helpers::formatDateTime(c.time), c.dateTime);
}

// Days carry no leading zero while the clock is padded to two digits each and the year to four, as
// the 9:07 and year-987 cases show.
INSTANTIATE_TEST_SUITE_P(
    Dates, FormatDate,
    ::testing::Values(DateCase{QDateTime(QDate(2025, 3, 5), QTime(9, 7)), QStringLiteral("5 مارس 2025"),
                               QStringLiteral("5 مارس 2025 - 09:07")},
                      DateCase{QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QStringLiteral("1 يناير 2025"),
                               QStringLiteral("1 يناير 2025 - 00:00")},
                      // Seconds are dropped, not rounded into the next minute.
                      DateCase{QDateTime(QDate(2024, 12, 31), QTime(21, 30, 59, 999)), QStringLiteral("31 ديسمبر 2024"),
                               QStringLiteral("31 ديسمبر 2024 - 21:30")},
                      DateCase{QDateTime(QDate(987, 6, 10), QTime(23, 59)), QStringLiteral("10 يونيو 0987"),
                               QStringLiteral("10 يونيو 0987 - 23:59")}));

struct CategoryCase
{
    QString category;
    // The expected icon name as plain Latin text.
    const char* icon;
};

class CategoryIcon : public ::testing::TestWithParam<CategoryCase>
{ };

TEST_P(CategoryIcon, FirstContainedKeywordDecides)
{
    const CategoryCase& c = GetParam();
    EXPECT_EQ(helpers::categoryIcon(c.category).toStdString(), c.icon);
}

// Names that match no keyword, the empty text and blanks all fall back to "style".
INSTANTIATE_TEST_SUITE_P(Categories, CategoryIcon,
                         ::testing::Values(CategoryCase{QStringLiteral("رجالي"), "boy"},
                                           CategoryCase{QStringLiteral("حريم"), "girl"},
                                           CategoryCase{QStringLiteral("اطفال"), "child_care"},
                                           CategoryCase{QStringLiteral("تي شيرت"), "checkroom"},
                                           CategoryCase{QStringLiteral("كوتشي"), "ice_skating"},
                                           CategoryCase{QStringLiteral("جينز"), "wb_shade"},
                                           CategoryCase{QStringLiteral("بلوفر"), "dry_cleaning"},
                                           // Two keywords: the earlier one in the order wins.
                                           CategoryCase{QStringLiteral("قميص رجالي"), "boy"},
                                           CategoryCase{QStringLiteral("جاكيت أطفال"), "child_care"},
                                           CategoryCase{QStringLiteral("بنطال نساء"), "girl"},
                                           // Spaces around the word are trimmed; a dress is a tag.
                                           CategoryCase{QStringLiteral("  فستان  "), "style"},
                                           // The plural does not contain the singular keyword.
                                           CategoryCase{QStringLiteral("أحذية"), "style"},
                                           CategoryCase{QString(), "style"},
                                           CategoryCase{QStringLiteral("   "), "style"}));

TEST(ProductImageFile, GivesAFileOnlyWhenOneExistsNow)
{
    // A real file is written so the helper's check runs against the disk, not the shape of the
    // path.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("product_1.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();

    // No path and an empty path both give nothing; an existing file's path comes back unchanged.
    EXPECT_EQ(helpers::productImageFile(std::nullopt), std::nullopt);
    EXPECT_EQ(helpers::productImageFile(QString()), std::nullopt);
    EXPECT_EQ(helpers::productImageFile(path), std::optional<QString>(path));
    // A folder is not a picture.
    EXPECT_EQ(helpers::productImageFile(dir.path()), std::nullopt);

    // After removal the same path gives nothing, so existence is checked at each call rather than
    // remembered.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(helpers::productImageFile(path), std::nullopt);
}

struct HexCase
{
    const char* text;
    // The expected QColor::rgba() value, or nullopt where parsing must fail.
    std::optional<std::uint32_t> argb;
};

class HexToColor : public ::testing::TestWithParam<HexCase>
{ };

TEST_P(HexToColor, ReadsFFThenTheDigits)
{
    const HexCase& c = GetParam();
    const std::optional<QColor> color = helpers::hexToColor(QString::fromLatin1(c.text));
    // Stops the case when presence differs, so *c.argb is read only when both have a value.
    ASSERT_EQ(color.has_value(), c.argb.has_value());
    if (color) {
        // std::hex makes a failing value print in the same form as the expected constants.
        EXPECT_EQ(color->rgba(), *c.argb) << std::hex << color->rgba();
    }
}

// Letter case and one "#" do not matter; any other character that is not a hex digit, such as a
// trailing space, a minus sign, an "x" or G, gives no colour.
INSTANTIATE_TEST_SUITE_P(Texts, HexToColor,
                         ::testing::Values(HexCase{"#1E88E5", 0xFF1E88E5u}, HexCase{"1E88E5", 0xFF1E88E5u},
                                           HexCase{"#1e88e5", 0xFF1E88E5u},
                                           // Only the first "#" goes, wherever it stands.
                                           HexCase{"1E88#E5", 0xFF1E88E5u}, HexCase{"##1E88E5", std::nullopt},
                                           // Eight digits are alpha, red, green, blue.
                                           HexCase{"#801E88E5", 0x801E88E5u}, HexCase{"#00000000", 0x00000000u},
                                           // Fewer than six digits leave the upper channels zero.
                                           HexCase{"#FFF", 0x000FFFFFu}, HexCase{"", 0x000000FFu},
                                           HexCase{"#GGGGGG", std::nullopt}, HexCase{"#1E88E5 ", std::nullopt},
                                           HexCase{"-1E88E5", std::nullopt}, HexCase{"0x1E88E5", std::nullopt},
                                           HexCase{"red", std::nullopt}));

TEST(ColorToHex, WritesLowercaseRgbWithoutAlpha)
{
    // Each channel becomes two lowercase hex digits padded with zero, as 1, 2, 10 gives 01, 02,
    // 0a, and the alpha of 0x40 is dropped.
    EXPECT_EQ(helpers::colorToHex(QColor(0, 0, 0)), QStringLiteral("#000000"));
    EXPECT_EQ(helpers::colorToHex(QColor(255, 255, 255)), QStringLiteral("#ffffff"));
    EXPECT_EQ(helpers::colorToHex(QColor(0x1E, 0x88, 0xE5, 0x40)), QStringLiteral("#1e88e5"));
    EXPECT_EQ(helpers::colorToHex(QColor(1, 2, 10)), QStringLiteral("#01020a"));
    // Colours not kept as RGB are converted first.
    EXPECT_EQ(helpers::colorToHex(QColor::fromHsv(0, 255, 255)), QStringLiteral("#ff0000"));
    // The stored default comes back in lowercase.
    EXPECT_EQ(helpers::colorToHex(*helpers::hexToColor(QStringLiteral("#1E88E5"))), QStringLiteral("#1e88e5"));
}

} // namespace
