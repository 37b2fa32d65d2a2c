// The receipt PDF read back with poppler's tools: the text a reader extracts,
// where its words stand, the embedded fonts, the pages of a long sale, the
// totals box as painted, the logo and the errors.
#include "core/documents/pdf_service.h"
#include "support/source_paths.h"

#include "support/receipt_samples.h"
#include "support/test_env.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace
{

const QString kCurrency = QStringLiteral("ج.م");

// Text as poppler extracts it, made comparable: Arabic presentation forms
// folded to letters (NFKC), bidi controls and vowel marks dropped, and all
// spaces removed, since the extractor breaks words where a letter does not
// join the next one.
QString squeeze(const QString& text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        const char16_t u = c.unicode();
        const bool bidiControl =
            (u >= 0x200E && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        const bool vowelMark = (u >= 0x064B && u <= 0x065F) || u == 0x0670;
        if (!c.isSpace() && !bidiControl && !vowelMark) {
            out.append(c);
        }
    }
    return out;
}

Sale sampleSale()
{
    return receipt::sampleSale(42);
}

using receipt::line;

ReceiptShop sampleShop()
{
    return ReceiptShop{QStringLiteral("متجر النور"), QStringLiteral("0100 123 4567"), QStringLiteral("شارع النيل"),
                       std::nullopt, kCurrency};
}

class ReceiptPdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"pdftotext", "pdffonts", "pdfinfo", "pdfimages", "pdftoppm"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " (poppler-utils) is not installed";
            }
        }
    }

    QString save(const QByteArray& pdf)
    {
        const QString path = m_env.path(QStringLiteral("receipt-%1.pdf").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    static QString run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The non-empty lines of the pages, top to bottom, squeezed.
    QStringList lines(const QByteArray& pdf, int firstPage = 0, int lastPage = 0)
    {
        QStringList arguments{QStringLiteral("-layout")};
        if (firstPage > 0) {
            arguments << QStringLiteral("-f") << QString::number(firstPage) << QStringLiteral("-l")
                      << QString::number(lastPage);
        }
        arguments << save(pdf) << QStringLiteral("-");
        QStringList result;
        for (const QString& raw : run(QStringLiteral("pdftotext"), arguments).split(QLatin1Char('\n'))) {
            if (const QString squeezed = squeeze(raw); !squeezed.isEmpty()) {
                result.append(squeezed);
            }
        }
        return result;
    }

    // A word as poppler places it: its page (from 1) and its box in points,
    // from the top left corner of the page. Arabic comes out a letter at a
    // time; numbers and Latin names stay whole.
    struct Word
    {
        int page;
        QRectF box;
        QString text;
    };

    QList<Word> words(const QByteArray& pdf)
    {
        static const QRegularExpression wordPattern(QStringLiteral(
            R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
        const QStringList pages =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), save(pdf), QStringLiteral("-")})
                .split(QStringLiteral("<page "))
                .mid(1);
        QList<Word> result;
        for (qsizetype page = 0; page < pages.size(); ++page) {
            for (auto it = wordPattern.globalMatch(pages.at(page)); it.hasNext();) {
                const auto m = it.next();
                const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
                QString text = m.captured(5);
                text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                    .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                    .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                    .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                    .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                result.append({int(page) + 1, box, text});
            }
        }
        return result;
    }

    // The box, in points, covered by pixels of `color` on the first page
    // rendered at 144 dpi; null when there are none.
    QRectF paintedArea(const QByteArray& pdf, const QColor& color)
    {
        constexpr int kDpi = 144;
        const QString stem = m_env.path(QStringLiteral("render-%1").arg(++m_count));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             save(pdf), stem});
        const QImage image = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(image.isNull());
        const QRgb wanted = color.rgb();
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (pixels[x] == wanted) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0) {
            return {};
        }
        const double toPoints = 72.0 / kDpi;
        return QRectF(left * toPoints, top * toPoints, (right + 1 - left) * toPoints, (bottom + 1 - top) * toPoints);
    }

    int pageCount(const QByteArray& pdf)
    {
        const QString info = run(QStringLiteral("pdfinfo"), {save(pdf)});
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    int imageCount(const QByteArray& pdf)
    {
        // Two header lines, then one line per image (a mask counts apart).
        int count = 0;
        for (const QString& row : run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), save(pdf)})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2)) {
            count += row.contains(QStringLiteral(" image ")) ? 1 : 0;
        }
        return count;
    }

    TestEnv m_env;
    PdfService m_service;
    int m_count = 0;
};

