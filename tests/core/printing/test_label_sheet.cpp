// Garment labels: bars at whole printer dots that zbarimg reads back from the
// label as printed, text kept inside the label, a PDF of one page per label,
// and in-store codes given to products without a barcode.
#include "core/db/areas/data_areas.h"
#include "core/printing/label_sheet.h"

#include "support/db_fixture.h"

#include "core/db/data_errors.h"
#include "core/db/database_service.h"
#include "core/printing/barcode.h"

#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace
{

// Builds an item with a long Arabic name, a size, a colour, a price of 1250 and the given barcode,
// which is empty for none.
LabelItem shirt(const QString& barcode)
{
    LabelItem item;
    item.name = QStringLiteral("قميص قطن بأكمام طويلة");
    item.size = QStringLiteral("XL");
    item.colour = QStringLiteral("أزرق");
    item.price = 1250;
    item.currency = QStringLiteral("ج.م");
    item.barcode = barcode;
    return item;
}

// Returns the trimmed standard output, or a marker that no expected code equals when the tool does
// not end within 30 seconds.
QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<timed out>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// zbarimg reads files, so the label is saved as a PNG in a temporary folder. --raw prints only the
// decoded text.
QString zbar(const QImage& image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.png"));
    if (!image.save(path))
        return QStringLiteral("<not saved>");
    return run(QStandardPaths::findExecutable(QStringLiteral("zbarimg")), {"-q", "--raw", path});
}

// The widths of the ink and paper runs across the barcode: the row whose
// longest stretch of pure black and white (text is anti-aliased, the bars are
// not) holds the most bars, from its first bar to its last.
QList<int> barRuns(const QImage& image)
{
    QList<int> best;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        int x = 0;
        while (x < image.width()) {
            // One stretch without grey.
            int end = x;
            // end stops at the first grey pixel or at the end of the row.
            while (end < image.width() && (line[end] == 0 || line[end] == 255))
                ++end;
            // Paper is trimmed from both ends so the runs start and end on ink. A stretch with no
            // ink leaves first at end and gives no runs.
            int first = x;
            while (first < end && line[first] != 0)
                ++first;
            int last = end - 1;
            while (last > first && line[last] != 0)
                --last;
            QList<int> runs;
            // run is the length of the current run and is pushed when the colour changes or the
            // last ink is reached. For example, 255 0 0 255 0 255 trims to positions 1..4 and
            // gives runs 2, 1, 1.
            for (int i = first, run = 1; first < end && i <= last; ++i, ++run) {
                if (i == last || line[i + 1] != line[i]) {
                    runs << run;
                    run = 0;
                }
            }
            // Over all stretches on all rows, the one with the most runs wins, and a tie keeps the
            // earlier one.
            if (runs.size() > best.size())
                best = runs;
            // end + 1 steps past the grey pixel that closed the stretch.
            x = end + 1;
        }
    }
    return best;
}

// Pixels that are not white in the rectangle.
int inkIn(const QImage& image, const QRect& area)
{
    int ink = 0;
    // Bottom and right are inclusive, as QRect reports them. The rectangle must lie inside the
    // image. One byte is read per pixel, and any byte other than 255, grey included, counts as
    // ink.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.constScanLine(y)[x] != 255;
    }
    return ink;
}

int mmDots(double mm, int dpi)
{
    // The result truncates: 1 mm at 203 dpi is 7.99, so 7 dots.
    return int(mm * dpi / 25.4);
}

// The parameters are the dpi, the barcode text and an index into LabelLayout::presets().
class LabelBars : public ::testing::TestWithParam<std::tuple<int, QString, int>>
{ };

TEST_P(LabelBars, AreWholeDotsOfAtLeastTwoAndScanBack)
{
    const auto [dpi, code, preset] = GetParam();
    const LabelLayout layout = LabelLayout::presets().at(preset);
    const QImage image = labels::renderLabel(shirt(code), layout, dpi);
    // The image is exactly the layout's size in whole dots at that dpi.
    ASSERT_EQ(image.size(), QSize(layout.widthDots(dpi), layout.heightDots(dpi)));

    // EAN-13 has 30 bars (59 runs), a short Code 128 about as many: a row of
    // text never comes near.
    const QList<int> runs = barRuns(image);
    ASSERT_GE(runs.size(), 45);
    // The gcd of every run is the module the bars share. For example, runs 4, 2 and 6 give module
    // 2. The narrowest run must equal it and be at least two dots.
    const int module = std::accumulate(runs.begin(), runs.end(), 0, [](int a, int b) { return std::gcd(a, b); });
    EXPECT_GE(module, 2) << "bar widths share no whole module of two dots or more";
    EXPECT_EQ(*std::min_element(runs.begin(), runs.end()), module);

    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    // The scan comes last and is skipped without zbarimg, so the dot checks still run without it.
    EXPECT_EQ(zbar(image), code);
}

// Two resolutions, three codes (an in-store EAN-13, a retail EAN-13 and a short Code 128) and
// three presets give 18 cases.
INSTANTIATE_TEST_SUITE_P(DpiCodeAndSize, LabelBars,
                         ::testing::Combine(::testing::Values(203, 300),
                                            ::testing::Values(ean13::inStore(1234), QStringLiteral("4006381333931"),
                                                              QStringLiteral("TS-XL-07")),
                                            ::testing::Values(0, 1, 2)));

