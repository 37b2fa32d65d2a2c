// The thermal receipt as a printer would print it (the job read back through
// the tests' ESC/POS decoder): its width for each paper, nothing running off
// the paper, Arabic shaped, numbers in reading order, and the invoice number's
// barcode scanned back by zbarimg.
#include "core/printing/thermal_receipt.h"
#include "support/source_paths.h"

#include "core/base/bidi_text.h"
#include "core/printing/escpos.h"
#include "support/escpos_decoder.h"
#include "support/receipt_samples.h"

#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <thread>

namespace
{

Sale sampleSale()
{
    return receipt::sampleSale(4217);
}

using receipt::line;

// A short name, a variant, and a name far longer than any paper is wide with
// a word no line can hold whole.
QList<SaleItem> sampleItems()
{
    return {
        line(QStringLiteral("قميص قطن"), 2, 150, QStringLiteral("L"), QStringLiteral("أزرق")),
        line(QStringLiteral("بنطلون جينز واسع بخصر مرتفع وأزرار معدنية وجيوب جانبية عميقة"), 1, 450,
             QStringLiteral("32"), QStringLiteral("أسود")),
        line(QStringLiteral("وشاحصوفيمطرزيدوياًبألوانمتعددةوأطرافمجدولة"), 3, 165.5),
    };
}

ReceiptShop sampleShop()
{
    return ReceiptShop{QStringLiteral("متجر النور للملابس"), QStringLiteral("050-123-4567"),
                       QStringLiteral("شارع النيل، الجيزة"), std::nullopt, QStringLiteral("ج.م")};
}

QString cairoFamily()
{
    const QString dir = QStringLiteral(SORVAN_SOURCE_ASSETS "/fonts/");
    const int id = QFontDatabase::addApplicationFont(dir + QStringLiteral("Cairo-Regular.ttf"));
    return QFontDatabase::applicationFontFamilies(id).value(0);
}

QString zbar(const QImage& image)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (tool.isEmpty()) {
        return QString();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.png"));
    if (!image.save(path)) {
        return QStringLiteral("<not saved>");
    }
    QProcess process;
    process.start(tool, {QStringLiteral("-q"), QStringLiteral("--raw"), path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Columns [from, to) of the picture hold no ink.
int inkIn(const QImage& image, int from, int to)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = from; x < to; ++x) {
            ink += row[x] == 0;
        }
    }
    return ink;
}

class ThermalWidths : public ::testing::TestWithParam<int>
{ };

TEST_P(ThermalWidths, JobPrintsAPictureThePapersWidthWithNothingOverTheEdges)
{
    const int width = GetParam();
    ThermalOptions options;
    options.widthDots = width;
    const DecodedEscPos job = decodeEscPos(ThermalReceipt::job(sampleSale(), sampleItems(), sampleShop(), options));

    EXPECT_EQ(job.commands.first(), QStringLiteral("init"));
    EXPECT_EQ(job.commands.mid(job.commands.size() - 2), QStringList({"feed", "cut"}));
    EXPECT_FALSE(job.commands.contains(QStringLiteral("drawer")));
    ASSERT_EQ(job.image.width(), width);
    EXPECT_GT(job.image.height(), 600);
    // Text wrapped to the paper leaves its margins clean; a line laid out
    // wider would be cut at the edge with its ink up to it.
    EXPECT_EQ(inkIn(job.image, 0, 4), 0);
    EXPECT_EQ(inkIn(job.image, width - 4, width), 0);

    const QString scanned = zbar(job.image);
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    }
    // The receipt's number, which finds the sale when scanned into the
    // history's search; never the id.
    EXPECT_EQ(scanned, QStringLiteral("A-000007"));
}

INSTANTIATE_TEST_SUITE_P(Papers, ThermalWidths, ::testing::Values(576, 512, 384));