// Finds each group of texts on one line, the groups on lines going down the page.
void expectTopToBottom(const QStringList& lines, const QList<QStringList>& groups)
{
    qsizetype from = 0;
    for (const QStringList& group : groups) {
        qsizetype found = -1;
        for (qsizetype i = from; i < lines.size() && found < 0; ++i) {
            if (std::all_of(group.cbegin(), group.cend(),
                            [&](const QString& t) { return lines.at(i).contains(squeeze(t)); })) {
                found = i;
            }
        }
        ASSERT_GE(found, 0) << "not found below line " << from << ": " << group.join(QLatin1Char('|')).toStdString()
                            << "\n"
                            << lines.join(QLatin1Char('\n')).toStdString();
        from = found + 1;
    }
}

TEST_F(ReceiptPdfTest, ReadsTopToBottomInLogicalOrder)
{
    const QList<SaleItem> items{
        line(QStringLiteral("قميص قطن"), 2, 150.25, QStringLiteral("XL"), QStringLiteral("أحمر")),
        line(QStringLiteral("بنطلون جينز"), 1, 300)};
    const QStringList text = lines(m_service.buildReceiptPdf(sampleSale(), items, sampleShop()));

    expectTopToBottom(
        text,
        {
            {QStringLiteral("متجر النور")},
            {QStringLiteral("0100 123 4567")},
            {QStringLiteral("شارع النيل")},
            {QStringLiteral("فاتورة رقم"), QStringLiteral("A-000007"), QStringLiteral("طريقة الدفع: نقدي")},
            {QStringLiteral("تاريخ الإصدار"), QStringLiteral("09:07"), QStringLiteral("البائع: سارة")},
            {QStringLiteral("المنتج"), QStringLiteral("الكمية"), QStringLiteral("السعر"), QStringLiteral("الإجمالي")},
            // The name and the variant label on two lines, the amounts centred
            // between them.
            {QStringLiteral("قميص قطن")},
            {QStringLiteral("150.25") + kCurrency, QStringLiteral("300.50") + kCurrency},
            {QStringLiteral("XL"), QStringLiteral("أحمر")},
            {QStringLiteral("بنطلون جينز"), QStringLiteral("300.00") + kCurrency},
            {QStringLiteral("الخصم"), QStringLiteral("10.00")},
            {QStringLiteral("الضريبة"), QStringLiteral("5.50")},
            {QStringLiteral("الإجمالي"), QStringLiteral("1234.50")},
            {QStringLiteral("شكراً لتسوقكم معنا!")},
        });
}

TEST_F(ReceiptPdfTest, EmptyPhoneAddressAndSellerLeaveNoLines)
{
    Sale sale = sampleSale();
    sale.sellerName.clear();
    ReceiptShop shop = sampleShop();
    shop.phone.clear();
    shop.address.clear();
    const QStringList text = lines(m_service.buildReceiptPdf(sale, {line(QStringLiteral("قميص"), 1, 50)}, shop));

    ASSERT_GE(text.size(), 2);
    EXPECT_EQ(text.at(0), squeeze(QStringLiteral("متجر النور")));
    EXPECT_TRUE(text.at(1).contains(squeeze(QStringLiteral("فاتورة رقم"))));
    EXPECT_FALSE(text.join(QString()).contains(squeeze(QStringLiteral("البائع"))));
}

TEST_F(ReceiptPdfTest, DiscountAndTaxLinesOnlyAboveZero)
{
    struct Case
    {
        double discount;
        double tax;
    };
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{0, 5.5}, Case{-3, -1}}) {
        Sale sale = sampleSale();
        sale.discount = c.discount;
        sale.tax = c.tax;
        const QString text = lines(m_service.buildReceiptPdf(sale, {line(QStringLiteral("قميص"), 1, 50)}, sampleShop()))
                                 .join(QLatin1Char('\n'));
        SCOPED_TRACE(testing::Message() << "discount " << c.discount << " tax " << c.tax);
        EXPECT_EQ(text.contains(squeeze(QStringLiteral("الخصم"))), c.discount > 0);
        EXPECT_EQ(text.contains(squeeze(QStringLiteral("الضريبة"))), c.tax > 0);
        EXPECT_TRUE(text.contains(QStringLiteral("1234.50")));
    }
}

