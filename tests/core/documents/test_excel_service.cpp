// The report workbook opened as a spreadsheet program reads it: the sheets in
// order, every cell's value and kind (text or number) and the header and
// total styles, against a hand-worked month.
#include "core/documents/excel_service.h"

#include "support/clock_changes.h"
#include "support/test_env.h"

#include <QFile>
#include <QXmlStreamReader>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cmath>

namespace
{

// ---- A small XLSX reader -------------------------------------------------

QByteArray unzipEntry(const QString& zipPath, const char* entry)
{
    // unzOpen wants the path in the local file-name encoding. An archive that cannot be opened
    // gives an empty array, the same as a missing entry, so the XML readers below then find no
    // elements.
    unzFile zip = unzOpen(QFile::encodeName(zipPath).constData());
    if (!zip) {
        return {};
    }
    QByteArray data;
    // The final 1 makes the entry lookup case-sensitive. If the entry is missing or cannot be
    // opened, data stays empty, but the archive is still closed below.
    if (unzLocateFile(zip, entry, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int read = 0;
        // Reads 8 KiB at a time until minizip returns 0 at the end of the entry or a negative
        // error code; on an error, the bytes read so far are kept.
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
            data.append(buffer, read);
        }
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

// Holds only the parts of a cell format that styleName compares. The colours are the rgb attribute
// strings exactly as styles.xml writes them.
struct Style
{
    bool bold = false;
    QString fontColor;
    QString fill;
    QString align;
};

struct Sheet
{
    QString name;
    bool rightToLeft = false;
    // The highest r attribute of any row element; it stays 0 for a sheet with no rows.
    int lastRow = 0;
    // "A1" → "s:text" for a text cell, "n:12.5" for a number, "" for a blank.
    QMap<QString, QString> cells;
    // Maps a cell reference to an index into Workbook::styles, taken from the cell's s attribute;
    // a cell with no s gets 0.
    QMap<QString, int> styles;
};

struct Workbook
{
    QList<Sheet> sheets;
    QList<Style> styles;

    // Calls QList::at with no extra bounds check, so expectSheet checks the index against the
    // sheet count first.
    const Sheet& sheet(int index) const { return sheets.at(index); }
};

// Each si element starts a new entry, and every t inside it is appended to that entry, so a string
// split into several runs reads back whole. An entry's list index is the number a t="s" cell
// stores in its v element.
QStringList sharedStrings(const QByteArray& xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") {
            strings.append(QString());
        } else if (reader.isStartElement() && reader.name() == u"t") {
            strings.last() += reader.readElementText();
        }
    }
    return strings;
}

// Walks styles.xml once and remembers the last section element it saw. Fonts and fills are
// gathered into lists. Each xf under cellXfs then becomes one Style built from the font at fontId
// and the fill at fillId. This only works because fonts and fills come before cellXfs in the file.
QList<Style> cellStyles(const QByteArray& xml)
{
    QList<Style> fonts;
    QList<QString> fills;
    QList<Style> styles;
    QString section;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        const auto name = reader.name();
        const auto attributes = reader.attributes();
        // cellStyleXfs is tracked only so that its xf elements are not taken for cell formats.
        if (name == u"fonts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs") {
            section = name.toString();
        } else if (section == u"fonts" && name == u"font") {
            fonts.append(Style{});
        } else if (section == u"fonts" && name == u"b") {
            fonts.last().bold = true;
        } else if (section == u"fonts" && name == u"color") {
            fonts.last().fontColor = attributes.value(QLatin1String("rgb")).toString();
        } else if (section == u"fills" && name == u"fill") {
            fills.append(QString());
        } else if (section == u"fills" && name == u"fgColor") {
            // Only the foreground colour is kept; a fill without fgColor stays an empty string,
            // which styleName treats as no fill.
            fills.last() = attributes.value(QLatin1String("rgb")).toString();
        } else if (section == u"cellXfs" && name == u"xf") {
            // A missing fontId reads as 0, and value() gives a default Style for an index outside
            // the list.
            Style style = fonts.value(attributes.value(QLatin1String("fontId")).toInt());
            style.fill = fills.value(attributes.value(QLatin1String("fillId")).toInt());
            styles.append(style);
        } else if (section == u"cellXfs" && name == u"alignment") {
            // An alignment element is a child of the xf element just appended, so it belongs to
            // the last entry.
            styles.last().align = attributes.value(QLatin1String("horizontal")).toString();
        }
    }
    return styles;
}

