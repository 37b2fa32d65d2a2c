/*
 * Turns a sale, or a request for a test page, into one greyscale picture and then into the bytes a
 * thermal printer takes. render() and renderTestPage() check the width first, then build a Roll in
 * the document font family and feed it paragraphs, two-ended rows, rules, pictures and spacing
 * from top to bottom; each call moves the Roll's running height down. Roll::paint() draws
 * everything collected onto an image exactly that tall. job() and testPage() pass the image to
 * assemble(), which wraps it in ESC/POS commands.
 */
#include "core/printing/thermal_receipt.h"

#include "core/base/bidi_text.h"
#include "core/base/money.h"
#include "core/printing/barcode.h"
#include "core/printing/escpos.h"
#include "core/theme/fonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Fonts::kAlignCentre;
using Fonts::kAlignLeft;
using Fonts::kAlignRight;

// Sizes are in printer dots for 80 mm paper (576 dots) and scale with the
// paper, but never below 80 % so that 58 mm paper stays readable.
constexpr int kReferenceWidth = 576;
// The scale is the paper width over 576, clamped: 384 dots gives 0.667, raised to 0.8; 512 gives
// 0.889 as is; 1000 gives 1.736, cut to 1.5.
constexpr double kMinScale = 0.8;
constexpr double kMaxScale = 1.5;
// At 203 dpi a millimetre is 8 dots.
constexpr int kDotsPerMm = 8;

// Every size below is in dots for 576-dot paper and goes through Roll::dots(). For example,
// kBodySize 24 on 384-dot paper becomes round(24 × 0.8) = 19 dots.
constexpr double kMargin = 8;
constexpr double kBodySize = 24;
constexpr double kSmallSize = 21;
constexpr double kTitleSize = 38;
constexpr double kNumberSize = 28;
constexpr double kTotalSize = 32;
constexpr double kRuleThickness = 2;
constexpr double kLogoBox = 200;
constexpr double kBarcodeHeight = 80;
constexpr double kFootSpace = 24;
// A logo is scaled down from at most this many pixels a side.
constexpr int kLogoMaxPixels = 1000;

// Runs before any font is loaded or any layout is done, so a too-narrow width fails at once. The
// message is plain English built with std::to_string, not the Arabic of the printer errors.
void checkWidth(int widthDots)
{
    if (widthDots < ThermalReceipt::kMinWidthDots) {
        throw ReceiptError("A receipt " + std::to_string(widthDots) + " dots wide is narrower than the "
                           + std::to_string(ThermalReceipt::kMinWidthDots) + " laid out");
    }
}