// The amount handed over and the change (or the rest owed) follow the total
// when the cashier typed an amount, and are absent when nothing was typed.
TEST_F(ReceiptPdfTest, PaidAndChangeFollowTheTotalOnlyWhenTyped)
{
    struct Case
    {
        std::optional<double> paid;
        const char* rest; // the second row's label, empty for no rows
        const char* restAmount;
    };
    const Case cases[] = {
        {std::nullopt, "", ""},
        {1300, "الباقي", "65.50"},
        {1234.5, "الباقي", "0.00"},
        {1000, "المتبقي عليه", "234.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paid " << c.paid.value_or(-1));
        Sale sale = sampleSale();
        sale.amountPaid = c.paid;
        const QStringList text =
            lines(m_service.buildReceiptPdf(sale, {line(QStringLiteral("قميص"), 1, 50)}, sampleShop()));
        const QString all = text.join(QLatin1Char('\n'));
        if (!c.paid) {
            EXPECT_FALSE(all.contains(squeeze(QStringLiteral("المبلغ المدفوع"))));
            EXPECT_FALSE(all.contains(squeeze(QStringLiteral("الباقي"))));
            EXPECT_FALSE(all.contains(squeeze(QStringLiteral("المتبقي عليه"))));
            continue;
        }
        expectTopToBottom(text,
                          {
                              {QStringLiteral("الإجمالي"), QStringLiteral("1234.50")},
                              {QStringLiteral("المبلغ المدفوع"), QString::number(*c.paid, 'f', 2)},
                              {QString::fromUtf8(c.rest), QString::fromUtf8(c.restAmount)},
                              {QStringLiteral("شكراً لتسوقكم معنا!")},
                          });
    }
}

TEST_F(ReceiptPdfTest, CairoRegularAndBoldAreEmbedded)
{
    const QString fonts =
        run(QStringLiteral("pdffonts"), {save(m_service.buildReceiptPdf(sampleSale(), {}, sampleShop()))});
    for (const QString& name : {QStringLiteral("Cairo-Regular"), QStringLiteral("Cairo-Bold")}) {
        const auto match =
            QRegularExpression(QStringLiteral("^\\S*%1\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s").arg(name),
                               QRegularExpression::MultilineOption)
                .match(fonts);
        ASSERT_TRUE(match.hasMatch()) << fonts.toStdString();
        EXPECT_EQ(match.captured(1), QStringLiteral("yes")) << "not embedded: " << name.toStdString();
    }
    // Nothing else is used, so no text falls back to a font that is not embedded.
    EXPECT_EQ(fonts.count(QStringLiteral("Cairo")), fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2);
}

TEST_F(ReceiptPdfTest, LongSaleContinuesWithTheHeaderRepeated)
{
    QList<SaleItem> items;
    for (int i = 1; i <= 60; ++i) {
        items.append(line(QStringLiteral("SKU%1").arg(i, 2, 10, QLatin1Char('0')), i, 10,
                          i % 4 == 0 ? QStringLiteral("M") : QString()));
    }
    const QByteArray pdf = m_service.buildReceiptPdf(sampleSale(), items, sampleShop());
    const int pages = pageCount(pdf);
    ASSERT_GE(pages, 2);

    const QStringList second = lines(pdf, 2, 2);
    ASSERT_FALSE(second.isEmpty());
    for (const QString& title : {QStringLiteral("المنتج"), QStringLiteral("الكمية"), QStringLiteral("السعر")}) {
        EXPECT_TRUE(second.first().contains(squeeze(title))) << second.first().toStdString();
    }

    // Every line is printed once across the pages, none lost at a page break.
    const QString all = lines(pdf).join(QLatin1Char('\n'));
    for (int i = 1; i <= 60; ++i) {
        EXPECT_EQ(all.count(QStringLiteral("SKU%1").arg(i, 2, 10, QLatin1Char('0'))), 1) << i;
    }
    // The totals and the closing line come after the last item.
    expectTopToBottom(lines(pdf, pages, pages),
                      {{QStringLiteral("SKU60")},
                       {QStringLiteral("الإجمالي"), QStringLiteral("1234.50")},
                       {QStringLiteral("شكراً لتسوقكم معنا!")}});
}