// minizip reads from a file, so the bytes are written to path first and then reopened once for
// each XML part.
Workbook openWorkbook(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that has
    // a return value. A failed open is reported, and reading goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Workbook workbook;
    workbook.styles = cellStyles(unzipEntry(path, "xl/styles.xml"));
    const QStringList strings = sharedStrings(unzipEntry(path, "xl/sharedStrings.xml"));

    QXmlStreamReader names(unzipEntry(path, "xl/workbook.xml"));
    while (!names.atEnd()) {
        if (names.readNext() == QXmlStreamReader::StartElement && names.name() == u"sheet") {
            // Aggregate initialisation sets only the name; the other fields keep their defaults
            // until the sheet's own XML is read.
            workbook.sheets.append(Sheet{names.attributes().value(QLatin1String("name")).toString()});
        }
    }
    for (qsizetype i = 0; i < workbook.sheets.size(); ++i) {
        Sheet& sheet = workbook.sheets[i];
        // Pairs the i-th name in workbook.xml with the part sheet(i+1).xml, so this relies on the
        // parts being numbered in workbook order.
        const QByteArray entry = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8();
        QXmlStreamReader reader(unzipEntry(path, entry.constData()));
        // These persist across elements, so a later v or inline t element is credited to the most
        // recent c element.
        QString ref;
        QString type;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement()) {
                continue;
            }
            const auto attributes = reader.attributes();
            if (reader.name() == u"sheetView") {
                sheet.rightToLeft = attributes.value(QLatin1String("rightToLeft")) == u"1";
            } else if (reader.name() == u"row") {
                sheet.lastRow = std::max(sheet.lastRow, attributes.value(QLatin1String("r")).toInt());
            } else if (reader.name() == u"c") {
                ref = attributes.value(QLatin1String("r")).toString();
                type = attributes.value(QLatin1String("t")).toString();
                // Starts each cell as an empty value so that a styled blank cell still has an
                // entry, matching the "" that Row uses for blanks.
                sheet.cells[ref] = QString();
                sheet.styles[ref] = attributes.value(QLatin1String("s")).toInt();
            } else if (reader.name() == u"v") {
                const QString value = reader.readElementText();
                // t="s" looks up the shared string, so v 4 gives "s:" plus string 4. No t, or
                // t="n", gives a number: v 12.5 gives "n:12.5". Any other type is kept as text
                // with its raw value.
                sheet.cells[ref] = type == u"s"      ? QStringLiteral("s:") + strings.value(value.toInt())
                    : type.isEmpty() || type == u"n" ? QStringLiteral("n:") + value
                                                     : QStringLiteral("s:") + value;
            } else if (reader.name() == u"t" && type == u"inlineStr") {
                // Inline strings hold their text in a t element rather than in v. The type check
                // ties that t element to the current cell.
                sheet.cells[ref] = QStringLiteral("s:") + reader.readElementText();
            }
        }
    }
    return workbook;
}

QString cellRef(int row, int column)
{
    // Column 0 is A, so only columns A to Z can be named, and rows count from 1: cellRef(4, 5)
    // gives "F4".
    return QChar(u'A' + column) + QString::number(row);
}

// "header", "total", "" for the writer's default look, or the style spelled out.
QString styleName(const Workbook& workbook, const Sheet& sheet, const QString& ref)
{
    // A reference with no stored style maps to format 0, the writer's default.
    const Style style = workbook.styles.value(sheet.styles.value(ref));
    // The header and total looks share bold, white, centred text and differ only in their fill.
    if (style.bold && style.fontColor == u"FFFFFFFF" && style.align == u"center") {
        if (style.fill == u"FF6C5CE7") {
            return QStringLiteral("header");
        }
        if (style.fill == u"FF22C55E") {
            return QStringLiteral("total");
        }
    }
    // A font colour alone still counts as the default look, because only bold, fill and alignment
    // are checked here.
    if (!style.bold && style.fill.isEmpty() && style.align.isEmpty()) {
        return QString();
    }
    // Spelling the format out makes a failed comparison show which part differs.
    return QStringLiteral("bold=%1 font=%2 fill=%3 align=%4")
        .arg(style.bold)
        .arg(style.fontColor, style.fill, style.align);
}

// ---- Expected rows ---------------------------------------------------------