struct InkCase
{
    const char* name;
    LabelItem item;
};

class LabelText : public ::testing::TestWithParam<std::tuple<InkCase, int>>
{ };

TEST_P(LabelText, IsDrawnAndStaysInsideTheLabel)
{
    // Each text case runs on every preset, always at 203 dpi.
    const auto [ink, preset] = GetParam();
    const LabelLayout layout = LabelLayout::presets().at(preset);
    const int dpi = 203;
    const QImage image = labels::renderLabel(ink.item, layout, dpi);
    // A 1 mm band on each side, 7 dots at 203 dpi, must stay free of ink.
    const int edge = mmDots(1.0, dpi);
    const int w = image.width();
    const int h = image.height();

    EXPECT_EQ(inkIn(image, QRect(0, 0, w, edge)), 0) << "top edge";
    EXPECT_EQ(inkIn(image, QRect(0, h - edge, w, edge)), 0) << "bottom edge";
    EXPECT_EQ(inkIn(image, QRect(0, 0, edge, h)), 0) << "left edge";
    EXPECT_EQ(inkIn(image, QRect(w - edge, 0, edge, h)), 0) << "right edge";
    // The name starts at the right, as Arabic is read, beside the bars.
    EXPECT_GT(inkIn(image, QRect(w * 9 / 10, edge, w / 10 - edge, h - 2 * edge)), 20);
}

INSTANTIATE_TEST_SUITE_P(
    NamesAndSizes, LabelText,
    ::testing::Combine(::testing::Values(InkCase{"WithBarcode", shirt(ean13::inStore(42))},
                                         InkCase{"WithoutBarcode", shirt(QString())},
                                         InkCase{"LongNameWithoutBreaks",
                                                 [] {
                                                     // A name of one unbroken word and a seven-digit
                                                     // price check that text with nowhere to wrap still
                                                     // stays inside the margins.
                                                     LabelItem item = shirt(QStringLiteral("4006381333931"));
                                                     item.name = QStringLiteral(
                                                         "وشاحصوفيمطرزيدوياًبألوانمتعددةوأطرافمجدولةوشاحصوفيمطرز");
                                                     item.price = 99999.99;
                                                     return item;
                                                 }()},
                                         InkCase{"LongNameNoVariantNoBarcode",
                                                 [] {
                                                     // With no barcode, size or colour, only the long
                                                     // spaced name and the price are drawn.
                                                     LabelItem item = shirt(QString());
                                                     item.name = QStringLiteral(
                                                         "بنطلون جينز واسع بخصر مرتفع وأزرار معدنية وجيوب جانبية عميقة "
                                                         "وخياطة مزدوجة");
                                                     item.size.clear();
                                                     item.colour.clear();
                                                     return item;
                                                 }()}),
                       ::testing::Values(0, 1, 2)),
    [](const auto& info) {
        // Each test name joins the case name with the preset's width in millimetres.
        return std::string(std::get<0>(info.param).name) + "_"
            + std::to_string(int(LabelLayout::presets().at(std::get<1>(info.param)).widthMm));
    });

TEST(LabelSheet, RefusesWhatItCannotPrintWithAReadableReason)
{
    LabelItem longCode = shirt(QStringLiteral("SORVAN-GARMENT-TAG-0000123456789"));
    try {
        // {40, 25} is a 40 by 25 mm layout. This code is too long for its Code 128 to fit, and the
        // error message must quote the code.
        labels::renderLabel(longCode, {40, 25}, 203);
        FAIL() << "a Code 128 wider than the label was drawn";
    } catch (const LabelError& e) {
        EXPECT_NE(std::string(e.what()).find("SORVAN-GARMENT-TAG"), std::string::npos) << e.what();
    }
    // Arabic-Indic digits as a barcode are refused, and so is a resolution of 72 dpi.
    EXPECT_THROW(labels::renderLabel(shirt(QStringLiteral("٣٤٥")), {50, 30}, 203), LabelError);
    EXPECT_THROW(labels::renderLabel(shirt(QString()), {50, 30}, 72), LabelError);

    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("none.pdf")));
    LabelItem none = shirt(QString());
    none.copies = 0;
    // An item list whose only item has zero copies has nothing to print and is refused.
    EXPECT_THROW(labels::renderLabels(writer, {none}, {}), LabelError);
    // The fourth argument points renderLabel at a font folder that does not exist.
    EXPECT_THROW(labels::renderLabel(shirt(QString()), {}, 203, dir.filePath(QStringLiteral("nofonts"))), LabelError);
}