// Rows that reach the foot of a page move to the next one whole: nothing is
// drawn over the header repeated at the top of a continued page, and each
// line's name and amounts stand together on one page. The names and the
// variant labels differ in height, so page breaks fall at various places in
// a row.
TEST_F(ReceiptPdfTest, LongSaleKeepsEachLineWholeOnOnePage)
{
    struct Case
    {
        const char* name;
        bool everyLineHasVariant;
    };
    for (const Case c :
         {Case{"a size on every fourth line", false}, Case{"name and size - colour on every line", true}}) {
        SCOPED_TRACE(c.name);
        QList<SaleItem> items;
        for (int i = 1; i <= 60; ++i) {
            if (c.everyLineHasVariant) {
                items.append(line(QStringLiteral("SKU%1").arg(i, 2, 10, QLatin1Char('0')), i, 10 + i,
                                  QStringLiteral("XL"), QStringLiteral("أحمر")));
            } else {
                items.append(line(QStringLiteral("SKU%1").arg(i, 2, 10, QLatin1Char('0')), i, 10 + i,
                                  i % 4 == 0 ? QStringLiteral("M") : QString()));
            }
        }
        const QByteArray pdf = m_service.buildReceiptPdf(sampleSale(), items, sampleShop());
        const QList<Word> all = words(pdf);
        const int pages = std::accumulate(all.cbegin(), all.cend(), 0,
                                          [](int most, const Word& w) { return std::max(most, w.page); });
        ASSERT_GE(pages, 2);

        // The header row is the top line of a continued page: its titles
        // alone, with the cells' 5 pt of padding around them.
        static const QRegularExpression latinOrDigit(QStringLiteral("[0-9A-Za-z]"));
        for (int page = 2; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            double top = 1e9;
            for (const Word& w : all) {
                top = w.page == page ? std::min(top, w.box.top()) : top;
            }
            double bandBottom = top;
            for (const Word& w : all) {
                if (w.page == page && std::abs(w.box.top() - top) < 0.5) {
                    EXPECT_FALSE(w.text.contains(latinOrDigit)) << "on the header line: " << w.text.toStdString();
                    bandBottom = std::max(bandBottom, w.box.bottom() + 5);
                }
            }
            for (const Word& w : all) {
                if (w.page == page && std::abs(w.box.top() - top) >= 0.5) {
                    EXPECT_GE(w.box.top(), bandBottom - 0.5) << "inside the header band: " << w.text.toStdString();
                }
            }
        }

        // Each name once, and its quantity, price and total on its page,
        // level with it (the amounts are centred on the cell's one or two
        // lines).
        for (int i = 1; i <= 60; ++i) {
            const QString name = QStringLiteral("SKU%1").arg(i, 2, 10, QLatin1Char('0'));
            QList<Word> named;
            std::copy_if(all.cbegin(), all.cend(), std::back_inserter(named),
                         [&](const Word& w) { return w.text == name; });
            ASSERT_EQ(named.size(), 1) << name.toStdString();
            const Word& at = named.first();
            for (const QString& amount :
                 {QString::number(i), QStringLiteral("%1.00").arg(10 + i), QStringLiteral("%1.00").arg(i * (10 + i))}) {
                const bool level = std::any_of(all.cbegin(), all.cend(), [&](const Word& w) {
                    return w.page == at.page && w.text == amount
                        && std::abs(w.box.center().y() - at.box.center().y()) <= at.box.height();
                });
                EXPECT_TRUE(level) << name.toStdString() << " on page " << at.page << " without "
                                   << amount.toStdString() << " beside it";
            }
        }
    }
}