struct Row
{
    QStringList cells; // "s:…", "n:…" or "" (blank or absent)
    QString style = {}; // for every cell of the row
};

QString s(const QString& text)
{
    // Builds the expected form of a text cell, so s("1") is a receipt number that must be stored
    // as text, not as the number 1.
    return QStringLiteral("s:") + text;
}

QString n(double value)
{
    // Fifteen significant digits print 450.5 as "n:450.5" and 0.26 as "n:0.26". The exact string
    // checks in CommissionCellsHoldTheShownCents depend on this form.
    return QStringLiteral("n:") + QString::number(value, 'g', 15);
}

// Checks every cell in the rectangle spanned by the expected rows and the widest of them. Cells
// past the end of a shorter row are expected to be blank. Numbers on both sides compare within
// 1e-9; anything else must match exactly, so a number stored as text fails.
void expectSheet(const Workbook& workbook, int index, const QString& name, const QList<Row>& rows)
{
    ASSERT_LT(index, workbook.sheets.size());
    const Sheet& sheet = workbook.sheet(index);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(sheet.name, name);
    EXPECT_FALSE(sheet.rightToLeft);
    // Equal to the number of expected rows, so the sheet may hold no extra row after the last one
    // listed.
    EXPECT_EQ(sheet.lastRow, rows.size());
    int width = 0;
    for (const Row& row : rows) {
        width = std::max(width, int(row.cells.size()));
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < width; ++c) {
            const QString ref = cellRef(r + 1, c);
            const QString expected = rows.at(r).cells.value(c);
            const QString actual = sheet.cells.value(ref);
            if (expected.startsWith(u"n:") && actual.startsWith(u"n:")) {
                EXPECT_NEAR(actual.mid(2).toDouble(), expected.mid(2).toDouble(), 1e-9) << ref.toStdString();
            } else {
                EXPECT_EQ(actual, expected) << ref.toStdString();
            }
            const bool styledRow = !rows.at(r).style.isEmpty();
            // Styles are checked on a styled row's listed cells and on every cell of an unstyled
            // row. So the one-cell title row must leave B1 to G1 at the default look, while cells
            // past the end of a styled row are not checked.
            if (c < rows.at(r).cells.size() || !styledRow) {
                EXPECT_EQ(styleName(workbook, sheet, ref), rows.at(r).style) << ref.toStdString();
            }
        }
    }
}

// ---- The hand-worked month ---------------------------------------------------

Sale sale(qint64 id, QDateTime time, const QString& seller, const QString& method, double total)
{
    // Till code and receipt number keep their defaults here; may2024 sets them on particular sales
    // afterwards.
    Sale result;
    result.id = id;
    result.createdAt = time;
    result.sellerName = seller;
    result.paymentMethod = method;
    result.totalAmount = total;
    return result;
}

// May 2024: sale 3 (till B's receipt 12) returned in full and without a
// seller, sale 2 (till A's 41) by سارة with 50 returned, sale 1 (from before
// numbers) by منى; 30 returned in May for sale 99 of April.
ReportInput may2024(double rate)
{
    // Amounts in returnsBySale, sellers and products are in cents: 20000 is 200, 45050 is 450.5.
    // The 3000 returned for sale 99 belongs to no sale listed, yet it still counts in the period's
    // returns.
    ReportInput input;
    input.start = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    input.end = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    input.sales = {
        sale(3, QDateTime(QDate(2024, 5, 20), QTime(14, 5)), QString(), QStringLiteral("نقدي"), 200),
        sale(2, QDateTime(QDate(2024, 5, 10), QTime(9, 7)), QStringLiteral("سارة"), QStringLiteral("بطاقة"), 1000),
        sale(1, QDateTime(QDate(2024, 5, 2), QTime(18, 30)), QStringLiteral("منى"), QStringLiteral("تحويل بنكي"), 99.5),
    };
    // sales[0] is sale 3 and shows as "B-000012". sales[1] has a receipt number but no till and
    // shows as "A-000041". Sale 1 has no receipt number and shows its id as text.
    input.sales[0].tillCode = QStringLiteral("B");
    input.sales[0].receiptNo = 12;
    input.sales[1].receiptNo = 41;
    input.returnsBySale = {{3, 20000}, {2, 5000}, {99, 3000}};
    // Each seller row is name, receipt count, sales total and returns. Net 950 at rate 5 gives the
    // 47.5 expected below.
    input.sellers = {{QStringLiteral("سارة"), 1, 100000, 5000}, {QStringLiteral("منى"), 1, 9950, 0}};
    input.products = {{QStringLiteral("قميص"), 7, 70000}, {QStringLiteral("فستان"), 3, 45050}};
    input.commissionRate = rate;
    return input;
}