// The shop's logo fitted into `box` dots and dithered, or nothing when there
// is no logo to print.
std::optional<QImage> fittedLogo(const ReceiptShop& shop, int box)
{
    // Without a logo the caller reserves no space for one and adds no gap under it.
    const std::optional<QImage> logo = shop.logo(kLogoMaxPixels);
    if (!logo) {
        return std::nullopt;
    }
    // The image is fitted into a square of `box` dots, keeping its aspect ratio, and then
    // dithered. On 80 mm paper the box is 200 dots; on 384-dot paper it is round(200 × 0.8) = 160.
    return escpos::dither(logo->scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The receipt laid out top to bottom on a roll: texts through QTextLayout,
// pictures and rules, each placed at its height; paint() draws them on a
// picture exactly as tall as the content.
class Roll
{
public:
    // m_device is a 1×1 RGB32 image that serves only as the paint device for layouts and font
    // metrics. Text is therefore measured for the same kind of image that paint() draws on.
    Roll(int width, QString family)
        : m_width(width)
        , m_family(std::move(family))
        , m_scale(std::clamp(double(width) / kReferenceWidth, kMinScale, kMaxScale))
        , m_device(1, 1, QImage::Format_RGB32)
    { }

    // Rounds to whole dots, so rules and spacing fall on pixel rows. For example, at scale 0.8,
    // dots(2) = round(1.6) = 2.
    double dots(double size) const { return std::round(size * m_scale); }
    double margin() const { return dots(kMargin); }
    double contentWidth() const { return m_width - 2 * margin(); }

    QFont font(double size, bool bold = false) const
    {
        QFont f(m_family);
        // The pixel size is in printer dots, so a font's height does not depend on any screen
        // resolution.
        f.setPixelSize(int(dots(size)));
        f.setWeight(bold ? QFont::Bold : QFont::Normal);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    }

    void space(double size) { m_y += dots(size); }

    // A paragraph across the paper, wrapped to it.
    void text(const QString& text, const QFont& font, Qt::Alignment alignment)
    {
        // place() records the layout at the current height and returns its bounding height, which
        // moves the roll down past every wrapped line.
        const double height = place(text, font, alignment, margin(), contentWidth(), m_y);
        m_y += height;
    }

    // A label at the right end and a value at the left end of one row; the
    // label wraps in the room the value leaves, and a value too wide to leave
    // room goes on a line of its own.
    void twoEnds(const QString& right, const QFont& rightFont, const QString& left, const QFont& leftFont)
    {
        // The value is stacked under the label when it and the gap take more than 60 % of the
        // content width. On 576 dots the content is 560 and the limit is 336, so a 330-dot value
        // plus the 16-dot gap (346) goes on its own line.
        const double gap = dots(16);
        const double leftWidth = naturalWidth(left, leftFont);
        if (leftWidth + gap > contentWidth() * 0.6) {
            text(right, rightFont, kAlignRight);
            text(left, leftFont, kAlignLeft);
            return;
        }
        // The first lines of both ends share a baseline.
        const double rightAscent = QFontMetricsF(rightFont, &m_device).ascent();
        const double leftAscent = QFontMetricsF(leftFont, &m_device).ascent();
        const double top = m_y + std::max(0.0, leftAscent - rightAscent);
        const double leftTop = m_y + std::max(0.0, rightAscent - leftAscent);
        const double rightBottom = top
            + place(right, rightFont, kAlignRight, margin() + leftWidth + gap, contentWidth() - leftWidth - gap, top);
        const double leftBottom = leftTop + place(left, leftFont, kAlignLeft, margin(), contentWidth(), leftTop);
        // The next element starts under whichever end wrapped lower.
        m_y = std::max(rightBottom, leftBottom);
    }

    // A line across the content (or the whole paper) with space around it.
    void rule(double above, double below, bool fullWidth = false)
    {
        m_y += dots(above);
        const double left = fullWidth ? 0 : margin();
        const double width = fullWidth ? m_width : contentWidth();
        // The top is rounded to a whole row, and the thickness never drops below 1 dot whatever
        // the scale.
        m_rects.append(QRectF(left, std::round(m_y), width, std::max(1.0, dots(kRuleThickness))));
        m_y += std::max(1.0, dots(kRuleThickness)) + dots(below);
    }

    // A picture drawn pixel for pixel, centred; one wider than the paper is
    // scaled down to it.
    void picture(QImage image)
    {
        // Only pictures wider than the paper are scaled; narrower ones keep their exact pixels.
        if (image.width() > m_width) {
            image = image.scaledToWidth(m_width, Qt::FastTransformation);
        }
        // Rounding the top up keeps the picture on whole pixel rows below any text above it. The
        // horizontal centre uses integer division.
        const int top = int(std::ceil(m_y));
        m_pictures.push_back({image, QPoint((m_width - image.width()) / 2, top)});
        m_y = top + image.height();
    }

    // The ruler of the test page: a tick every millimetre across the whole
    // paper, a long one every ten.
    void ruler()
    {
        const double tall = dots(24);
        const int top = int(std::ceil(m_y));
        // The 2-dot baseline runs along the bottom of the ruler. Ticks rise from it: full height
        // every 80 dots (10 mm), half height otherwise. On 576 dots, x goes from 0 to 568, giving
        // 72 ticks, 8 of them long.
        m_rects.append(QRectF(0, top + tall - 2, m_width, 2));
        for (int x = 0; x < m_width; x += kDotsPerMm) {
            const double height = x % (10 * kDotsPerMm) == 0 ? tall : tall / 2;
            m_rects.append(QRectF(x, top + tall - height, 2, height));
        }
        m_y = top + tall;
    }

    QImage paint() const
    {
        // The height is at least 1 so an empty roll still gives a valid image. Pictures are drawn
        // after the rules and text after both, so text lies on top.
        QImage image(m_width, std::max(1, int(std::ceil(m_y))), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter is scoped so it is destroyed, ending painting, before the image is
            // converted below.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            for (const QRectF& rect : m_rects) {
                painter.fillRect(rect, Qt::black);
            }
            for (const Picture& picture : m_pictures) {
                painter.drawImage(picture.at, picture.image);
            }
            painter.setPen(Qt::black);
            for (const PlacedText& placed : m_texts) {
                placed.layout->draw(&painter, placed.at);
            }
        }
        return image.convertToFormat(QImage::Format_Grayscale8);
    }

private:
    // The layout is held through a shared_ptr because QTextLayout cannot be copied, and these
    // entries live in a std::vector.
    struct PlacedText
    {
        std::shared_ptr<QTextLayout> layout;
        QPointF at;
    };
    struct Picture
    {
        QImage image;
        QPoint at;
    };

    std::shared_ptr<QTextLayout> layOut(const QString& text, const QFont& font, Qt::Alignment alignment,
                                        double width) const
    {
        auto layout = std::make_shared<QTextLayout>(bidi::isolateLtrRuns(text), font, &m_device);
        QTextOption option(alignment);
        // Every paragraph runs right to left; `alignment` only decides which edge the lines sit
        // against.
        option.setTextDirection(Qt::RightToLeft);
        // A word longer than the width is broken anywhere, so no line runs past `width`.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        double y = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            // Line positions are relative to the layout; place() supplies the point on the roll
            // where it is drawn.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        return layout;
    }

    double naturalWidth(const QString& text, const QFont& font) const
    {
        // The text is wrapped to the content width, so the result is the widest wrapped line,
        // rounded up, and a long value cannot measure much wider than the content.
        const auto layout = layOut(text, font, kAlignLeft, contentWidth());
        double width = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            width = std::max(width, layout->lineAt(i).naturalTextWidth());
        }
        return std::ceil(width);
    }

    // Lays the text out `width` wide at (`left`, `top`) and gives its height.
    double place(const QString& text, const QFont& font, Qt::Alignment alignment, double left, double width, double top)
    {
        auto layout = layOut(text, font, alignment, width);
        const double height = layout->boundingRect().height();
        m_texts.push_back({std::move(layout), QPointF(left, top)});
        return height;
    }

    int m_width;
    QString m_family;
    double m_scale;
    // Text is measured for a picture of the same resolution as the one painted.
    QImage m_device;
    double m_y = 0;
    std::vector<PlacedText> m_texts;
    std::vector<Picture> m_pictures;
    QList<QRectF> m_rects;
};