// Sales long enough to fill several pages, with names that take one to three
// lines of their cell: no page is left empty between the lines (a part of
// the table that already stood at the top of a page was once pushed to the
// next one, leaving a blank page), each line stands whole on one page, and
// the totals follow the last line.
TEST_F(ReceiptPdfTest, LongSaleFillsEveryPage)
{
    struct Case
    {
        int lines;
        int wordsPerName; // 1: one line of the cell; 8: two; 13: three
    };
    const Case cases[] = {{75, 1}, {75, 8}, {75, 13}, {30, 8}, {40, 13}, {120, 8}, {120, 13}};
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines of " << c.wordsPerName << " words");
        // Each word of each name is a token found once in the document.
        const auto word = [](int line, int w) {
            return QStringLiteral("P%1x%2").arg(line, 3, 10, QLatin1Char('0')).arg(w);
        };
        QList<SaleItem> items;
        for (int i = 1; i <= c.lines; ++i) {
            QStringList name;
            for (int w = 1; w <= c.wordsPerName; ++w) {
                name.append(word(i, w));
            }
            items.append(line(name.join(QLatin1Char(' ')), 1, 10, i % 3 == 0 ? QStringLiteral("XL") : QString()));
        }
        const QByteArray pdf = m_service.buildReceiptPdf(sampleSale(), items, sampleShop());
        const QList<Word> all = words(pdf);
        const int pages = pageCount(pdf);
        ASSERT_GE(pages, 2);

        for (int page = 1; page <= pages; ++page) {
            EXPECT_TRUE(std::any_of(all.cbegin(), all.cend(), [&](const Word& w) { return w.page == page; }))
                << "page " << page << " of " << pages << " is empty";
        }

        // The page and the lowest edge of each line's words.
        int lastPage = 0;
        double lastBottom = 0;
        for (int i = 1; i <= c.lines; ++i) {
            QList<int> linePages;
            for (int w = 1; w <= c.wordsPerName; ++w) {
                const QString token = word(i, w);
                QList<Word> found;
                std::copy_if(all.cbegin(), all.cend(), std::back_inserter(found),
                             [&](const Word& x) { return x.text == token; });
                ASSERT_EQ(found.size(), 1) << token.toStdString();
                linePages.append(found.first().page);
                if (i == c.lines) {
                    lastPage = found.first().page;
                    lastBottom = std::max(lastBottom, found.first().box.bottom());
                }
            }
            EXPECT_EQ(*std::min_element(linePages.cbegin(), linePages.cend()),
                      *std::max_element(linePages.cbegin(), linePages.cend()))
                << "line " << i << " is split across pages";
        }

        // The total follows the last line, on its page or at the top of the
        // next one, and ends the document.
        QList<Word> total;
        std::copy_if(all.cbegin(), all.cend(), std::back_inserter(total),
                     [](const Word& w) { return w.text == QStringLiteral("1234.50"); });
        ASSERT_EQ(total.size(), 1);
        EXPECT_EQ(total.first().page, pages);
        EXPECT_TRUE(total.first().page == lastPage + 1
                    || (total.first().page == lastPage && total.first().box.top() > lastBottom))
            << "the total on page " << total.first().page << ", the last line on page " << lastPage;
    }
}

// The pale box of the total stands at the left edge of the text area, 200 pt
// wide, with the amount 12 pt inside it, whichever rows come above it.
TEST_F(ReceiptPdfTest, TotalBoxStaysInPlaceWithOrWithoutDiscountAndTax)
{
    constexpr double kLeftMargin = 72.0 * 20 / 25.4;
    constexpr double kTolerance = 1.0;
    struct Case
    {
        double discount;
        double tax;
    };
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{0, 5.5}, Case{10, 5.5}}) {
        SCOPED_TRACE(testing::Message() << "discount " << c.discount << " tax " << c.tax);
        Sale sale = sampleSale();
        sale.discount = c.discount;
        sale.tax = c.tax;
        const QByteArray pdf = m_service.buildReceiptPdf(sale, {line(QStringLiteral("قميص"), 1, 50)}, sampleShop());

        const QRectF box = paintedArea(pdf, QColor(0xEE, 0xED, 0xFF));
        ASSERT_FALSE(box.isNull());
        EXPECT_NEAR(box.left(), kLeftMargin, kTolerance);
        EXPECT_NEAR(box.width(), 200, kTolerance);

        // The amount reads "1234.50 ج.م": its currency word ends the line on
        // the left, one padding from the box's edge.
        const QList<Word> all = words(pdf);
        const auto total =
            std::find_if(all.cbegin(), all.cend(), [](const Word& w) { return w.text == QStringLiteral("1234.50"); });
        ASSERT_NE(total, all.cend());
        double amountLeft = total->box.left();
        for (const Word& w : all) {
            if (w.page == 1 && std::abs(w.box.top() - total->box.top()) < 0.5) {
                amountLeft = std::min(amountLeft, w.box.left());
            }
        }
        EXPECT_NEAR(amountLeft - box.left(), 12, kTolerance);
        EXPECT_TRUE(box.contains(total->box.center()));
    }
}