// The header rows are expected as text cells, in column order.
const QStringList kSalesHeader{s(QStringLiteral("رقم الفاتورة")), s(QStringLiteral("التاريخ")),
                               s(QStringLiteral("البائع")),       s(QStringLiteral("طريقة الدفع")),
                               s(QStringLiteral("الإجمالي")),     s(QStringLiteral("المرتجع")),
                               s(QStringLiteral("الصافي"))};
const QStringList kProductsHeader{s(QStringLiteral("المنتج")), s(QStringLiteral("الكمية")),
                                  s(QStringLiteral("الإيراد"))};
const QStringList kSellersHeader{s(QStringLiteral("البائع")),          s(QStringLiteral("عدد الفواتير")),
                                 s(QStringLiteral("إجمالي المبيعات")), s(QStringLiteral("المرتجعات")),
                                 s(QStringLiteral("الصافي")),          s(QStringLiteral("العمولة"))};

class ExcelServiceTest : public ::testing::Test
{
protected:
    // Numbers each file, so several builds within one test never write to the same path.
    Workbook build(const ReportInput& input)
    {
        return openWorkbook(ExcelService::instance().buildReportBytes(input),
                            m_env.path(QStringLiteral("report-%1.xlsx").arg(++m_count)));
    }

    TestEnv m_env;
    int m_count = 0;
};

TEST_F(ExcelServiceTest, ThreeSheetsAndNoOther)
{
    const Workbook workbook = build(may2024(5));
    ASSERT_EQ(workbook.sheets.size(), 3);
    EXPECT_EQ(workbook.sheet(0).name, QString::fromUtf8(ExcelService::kSalesSheet));
    EXPECT_EQ(workbook.sheet(1).name, QString::fromUtf8(ExcelService::kProductsSheet));
    EXPECT_EQ(workbook.sheet(2).name, QString::fromUtf8(ExcelService::kSellersSheet));
}

TEST_F(ExcelServiceTest, SalesSheetOfAMonth)
{
    const Workbook workbook = build(may2024(5));
    // The total of 1299.5 is 200 + 1000 + 99.5. The returns total is 280 = 200 + 50 + 30, which
    // includes the return for April's sale.
    expectSheet(workbook, 0, QStringLiteral("مبيعات الفترة"),
                {
                    {{s(QStringLiteral("التقرير - 1 مايو 2024 إلى 31 مايو 2024"))}},
                    {kSalesHeader, QStringLiteral("header")},
                    {{s(QStringLiteral("B-000012")), s(QStringLiteral("20 مايو 2024 - 14:05")), s(QStringLiteral("-")),
                      s(QStringLiteral("نقدي")), n(200), n(200), n(0)}},
                    {{s(QStringLiteral("A-000041")), s(QStringLiteral("10 مايو 2024 - 09:07")),
                      s(QStringLiteral("سارة")), s(QStringLiteral("بطاقة")), n(1000), n(50), n(950)}},
                    {{s(QStringLiteral("1")), s(QStringLiteral("2 مايو 2024 - 18:30")), s(QStringLiteral("منى")),
                      s(QStringLiteral("تحويل بنكي")), n(99.5), n(0), n(99.5)}},
                    {{s(QStringLiteral("إجمالي المبيعات")), {}, {}, {}, n(1299.5), {}, {}}},
                    {{s(QStringLiteral("عدد الفواتير")), {}, {}, {}, n(3), {}, {}}},
                    // Also the 30 returned for April's sale 99, so more than column F.
                    {{s(QStringLiteral("إجمالي المرتجعات")), {}, {}, {}, {}, n(280), {}}, QStringLiteral("total")},
                });
}

TEST_F(ExcelServiceTest, ProductsSheetOfAMonth)
{
    const Workbook workbook = build(may2024(5));
    expectSheet(workbook, 1, QStringLiteral("أفضل المنتجات"),
                {
                    {{s(QStringLiteral("أفضل المنتجات مبيعاً"))}},
                    {kProductsHeader, QStringLiteral("header")},
                    {{s(QStringLiteral("قميص")), n(7), n(700)}},
                    {{s(QStringLiteral("فستان")), n(3), n(450.5)}},
                });
}