TEST(ThermalReceipt, LongNamesWrapOntoMoreLines)
{
    QList<SaleItem> shortName = {line(QStringLiteral("قميص"), 1, 10)};
    QList<SaleItem> longName = {line(QStringLiteral("وشاحصوفيمطرزيدوياًبألوانمتعددةوأطرافمجدولةوشاحصوفيمطرز"), 1, 10)};
    const QImage a = ThermalReceipt::render(sampleSale(), shortName, sampleShop(), 384);
    const QImage b = ThermalReceipt::render(sampleSale(), longName, sampleShop(), 384);
    // At least one more line of the body text (24 dots at 80 %).
    EXPECT_GE(b.height() - a.height(), 19);
    const QImage mono = decodeEscPos(escpos::raster(b)).image;
    EXPECT_EQ(inkIn(mono, 0, 4), 0);
    EXPECT_EQ(inkIn(mono, 380, 384), 0);
}

TEST(ThermalReceipt, DrawerAndCutFollowTheOptions)
{
    ThermalOptions options;
    options.widthDots = 384;
    options.openDrawer = true;
    options.drawerPin = 1;
    const DecodedEscPos withDrawer =
        decodeEscPos(ThermalReceipt::job(sampleSale(), sampleItems(), sampleShop(), options));
    EXPECT_EQ(withDrawer.commands.mid(withDrawer.commands.size() - 3), QStringList({"drawer", "feed", "cut"}));
    EXPECT_EQ(withDrawer.drawerPin, 1);

    options.openDrawer = false;
    options.cut = false;
    const DecodedEscPos plain = decodeEscPos(ThermalReceipt::job(sampleSale(), sampleItems(), sampleShop(), options));
    EXPECT_FALSE(plain.commands.contains(QStringLiteral("cut")));
    EXPECT_FALSE(plain.commands.contains(QStringLiteral("drawer")));
    EXPECT_EQ(plain.commands.last(), QStringLiteral("raster"));
}

// A typed amount paid adds its two rows (paid, then change or rest owed)
// inside the receipt, after the lines and the total, leaving the head and the
// foot (thanks and barcode) as they were; without one nothing changes.
TEST(ThermalReceipt, PaidAndChangeRowsOnlyWhenAnAmountWasTyped)
{
    const QImage plain = ThermalReceipt::render(sampleSale(), sampleItems(), sampleShop(), 384);
    Sale none = sampleSale();
    none.amountPaid.reset();
    EXPECT_EQ(ThermalReceipt::render(none, sampleItems(), sampleShop(), 384), plain);

    for (const double paid : {1300.0, 1000.0}) {
        SCOPED_TRACE(paid);
        Sale sale = sampleSale();
        sale.amountPaid = paid;
        const QImage withRows = ThermalReceipt::render(sale, sampleItems(), sampleShop(), 384);
        // Two more rows of body text (24 dots at 80 % each).
        const int added = withRows.height() - plain.height();
        EXPECT_GE(added, 2 * 19);
        int head = 0;
        while (head < plain.height() && plain.copy(0, head, 384, 1) == withRows.copy(0, head, 384, 1))
            ++head;
        // The head runs past the lines; the rest of the plain receipt follows
        // the inserted rows unchanged.
        EXPECT_GT(head, plain.height() / 2);
        const int tail = plain.height() - head;
        EXPECT_EQ(plain.copy(0, head, 384, tail), withRows.copy(0, head + added, 384, tail));
    }
}

// The barcode (and the number printed above it) is the receipt's label; a sale
// from a file without numbers keeps its id; a sale not stored has neither and
// prints no barcode.
TEST(ThermalReceipt, BarcodeHoldsTheReceiptNumberOrElseTheId)
{
    EXPECT_EQ(ThermalReceipt::barcodeText(sampleSale()), QStringLiteral("A-000007"));
    Sale unnumbered = sampleSale();
    unnumbered.receiptNo.reset();
    EXPECT_EQ(ThermalReceipt::barcodeText(unnumbered), QStringLiteral("4217"));

    Sale sale = sampleSale();
    sale.id.reset();
    sale.receiptNo.reset();
    EXPECT_TRUE(ThermalReceipt::barcodeText(sale).isEmpty());
    const QImage image = ThermalReceipt::render(sale, sampleItems(), sampleShop(), 576);
    const QImage withId = ThermalReceipt::render(sampleSale(), sampleItems(), sampleShop(), 576);
    EXPECT_LT(image.height(), withId.height() - 80);
}