// The invoice number as Code 128 with the widest module (2 to 4 dots) that
// fits the paper.
std::optional<QImage> invoiceBarcode(const QString& digits, int widthDots, int height)
{
    // A sale whose barcode text is empty gets no barcode and no space above one.
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // Modules 4, 3 and 2 are tried in turn, and the first that fits is kept. Module 2 is returned
    // even when it is too wide; Roll::picture() then scales it down to the paper.
    for (int module = 4; module >= 2; --module) {
        QImage bars = barcode::render(digits, barcode::Kind::Code128, module, height, true);
        if (bars.width() <= widthDots || module == 2) {
            return bars;
        }
    }
    return std::nullopt;
}

QByteArray assemble(const QImage& picture, const ThermalOptions& options, bool drawer)
{
    // The order is reset, raster, optional drawer kick, then optional feed and cut, so the drawer
    // opens once the picture has been sent and before the paper is cut.
    QByteArray out = escpos::initialise();
    out += escpos::raster(escpos::toMonochrome(picture));
    if (drawer) {
        out += escpos::openDrawer(options.drawerPin);
    }
    if (options.cut) {
        out += escpos::feedAndCut();
    }
    return out;
}

} // namespace

QImage ThermalReceipt::render(const Sale& sale, const QList<SaleItem>& items, const ReceiptShop& shop, int widthDots,
                              const QString& fontsDir)
{
    // Checked before the font family is looked up, so a bad width fails without touching the fonts
    // folder.
    checkWidth(widthDots);
    Roll roll(widthDots, Fonts::documentFamilyOrThrow<ReceiptError>(fontsDir));
    const QString& currency = shop.currency;

    roll.space(8);
    // The logo box is scaled with the paper, for example 160 dots on 384-dot paper.
    if (const auto logo = fittedLogo(shop, int(roll.dots(kLogoBox)))) {
        roll.picture(*logo);
        roll.space(10);
    }
    roll.text(shop.name, roll.font(kTitleSize, true), kAlignCentre);
    if (!shop.phone.isEmpty()) {
        roll.text(shop.phone, roll.font(kSmallSize), kAlignCentre);
    }
    if (!shop.address.isEmpty()) {
        roll.text(shop.address, roll.font(kSmallSize), kAlignCentre);
    }
    roll.rule(12, 8);

    roll.text(QStringLiteral("فاتورة رقم: ") + barcodeText(sale), roll.font(kNumberSize, true), kAlignRight);
    roll.text(QStringLiteral("طريقة الدفع: ") + sale.paymentMethod, roll.font(kBodySize), kAlignRight);
    roll.text(QStringLiteral("تاريخ الإصدار: ") + PdfService::formatDateTime(sale.createdAt), roll.font(kBodySize),
              kAlignRight);
    if (!sale.sellerName.isEmpty()) {
        roll.text(QStringLiteral("البائع: ") + sale.sellerName, roll.font(kBodySize, true), kAlignRight);
    }
    roll.rule(8, 6);

    roll.twoEnds(QStringLiteral("المنتج"), roll.font(kSmallSize, true), QStringLiteral("الإجمالي"),
                 roll.font(kSmallSize, true));
    roll.rule(4, 6);
    // Each line prints the product name in bold and the variant label when there is one. A row
    // then sets quantity × unit price against the line total, which item.total() gives in cents.
    for (const SaleItem& item : items) {
        roll.text(item.productName, roll.font(kBodySize, true), kAlignRight);
        if (const QString label = item.variantLabel(); !label.isEmpty()) {
            roll.text(label, roll.font(kSmallSize), kAlignRight);
        }
        roll.twoEnds(QString::number(item.quantity) + QStringLiteral(" × ")
                         + PdfService::formatMoney(currency, item.unitPrice),
                     roll.font(kBodySize), PdfService::formatMoney(currency, money::fromCents(item.total())),
                     roll.font(kBodySize));
        roll.space(8);
    }
    roll.rule(0, 8);

    // Discount and tax rows appear only when positive; the discount is shown with a leading minus.
    if (sale.discount > 0) {
        roll.twoEnds(QStringLiteral("الخصم"), roll.font(kBodySize),
                     QStringLiteral("-") + PdfService::formatMoney(currency, sale.discount), roll.font(kBodySize));
    }
    if (sale.tax > 0) {
        roll.twoEnds(QStringLiteral("الضريبة"), roll.font(kBodySize), PdfService::formatMoney(currency, sale.tax),
                     roll.font(kBodySize));
    }
    roll.twoEnds(QStringLiteral("الإجمالي"), roll.font(kTotalSize, true),
                 PdfService::formatMoney(currency, sale.totalAmount), roll.font(kTotalSize, true));
    for (const SalePaymentRow& payment : sale.paymentRows()) {
        roll.twoEnds(payment.label, roll.font(kBodySize), PdfService::formatMoney(currency, payment.amount),
                     roll.font(kBodySize));
    }
    roll.rule(10, 10);
    roll.text(QStringLiteral("شكراً لتسوقكم معنا!"), roll.font(kBodySize, true), kAlignCentre);

    // The barcode text is the same text printed after the invoice label above. The full paper
    // width is the limit for choosing the module.
    if (const auto bars = invoiceBarcode(barcodeText(sale), widthDots, int(roll.dots(kBarcodeHeight)))) {
        roll.space(16);
        roll.picture(*bars);
    }
    roll.space(kFootSpace);
    return roll.paint();
}

