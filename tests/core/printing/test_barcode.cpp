// EAN-13 check digits and in-store codes, which code becomes which
// symbology, and rendered bars read back by zbarimg at whole-dot modules.
#include "core/printing/barcode.h"

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

namespace
{

// Five codes whose last digit is a correct check digit, including the all-zero code and one in the
// 20 prefix range; the loops below reuse them.
const QStringList kValidCodes = {
    QStringLiteral("4006381333931"), QStringLiteral("5901234123457"), QStringLiteral("9780306406157"),
    QStringLiteral("2000000000008"), QStringLiteral("0000000000000"),
};

TEST(Ean13, ValidCodesAndTheirCheckDigits)
{
    for (const QString& code : kValidCodes) {
        EXPECT_TRUE(ean13::isValid(code)) << code.toStdString();
        // checkDigit takes the first twelve digits and must return the thirteenth as a number;
        // make must then rebuild the full thirteen-character code.
        EXPECT_EQ(ean13::checkDigit(code.left(12)), code.back().digitValue()) << code.toStdString();
        EXPECT_EQ(ean13::make(code.left(12)), code);
    }
}

TEST(Ean13, OneDigitChangedIsInvalid)
{
    for (const QString& code : kValidCodes) {
        for (int i = 0; i < 13; ++i) {
            for (int step = 1; step < 10; ++step) {
                QString changed = code;
                // Steps 1 to 9 modulo 10 give every other digit at that position. For example, '4'
                // with step 7 becomes (4 + 7) % 10 = 1.
                changed[i] = QChar(u'0' + (code.at(i).digitValue() + step) % 10);
                EXPECT_FALSE(ean13::isValid(changed)) << changed.toStdString();
            }
        }
    }
}

TEST(Ean13, TwoAdjacentDigitsSwappedAreInvalid)
{
    // Weights 1 and 3 miss only swaps of equal digits or of digits 5 apart.
    int checked = 0;
    for (const QString& code : kValidCodes) {
        for (int i = 0; i < 12; ++i) {
            // Swapping digits a and b shifts the 1-3 weighted sum by 2(b − a). That is 0 modulo 10
            // when they differ by 0 or 5, so those swaps still pass and are skipped.
            const int difference = std::abs(code.at(i).digitValue() - code.at(i + 1).digitValue());
            if (difference == 0 || difference == 5) {
                continue;
            }
            QString swapped = code;
            std::swap(swapped[i], swapped[i + 1]);
            EXPECT_FALSE(ean13::isValid(swapped)) << swapped.toStdString();
            ++checked;
        }
    }
    // Five codes give at most 60 adjacent pairs; this bound shows the skip rule did not leave
    // almost nothing checked.
    EXPECT_GT(checked, 20);
}

TEST(Ean13, WrongLengthsAndNonDigitsAreRefused)
{
    const QStringList bad = {
        QString(),
        QStringLiteral("400638133393"),
        QStringLiteral("40063813339310"),
        QStringLiteral("400638133393a"),
        QStringLiteral(" 4006381333931"),
        QStringLiteral("٤٠٠٦٣٨١٣٣٣٩٣١"),
    };
    for (const QString& code : bad) {
        EXPECT_FALSE(ean13::isValid(code)) << code.toStdString();
        // The 12-character entry is a valid prefix, so only the other lengths must make checkDigit
        // throw.
        if (code.size() != 12) {
            EXPECT_THROW(ean13::checkDigit(code), std::invalid_argument) << code.toStdString();
        }
    }
    // Twelve characters with a letter in them: the right length alone is not enough.
    EXPECT_THROW(ean13::checkDigit(QStringLiteral("40063813339a")), std::invalid_argument);
    EXPECT_THROW(ean13::make(QStringLiteral("4006381")), std::invalid_argument);
}

TEST(Ean13, InStoreCodesAreValidDistinctAndInThe20To29Range)
{
    QSet<QString> seen;
    // The serials run from 0 to 99,999,999,999, the largest that fits in eleven digits; one more
    // must throw out_of_range.
    for (const quint64 serial : {0ULL, 1ULL, 42ULL, 9'999'999'999ULL, 10'000'000'000ULL, 99'999'999'999ULL}) {
        const QString code = ean13::inStore(serial);
        EXPECT_TRUE(ean13::isValid(code)) << code.toStdString();
        const int prefix = code.left(2).toInt();
        EXPECT_GE(prefix, 20) << code.toStdString();
        EXPECT_LE(prefix, 29) << code.toStdString();
        EXPECT_FALSE(seen.contains(code)) << code.toStdString();
        seen.insert(code);
    }
    // The expected code shows the layout: "2", the serial zero-padded to eleven digits
    // ("00000000042"), then the check digit 8. The largest serial therefore gives prefix 29.
    EXPECT_EQ(ean13::inStore(42), QStringLiteral("2000000000428"));
    EXPECT_THROW(ean13::inStore(100'000'000'000ULL), std::out_of_range);
}

TEST(Barcode, KindFollowsTheCode)
{
    using barcode::Kind;
    // Only thirteen digits with a correct check digit give Ean13; anything else, even the empty
    // code, falls back to Code128.
    const std::vector<std::pair<QString, Kind>> cases = {
        {QStringLiteral("4006381333931"), Kind::Ean13},
        {QStringLiteral("4006381333932"), Kind::Code128}, // wrong check digit
        {QStringLiteral("400638133393"), Kind::Code128},
        {QStringLiteral("ABC-123"), Kind::Code128},
        {QString(), Kind::Code128},
    };
    for (const auto& [code, kind] : cases) {
        EXPECT_EQ(barcode::kindFor(code), kind) << code.toStdString();
    }
}

TEST(Barcode, RefusedDataIsABarcodeError)
{
    // Arabic text is refused by Code128, and a bad check digit or letters by Ean13, all as
    // BarcodeError. A module width of 1 is refused as invalid_argument instead.
    EXPECT_THROW(barcode::render(QStringLiteral("قميص"), barcode::Kind::Code128, 2, 60, true), BarcodeError);
    EXPECT_THROW(barcode::render(QStringLiteral("4006381333932"), barcode::Kind::Ean13, 2, 60, true), BarcodeError);
    EXPECT_THROW(barcode::render(QStringLiteral("ABC"), barcode::Kind::Ean13, 2, 60, true), BarcodeError);
    EXPECT_THROW(barcode::render(QStringLiteral("42"), barcode::Kind::Code128, 1, 60, true), std::invalid_argument);
    try {
        barcode::render(QStringLiteral("ABC"), barcode::Kind::Ean13, 2, 60, true);
    } catch (const BarcodeError& e) {
        EXPECT_NE(std::string(e.what()).find("ABC"), std::string::npos) << e.what();
    }
}

// Each parameter is the data and the module width in pixels.
class RenderedBarcode : public ::testing::TestWithParam<std::tuple<QString, int>>
{ };

TEST_P(RenderedBarcode, IsBlackOnWhiteAtWholeModulesAndScansBack)
{
    const auto [data, module] = GetParam();
    const barcode::Kind kind = barcode::kindFor(data);
    const QImage image = barcode::render(data, kind, module, 80, true);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.format(), QImage::Format_Grayscale8);

    // Across a row through the bars every run of ink or paper between the
    // first and last bar is a whole number of modules.
    const int y = 10;
    // Row 10 of the 80-pixel-high image crosses the bars; first and last are the outermost pixels
    // of ink (value 0).
    const uchar* line = image.constScanLine(y);
    int first = 0;
    while (first < image.width() && line[first] != 0) {
        ++first;
    }
    int last = image.width() - 1;
    while (last >= 0 && line[last] != 0) {
        --last;
    }
    ASSERT_LT(first, last);
    EXPECT_GE(first, 10 * module) << "quiet zone on the left";
    EXPECT_GE(image.width() - 1 - last, 7 * module) << "quiet zone on the right";
    // Counts runs of equal pixels. Letting x reach last + 1 flushes the final bar's run. With
    // module 2, runs of 2, 4 and 2 pass, while a run of 3 fails.
    int run = 1;
    for (int x = first + 1; x <= last + 1; ++x) {
        if (x <= last && line[x] == line[x - 1]) {
            ++run;
            continue;
        }
        EXPECT_EQ(run % module, 0) << "run ending at " << x;
        run = 1;
    }
    // Every pixel must be pure black or white, with no grey edges.
    for (int row = 0; row < image.height(); ++row) {
        for (int x = 0; x < image.width(); ++x) {
            const uchar value = image.constScanLine(row)[x];
            ASSERT_TRUE(value == 0 || value == 255);
        }
    }

    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The skip comes only after the geometry checks, so those still run without zbarimg.
    if (zbarimg.isEmpty()) {
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(image.save(path));
    QProcess process;
    process.start(zbarimg, {QStringLiteral("-q"), QStringLiteral("--raw"), path});
    ASSERT_TRUE(process.waitForFinished(30000));
    // --raw prints just the decoded data, and trimmed drops its trailing newline.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), data);
}

// Five data values times two module widths give ten cases. "42", "1234567" and the text code
// render as Code128.
INSTANTIATE_TEST_SUITE_P(DataAndModules, RenderedBarcode,
                         ::testing::Combine(::testing::Values(QStringLiteral("4006381333931"), ean13::inStore(1234),
                                                              QStringLiteral("42"), QStringLiteral("1234567"),
                                                              QStringLiteral("TSHIRT-XL-07")),
                                            ::testing::Values(2, 3)));

} // namespace