TEST(ThermalReceipt, RendersTheSameOnAWorkerThread)
{
    const QImage here = ThermalReceipt::render(sampleSale(), sampleItems(), sampleShop(), 512);
    QImage there;
    std::thread worker([&] { there = ThermalReceipt::render(sampleSale(), sampleItems(), sampleShop(), 512); });
    worker.join();
    EXPECT_EQ(here, there);
}

TEST(ThermalReceipt, MissingFontsAndTooNarrowPaperAreErrors)
{
    QTemporaryDir empty;
    EXPECT_THROW(ThermalReceipt::render(sampleSale(), sampleItems(), sampleShop(), 576, empty.path()), ReceiptError);
    EXPECT_THROW(ThermalReceipt::render(sampleSale(), sampleItems(), sampleShop(), 100), ReceiptError);
}

TEST(ThermalReceipt, TestPageHasARulerAcrossThePaperAndAScannableSample)
{
    ThermalOptions options;
    options.widthDots = 384;
    const DecodedEscPos page = decodeEscPos(ThermalReceipt::testPage(sampleShop(), options));
    ASSERT_EQ(page.image.width(), 384);
    EXPECT_FALSE(page.commands.contains(QStringLiteral("drawer")));
    EXPECT_EQ(page.commands.last(), QStringLiteral("cut"));
    // Some row is inked from the first dot to the last: the ruler's line.
    bool fullRow = false;
    for (int y = 0; y < page.image.height() && !fullRow; ++y) {
        fullRow = inkIn(page.image.copy(0, y, 384, 1), 0, 384) == 384;
    }
    EXPECT_TRUE(fullRow);
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    }
    EXPECT_EQ(zbar(page.image), QStringLiteral("SORVAN-384"));
}

TEST(ArabicShaping, AJoinedWordUsesOtherGlyphsThanItsLettersAlone)
{
    const QString family = cairoFamily();
    ASSERT_FALSE(family.isEmpty());
    QFont font(family);
    font.setPixelSize(24);
    const auto glyphs = [&](const QString& text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine().setLineWidth(2000);
        layout.endLayout();
        QList<quint32> indexes;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            indexes += run.glyphIndexes();
        }
        return indexes;
    };
    const QList<quint32> joined = glyphs(QStringLiteral("قميص"));
    QList<quint32> alone;
    for (const QChar letter : QStringLiteral("قميص")) {
        alone += glyphs(QString(letter));
    }
    ASSERT_EQ(joined.size(), 4);
    ASSERT_EQ(alone.size(), 4);
    EXPECT_FALSE(alone.contains(0)) << "a letter has no glyph in Cairo";
    // Every letter but the last joins its neighbours and takes another form
    // than alone; ص joins the letter before it, so all four differ.
    int different = 0;
    for (const quint32 glyph : joined) {
        different += !alone.contains(glyph);
    }
    EXPECT_EQ(different, 4);
}

struct IsolateCase
{
    const char* name;
    QString text;
    QString expected;
};

class Isolates : public ::testing::TestWithParam<IsolateCase>
{ };

QString isolated(const QString& run)
{
    return QChar(bidi::kLeftToRightIsolate) + run + QChar(bidi::kPopDirectionalIsolate);
}