QByteArray ThermalReceipt::job(const Sale& sale, const QList<SaleItem>& items, const ReceiptShop& shop,
                               const ThermalOptions& options)
{
    return assemble(render(sale, items, shop, options.widthDots, options.fontsDir), options, options.openDrawer);
}

QImage ThermalReceipt::renderTestPage(const ReceiptShop& shop, int widthDots, const QString& fontsDir)
{
    checkWidth(widthDots);
    Roll roll(widthDots, Fonts::documentFamilyOrThrow<ReceiptError>(fontsDir));
    roll.space(8);
    roll.text(QStringLiteral("صفحة اختبار الطابعة"), roll.font(kNumberSize, true), kAlignCentre);
    if (!shop.name.isEmpty()) {
        roll.text(shop.name, roll.font(kBodySize), kAlignCentre);
    }
    // Millimetres use integer division by 8: 576 gives 72, 512 gives 64 and 384 gives 48.
    roll.text(QStringLiteral("العرض: %1 نقطة (%2 مم)").arg(widthDots).arg(widthDots / kDotsPerMm), roll.font(kBodySize),
              kAlignCentre);
    roll.space(12);
    roll.ruler();
    roll.space(16);
    // A fixed module of 2 dots, and the width is part of the encoded text. A barcode wider than
    // the paper is scaled down by picture().
    roll.picture(barcode::render(QStringLiteral("SORVAN-%1").arg(widthDots), barcode::Kind::Code128, 2,
                                 int(roll.dots(kBarcodeHeight)), true));
    roll.space(kFootSpace);
    return roll.paint();
}

QByteArray ThermalReceipt::testPage(const ReceiptShop& shop, const ThermalOptions& options)
{
    // The drawer flag is fixed at false, so the test page never opens the drawer, whatever the
    // options say.
    return assemble(renderTestPage(shop, options.widthDots, options.fontsDir), options, false);
}

QString ThermalReceipt::barcodeText(const Sale& sale)
{
    return sale.shownNumber();
}