// Each commission to the cent as the reports screen shows it, the total the
// sum of the rows.
TEST_F(ExcelServiceTest, CommissionsAtEachRate)
{
    // The rate 2.5 is expected to show as "3%", so the label rounds the rate to a whole percent
    // while the commissions use the exact 2.5.
    struct Case
    {
        double rate;
        QString shown;
        double sara;
        double mona;
    };
    // 99.50 at 5 % is 4.975 and at 2.5 % 2.4875.
    for (const Case& c : {Case{5, QStringLiteral("5%"), 47.5, 4.98}, Case{0, QStringLiteral("0%"), 0, 0},
                          Case{2.5, QStringLiteral("3%"), 23.75, 2.49}}) {
        SCOPED_TRACE(c.rate);
        const Workbook workbook = build(may2024(c.rate));
        expectSheet(
            workbook, 2, QStringLiteral("عمولات البائعين"),
            {
                {{s(QStringLiteral("عمولات البائعين"))}},
                {{s(QStringLiteral("نسبة العمولة: ") + c.shown)}},
                {kSellersHeader, QStringLiteral("header")},
                {{s(QStringLiteral("سارة")), n(1), n(1000), n(50), n(950), n(c.sara)}},
                {{s(QStringLiteral("منى")), n(1), n(99.5), n(0), n(99.5), n(c.mona)}},
                {{s(QStringLiteral("إجمالي العمولات")), {}, {}, {}, {}, n(c.sara + c.mona)}, QStringLiteral("total")},
            });
    }
}

// Three sellers at 10.30 net and 2.5 %: 0.2575 each, shown as 0.26, so the
// total is 0.78, not 0.7725 rounded.
TEST_F(ExcelServiceTest, CommissionCellsHoldTheShownCents)
{
    ReportInput input = may2024(2.5);
    // Each net is 10.30: 10.30 - 0; 11 - 0.70; and 20.60 - 10.30. At 2.5 %, 10.30 gives 0.2575,
    // shown as 0.26.
    input.sellers = {
        {QStringLiteral("أ"), 1, 1030, 0}, {QStringLiteral("ب"), 2, 1100, 70}, {QStringLiteral("ج"), 2, 2060, 1030}};
    const Workbook workbook = build(input);
    expectSheet(workbook, 2, QStringLiteral("عمولات البائعين"),
                {
                    {{s(QStringLiteral("عمولات البائعين"))}},
                    {{s(QStringLiteral("نسبة العمولة: 3%"))}},
                    {kSellersHeader, QStringLiteral("header")},
                    {{s(QStringLiteral("أ")), n(1), n(10.3), n(0), n(10.3), n(0.26)}},
                    {{s(QStringLiteral("ب")), n(2), n(11), n(0.7), n(10.3), n(0.26)}},
                    {{s(QStringLiteral("ج")), n(2), n(20.6), n(10.3), n(10.3), n(0.26)}},
                    {{s(QStringLiteral("إجمالي العمولات")), {}, {}, {}, {}, n(0.78)}, QStringLiteral("total")},
                });
    // The cells hold the cents themselves, not a near value.
    const Sheet& sheet = workbook.sheet(2);
    // F4 is the first seller's commission (after title, rate and header rows); F7 is the total
    // row.
    EXPECT_EQ(sheet.cells.value(QStringLiteral("F4")), QStringLiteral("n:0.26"));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("F7")), QStringLiteral("n:0.78"));
}