TEST_P(Isolates, WrapEveryNumberWhole)
{
    EXPECT_EQ(bidi::isolateLtrRuns(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Isolates,
    ::testing::Values(
        IsolateCase{"noDigits", QStringLiteral("شكراً لتسوقكم معنا!"), QStringLiteral("شكراً لتسوقكم معنا!")},
        IsolateCase{"phoneInGroups", QStringLiteral("هاتف 0100 123 4567"),
                    QStringLiteral("هاتف ") + isolated(QStringLiteral("0100 123 4567"))},
        IsolateCase{"dateAndTime", QStringLiteral("تاريخ الإصدار: 2025-03-05 09:07"),
                    QStringLiteral("تاريخ الإصدار: ") + isolated(QStringLiteral("2025-03-05 09:07"))},
        IsolateCase{"amountWithCurrency", QStringLiteral("1,250.00 ج.م"),
                    isolated(QStringLiteral("1,250.00")) + QStringLiteral(" ج.م")},
        IsolateCase{"negativeAmount", QStringLiteral("الخصم -10.00 ج.م"),
                    QStringLiteral("الخصم ") + isolated(QStringLiteral("-10.00")) + QStringLiteral(" ج.م")},
        IsolateCase{"hashNumber", QStringLiteral("فاتورة #42"),
                    QStringLiteral("فاتورة ") + isolated(QStringLiteral("#42"))},
        IsolateCase{"arabicIndicDigits", QStringLiteral("هاتف ٠١٠-١٢٣٫٥"),
                    QStringLiteral("هاتف ") + isolated(QChar(0x202D) + QStringLiteral("٠١٠-١٢٣٫٥") + QChar(0x202C))},
        IsolateCase{"twoNumbersApart", QStringLiteral("2 × 150.00"),
                    isolated(QStringLiteral("2")) + QStringLiteral(" × ") + isolated(QStringLiteral("150.00"))},
        IsolateCase{"separatorsAtTheEndsStayOut", QStringLiteral("رقم: 42. ثم -"),
                    QStringLiteral("رقم: ") + isolated(QStringLiteral("42")) + QStringLiteral(". ثم -")},
        IsolateCase{"doubleSpaceSplits", QStringLiteral("12  34"),
                    isolated(QStringLiteral("12")) + QStringLiteral("  ") + isolated(QStringLiteral("34"))}),
    [](const auto& info) { return std::string(info.param.name); });

struct OrderCase
{
    const char* name;
    QString text;
    // The number's characters, in reading order, as they stand in the text.
    QString number;
    // Whether Qt turns the number round when it is not isolated: the case
    // shows the fault the isolates mend.
    bool reversedBare;
};

class DigitOrder : public ::testing::TestWithParam<OrderCase>
{ };

// Whether the number's characters stand left to right in the laid-out line
// of an Arabic paragraph.
bool inReadingOrder(const QString& text, const QString& number, const QFont& font)
{
    const qsizetype start = text.indexOf(number);
    EXPECT_GE(start, 0);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    // The glyphs of the number's characters but spaces, one by one, in the
    // order of the text.
    double previous = -1;
    for (qsizetype i = start; i < start + number.size(); ++i) {
        if (text.at(i).isSpace()) {
            continue;
        }
        const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
        if (runs.size() != 1 || runs.first().positions().size() != 1) {
            ADD_FAILURE() << "no single glyph for character " << i;
            return false;
        }
        const double x = runs.first().positions().first().x();
        if (x <= previous) {
            return false;
        }
        previous = x;
    }
    return true;
}

TEST_P(DigitOrder, NumbersReadLeftToRightInsideArabic)
{
    QFont font(cairoFamily());
    font.setPixelSize(24);
    const OrderCase& c = GetParam();
    EXPECT_TRUE(inReadingOrder(bidi::isolateLtrRuns(c.text), c.number, font));
    EXPECT_EQ(inReadingOrder(c.text, c.number, font), !c.reversedBare);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DigitOrder,
    ::testing::Values(
        OrderCase{"phoneWithDashes", QStringLiteral("هاتف: 050-123-4567"), QStringLiteral("050-123-4567"), true},
        OrderCase{"phoneWithSpaces", QStringLiteral("هاتف: 0100 123 4567"), QStringLiteral("0100 123 4567"), true},
        OrderCase{"dateAndTime", QStringLiteral("تاريخ الإصدار: 2025-03-05 09:07"), QStringLiteral("2025-03-05 09:07"),
                  true},
        OrderCase{"amount", QStringLiteral("الإجمالي 1,250.00 ج.م"), QStringLiteral("1,250.00"), false},
        OrderCase{"negativeAmount", QStringLiteral("الخصم -10.00 ج.م"), QStringLiteral("-10.00"), true},
        OrderCase{"arabicIndicPhone", QStringLiteral("هاتف ٠١٠٠ ١٢٣ ٤٥٦٧"), QStringLiteral("٠١٠٠ ١٢٣ ٤٥٦٧"), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