TEST(LabelSheet, PdfHasOnePageOfTheLabelsSizePerCopyAndItsBarsScan)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    LabelItem first = shirt(ean13::inStore(7));
    // 3 + 0 + 2 copies must give 5 pages. The zero-copy item is skipped here because the other
    // items still print.
    first.copies = 3;
    LabelItem skipped = shirt(QString());
    skipped.copies = 0;
    LabelItem second = shirt(QString());
    second.copies = 2;
    {
        // The block ends the writer before pdfinfo opens the file.
        QPdfWriter writer(path);
        writer.setResolution(600);
        // Pages are 58 by 40 mm, which at 72 points per inch is about 164.4 by 113.4 points.
        labels::renderLabels(writer, {first, skipped, second}, {58, 40});
    }
    const QString info = run(pdfinfo, {path});
    // \b stops a count such as 50 from matching 5.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\b")))) << info.toStdString();
    // 58 × 40 mm in whole points.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+164(\\.\\d+)? x 113(\\.\\d+)? pts"))))
        << info.toStdString();

    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    // Only page 1, the first copy of the EAN-13 item, is rendered at 300 dpi in grey. pdftoppm
    // adds the page number to the given prefix, hence the page*.png pattern.
    run(pdftoppm, {"-r", "300", "-gray", "-png", "-f", "1", "-l", "1", path, dir.filePath(QStringLiteral("page"))});
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(
        run(QStandardPaths::findExecutable(QStringLiteral("zbarimg")), {"-q", "--raw", dir.filePath(pages.first())}),
        ean13::inStore(7));
}

// In-store codes.

DatabaseService& service()
{
    return DatabaseService::instance();
}

qint64 storeProduct(const QString& name, const QString& barcode = QString())
{
    // Stores a plain product with no variants, price 100 and 3 in stock. Its barcode stays empty
    // unless one is given.
    Product product;
    product.name = name;
    product.price = 100;
    product.quantity = 3;
    product.barcode = barcode;
    return awaitResult(DataAreas::shared().catalogue.insertProductWithVariants(product, {}));
}

QString storedBarcode(TempDatabase& db, qint64 id)
{
    // Reads the column straight from the products table, so the check does not go through the data
    // area that wrote it.
    return db.scalar(QStringLiteral("SELECT barcode FROM products WHERE id = ?"), {id}).toString();
}

struct SerialCase
{
    const char* name;
    QStringList existing;
    QString expected;
};

class InStoreBarcode : public ::testing::TestWithParam<SerialCase>
{ };

TEST_P(InStoreBarcode, FollowsTheHighestInStoreCodeOfTheShop)
{
    const SerialCase& c = GetParam();
    TempDatabase db;
    // n numbers the names of the older products.
    int n = 0;
    for (const QString& code : c.existing)
        storeProduct(QStringLiteral("قديم %1").arg(++n), code);
    const qint64 id = storeProduct(QStringLiteral("جديد"));

    // The new product has no barcode, so it is given the next in-store code.
    const QString code = awaitResult(DataAreas::shared().catalogue.assignInStoreBarcode(id));
    EXPECT_EQ(code, c.expected);
    EXPECT_TRUE(ean13::isValid(code));
    // Every in-store code starts with the digit 2.
    EXPECT_EQ(code.first(1), QStringLiteral("2"));
    EXPECT_EQ(storedBarcode(db, id), code);
}

// An empty shop gets serial 1. With serials 1 and 7 and a retail code starting with 4, the next
// serial is 8.
INSTANTIATE_TEST_SUITE_P(
    Shops, InStoreBarcode,
    ::testing::Values(
        SerialCase{"Empty", {}, ean13::inStore(1)},
        SerialCase{"PastTheHighest",
                   {ean13::inStore(1), ean13::inStore(7), QStringLiteral("4006381333931")},
                   ean13::inStore(8)},
        // A 2… code with a wrong check digit or length is no in-store code.
        SerialCase{"OnlyValidCodesCount",
                   {QStringLiteral("2000000000999"), QStringLiteral("29999"), ean13::inStore(3)},
                   ean13::inStore(4)},
        // The last serial is taken: the lowest free one.
        SerialCase{"AfterTheLastSerial", {ean13::inStore(99'999'999'999ULL), ean13::inStore(1)}, ean13::inStore(2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InStoreBarcodes, AreUniqueAndNeverReplaceABarcode)
{
    TempDatabase db;
    const qint64 first = storeProduct(QStringLiteral("قميص"));
    const qint64 second = storeProduct(QStringLiteral("بنطلون"));
    const qint64 marked = storeProduct(QStringLiteral("حزام"), QStringLiteral("TS-XL-07"));

    // Each call stores the code it gives, so the second product must receive a different one.
    const QString a = awaitResult(DataAreas::shared().catalogue.assignInStoreBarcode(first));
    const QString b = awaitResult(DataAreas::shared().catalogue.assignInStoreBarcode(second));
    EXPECT_NE(a, b);
    // A second call gives the product's own code again.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.assignInStoreBarcode(first)), a);
    // A product that already has a barcode keeps it. The call returns it and leaves the stored
    // value unchanged.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.assignInStoreBarcode(marked)), QStringLiteral("TS-XL-07"));
    EXPECT_EQ(storedBarcode(db, marked), QStringLiteral("TS-XL-07"));
    // 9999 is an id that no product in this fresh database has.
    EXPECT_THROW(awaitResult(DataAreas::shared().catalogue.assignInStoreBarcode(9999)), InvalidInputError);
}

} // namespace