TEST_F(ExcelServiceTest, EmptyPeriodStillHasEverySheet)
{
    ReportInput input;
    // The end is exclusive, so the title runs to 10 May. The April return of 30 still appears in
    // the returns total although there are no sales.
    input.start = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
    input.end = QDateTime(QDate(2024, 5, 11), QTime(0, 0));
    input.returnsBySale = {{99, 3000}};
    input.commissionRate = 5;
    const Workbook workbook = build(input);
    expectSheet(workbook, 0, QStringLiteral("مبيعات الفترة"),
                {
                    {{s(QStringLiteral("التقرير - 3 مايو 2024 إلى 10 مايو 2024"))}},
                    {kSalesHeader, QStringLiteral("header")},
                    {{s(QStringLiteral("إجمالي المبيعات")), {}, {}, {}, n(0), {}, {}}},
                    {{s(QStringLiteral("عدد الفواتير")), {}, {}, {}, n(0), {}, {}}},
                    {{s(QStringLiteral("إجمالي المرتجعات")), {}, {}, {}, {}, n(30), {}}, QStringLiteral("total")},
                });
    // With no products, the sheet stops after its header, so lastRow is 2.
    expectSheet(workbook, 1, QStringLiteral("أفضل المنتجات"),
                {
                    {{s(QStringLiteral("أفضل المنتجات مبيعاً"))}},
                    {kProductsHeader, QStringLiteral("header")},
                });
    expectSheet(workbook, 2, QStringLiteral("عمولات البائعين"),
                {
                    {{s(QStringLiteral("عمولات البائعين"))}},
                    {{s(QStringLiteral("نسبة العمولة: 5%"))}},
                    {kSellersHeader, QStringLiteral("header")},
                    {{s(QStringLiteral("إجمالي العمولات")), {}, {}, {}, {}, n(0)}, QStringLiteral("total")},
                });
}

TEST_F(ExcelServiceTest, BuildsOnAWorkerThread)
{
    // waitFor blocks until the coroutine finishes. A3 is the first sale row, below the title and
    // the header.
    const QByteArray bytes = QCoro::waitFor(ExcelService::instance().buildReportBytesAsync(may2024(5)));
    const Workbook workbook = openWorkbook(bytes, m_env.path(QStringLiteral("async.xlsx")));
    ASSERT_EQ(workbook.sheets.size(), 3);
    EXPECT_EQ(workbook.sheet(0).cells.value(QStringLiteral("A3")), s(QStringLiteral("B-000012")));
}

// The title names the period's last day, not the first instant after it.
TEST(ExcelServiceTitle, FromTheFirstToTheLastDay)
{
    // afterLast is the exclusive end; the title shows the day before it, such as 29 February in a
    // leap year.
    const struct
    {
        const char* name;
        QDate first;
        QDate afterLast;
        const char* title;
    } cases[] = {
        {"December", {2026, 12, 1}, {2027, 1, 1}, "التقرير - 1 ديسمبر 2026 إلى 31 ديسمبر 2026"},
        {"February of a leap year", {2024, 2, 1}, {2024, 3, 1}, "التقرير - 1 فبراير 2024 إلى 29 فبراير 2024"},
        {"a single day", {2026, 12, 17}, {2026, 12, 18}, "التقرير - 17 ديسمبر 2026 إلى 17 ديسمبر 2026"},
        {"a custom range", {2026, 11, 28}, {2026, 12, 4}, "التقرير - 28 نوفمبر 2026 إلى 3 ديسمبر 2026"},
        {"a year", {2026, 1, 1}, {2027, 1, 1}, "التقرير - 1 يناير 2026 إلى 31 ديسمبر 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExcelService::reportTitle(c.first.startOfDay(), c.afterLast.startOfDay()),
                  QString::fromUtf8(c.title));
    }
    // In Cairo the day after the last one can start at 01:00.
    const ZoneScope cairo("Africa/Cairo");
    EXPECT_EQ(ExcelService::reportTitle(QDate(2026, 4, 1).startOfDay(), QDate(2026, 4, 24).startOfDay()),
              QStringLiteral("التقرير - 1 أبريل 2026 إلى 23 أبريل 2026"));
}

TEST(ExcelServiceFileName, MonthDayOfStartAndEnd)
{
    // The name is the start's year and month, then its day, then the end's month and day. The end
    // is the raw exclusive end, unlike in the title, so 1 May to 1 June gives "_01_06_01", and the
    // end's year never appears.
    struct Case
    {
        QDate start;
        QDate end;
        const char* name;
    };
    for (const Case& c : {Case{{2024, 5, 1}, {2024, 6, 1}, "report_2024-05_01_06_01.xlsx"},
                          Case{{2024, 5, 3}, {2024, 5, 11}, "report_2024-05_03_05_11.xlsx"},
                          Case{{2024, 12, 1}, {2025, 1, 1}, "report_2024-12_01_01_01.xlsx"}}) {
        EXPECT_EQ(ExcelService::reportFileName(QDateTime(c.start, QTime(0, 0)), QDateTime(c.end, QTime(0, 0))),
                  QString::fromLatin1(c.name));
    }
}

} // namespace