TEST_F(ReceiptPdfTest, LogoOnlyWhenTheFileHoldsAPicture)
{
    const QString picture = m_env.path(QStringLiteral("logo.png"));
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(picture));
    const QString deleted = m_env.path(QStringLiteral("gone.png"));
    ASSERT_TRUE(image.save(deleted));
    ASSERT_TRUE(QFile::remove(deleted));
    const QString notPicture = m_env.path(QStringLiteral("notes.png"));
    {
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    struct Case
    {
        std::optional<QString> path;
        int images;
    };
    for (const Case& c :
         {Case{std::nullopt, 0}, Case{QString(), 0}, Case{deleted, 0}, Case{notPicture, 0}, Case{picture, 1}}) {
        ReceiptShop shop = sampleShop();
        shop.logoPath = c.path;
        QByteArray pdf;
        ASSERT_NO_THROW(pdf = m_service.buildReceiptPdf(sampleSale(), {}, shop))
            << c.path.value_or("none").toStdString();
        EXPECT_EQ(imageCount(pdf), c.images) << c.path.value_or("none").toStdString();
        // The heading keeps the store name whether or not there is a logo.
        EXPECT_EQ(lines(pdf).value(0), squeeze(QStringLiteral("متجر النور")));
    }
}

TEST(PdfServiceFonts, MissingOrBrokenFontIsAnError)
{
    TestEnv env;
    const QString assets = QStringLiteral(SORVAN_SOURCE_ASSETS "/fonts/");
    struct Case
    {
        const char* name;
        QStringList copied; // font files copied into the folder
        QStringList broken; // files holding something else
    };
    const QList<Case> cases{
        {"empty folder", {}, {}},
        {"bold missing", {QStringLiteral("Cairo-Regular.ttf")}, {}},
        {"regular missing", {QStringLiteral("Cairo-Bold.ttf")}, {}},
        {"regular broken", {QStringLiteral("Cairo-Bold.ttf")}, {QStringLiteral("Cairo-Regular.ttf")}},
    };
    for (const Case& c : cases) {
        const QString dir = env.path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(dir));
        for (const QString& file : c.copied) {
            ASSERT_TRUE(QFile::copy(assets + file, dir + QLatin1Char('/') + file));
        }
        for (const QString& file : c.broken) {
            QFile out(dir + QLatin1Char('/') + file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("no font here");
        }
        const PdfService service(dir);
        EXPECT_THROW(service.buildReceiptPdf(sampleSale(), {}, sampleShop()), ReceiptError) << c.name;
    }
}

TEST(PdfServiceTexts, FileNameAndDateTime)
{
    Sale numbered;
    numbered.id = 42;
    numbered.receiptNo = 7;
    EXPECT_EQ(PdfService::receiptFileName(numbered), QStringLiteral("invoice_A-000007.pdf"));
    Sale unnumbered = numbered; // a file from before numbers: its id, as before
    unnumbered.receiptNo.reset();
    EXPECT_EQ(PdfService::receiptFileName(unnumbered), QStringLiteral("invoice_42.pdf"));
    EXPECT_EQ(PdfService::receiptFileName(Sale{}), QStringLiteral("invoice_receipt.pdf"));

    EXPECT_EQ(PdfService::formatDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 59))),
              QStringLiteral("2025-03-05 09:07"));
    EXPECT_EQ(PdfService::formatDateTime(QDateTime(QDate(2024, 12, 31), QTime(0, 0))),
              QStringLiteral("2024-12-31 00:00"));
    EXPECT_EQ(PdfService::formatDateTime(QDateTime(QDate(2025, 1, 1), QTime(23, 30))),
              QStringLiteral("2025-01-01 23:30"));
}

} // namespace
