#include "core/printing/label_sheet.h"

#include "core/base/bidi_text.h"
#include "core/base/helpers.h"
#include "core/printing/barcode.h"
#include "core/theme/fonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace labels
{

namespace
{

using Fonts::kAlignCentre;
using Fonts::kAlignLeft;
using Fonts::kAlignRight;

constexpr double kMmPerInch = 25.4;
// Blank paper kept round the text; label stock is cut and fed a little off.
constexpr double kMarginMm = 1.5;
// The barcode's quiet zones are white: they may come this close to the edge.
constexpr double kBarcodeEdgeMm = 0.5;
// Between the text and the barcode.
constexpr double kGapMm = 0.8;
// A comfortable module for hand scanners; narrower only when the label is.
constexpr double kModuleMm = 0.4;
// Bars shorter than this are hard to aim at.
constexpr double kMinBarsMm = 5.0;
// Cairo's line box is almost twice its size; a label's lines are spaced by
// the glyphs' own reach above and below the baseline.
constexpr double kAboveBaseline = 1.05;
constexpr double kBelowBaseline = 0.5;
constexpr int kMinDpi = 100;
// Separates the size from the colour.
const QString kVariantSeparator = QStringLiteral(" · ");

// "L · أزرق", either part alone, or nothing for a product without variants.
QString variantText(const LabelItem& item)
{
    QStringList parts;
    if (!item.size.trimmed().isEmpty())
        parts << item.size.trimmed();
    if (!item.colour.trimmed().isEmpty())
        parts << item.colour.trimmed();
    return bidi::isolateLtrRuns(parts.join(kVariantSeparator));
}

// One label laid out at a device's resolution: every length is in its dots.
class Label
{
public:
    Label(const LabelItem& item, QSize sizeDots, int dpi, QString family, QPaintDevice* device)
        : m_item(item)
        , m_size(sizeDots)
        , m_dpi(dpi)
        , m_family(std::move(family))
        , m_device(device)
    {
        const double heightMm = m_size.height() * kMmPerInch / m_dpi;
        // The text grows with the label: about 2.7 mm for a 30 mm tag.
        m_em = dots(std::clamp(heightMm * 0.09, 2.2, 3.4));
        m_margin = std::round(dots(kMarginMm));
        if (!m_item.barcode.trimmed().isEmpty())
            prepareBarcode();
    }

    void paint(QPainter& painter) const
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The bars go out exactly as drawn: no resampling, no lossy
        // compression in a PDF.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.setPen(Qt::black);
        painter.setClipRect(QRect(QPoint(0, 0), m_size));

        const double left = m_margin;
        const double width = m_size.width() - 2 * m_margin;
        const QFont nameFont = font(m_em, true);
        const QFont detailFont = font(m_em * 0.92, false);
        const QFont priceFont = font(m_em * 1.15, true);
        const QString variant = variantText(m_item);
        const QString price = bidi::isolateLtrRuns(helpers::formatCurrency(m_item.price, m_item.currency));

        // Without a barcode the name may take a third line and the text
        // stands in the middle of the label.
        const int maxNameLines = !m_barcode.isNull() ? (m_size.height() >= dots(35) ? 2 : 1) : 3;
        const QStringList nameLines = wrap(m_item.name.trimmed(), nameFont, width, maxNameLines);
        const double textHeight = nameLines.size() * lineHeight(nameFont) + lineHeight(priceFont);
        double top = m_margin;
        if (m_barcode.isNull())
            top = std::max(top, (m_size.height() - textHeight) / 2);

        for (const QString& line : nameLines) {
            top += above(nameFont);
            drawLine(painter, line, nameFont, kAlignRight, left, width, top);
            top += below(nameFont);
        }
        // The price at the left of the last line, the size and colour at its
        // right in what room the price leaves.
        top += above(priceFont);
        const double priceWidth = advance(price, priceFont);
        drawLine(painter, price, priceFont, variant.isEmpty() && m_barcode.isNull() ? kAlignCentre : kAlignLeft, left,
                 width, top);
        if (!variant.isEmpty()) {
            const double room = width - priceWidth - m_em;
            const QString shown = QFontMetricsF(detailFont, m_device).elidedText(variant, Qt::ElideRight, room);
            drawLine(painter, shown, detailFont, kAlignRight, left, width, top);
        }

        if (!m_barcode.isNull()) {
            const QPoint at((m_size.width() - m_barcode.width()) / 2,
                            m_size.height() - int(m_margin) - m_barcode.height());
            painter.drawImage(at, m_barcode);
        }
        painter.restore();
    }

    // The height the text above the barcode takes, from the label's top edge.
    double textBottom() const
    {
        const QFont nameFont = font(m_em, true);
        const QFont priceFont = font(m_em * 1.15, true);
        const int nameLines = m_size.height() >= dots(35) ? 2 : 1;
        return m_margin + nameLines * lineHeight(nameFont) + lineHeight(priceFont);
    }

private:
    double dots(double mm) const { return mm * m_dpi / kMmPerInch; }

    QFont font(double pixels, bool bold) const
    {
        QFont f(m_family);
        f.setPixelSize(std::max(1, int(std::round(pixels))));
        f.setWeight(bold ? QFont::Bold : QFont::Normal);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    }

    double above(const QFont& font) const { return std::round(font.pixelSize() * kAboveBaseline); }
    double below(const QFont& font) const { return std::round(font.pixelSize() * kBelowBaseline); }
    double lineHeight(const QFont& font) const { return above(font) + below(font); }

    double advance(const QString& text, const QFont& font) const
    {
        return QFontMetricsF(font, m_device).horizontalAdvance(text);
    }

    // The text broken at words (inside a word only when one is wider than the
    // label) into at most `maxLines` lines, the last one cut with an ellipsis
    // when text is left over.
    QStringList wrap(const QString& text, const QFont& font, double width, int maxLines) const
    {
        QTextLayout layout(text, font, m_device);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == maxLines - 1) {
                const QString rest = text.mid(line.textStart());
                lines << QFontMetricsF(font, m_device).elidedText(rest.simplified(), Qt::ElideRight, width);
                break;
            }
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    // One line of text between `left` and `left + width`, its baseline at
    // `baseline`.
    void drawLine(QPainter& painter, const QString& text, const QFont& font, Qt::Alignment alignment, double left,
                  double width, double baseline) const
    {
        if (text.isEmpty())
            return;
        QTextLayout layout(text, font, m_device);
        QTextOption option(alignment);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        layout.draw(&painter, QPointF(left, baseline - line.ascent()));
    }

    // The barcode at the widest module up to about kModuleMm that fits across
    // the label, its bars as tall as the room under the text.
    void prepareBarcode()
    {
        const QString code = m_item.barcode.trimmed();
        const barcode::Kind kind = barcode::kindFor(code);
        const int across = m_size.width() - 2 * int(std::round(dots(kBarcodeEdgeMm)));
        const int room = int(m_size.height() - m_margin - textBottom() - std::round(dots(kGapMm)));
        int module = std::max(2, int(std::floor(dots(kModuleMm))));
        QImage image = barcode::render(code, kind, module, std::max(1, room), true);
        while (image.width() > across && module > 2) {
            --module;
            image = barcode::render(code, kind, module, std::max(1, room), true);
        }
        if (image.width() > across) {
            throw LabelError(QStringLiteral("The barcode \"%1\" is %2 dots wide at the narrowest bars; the label "
                                            "has room for %3")
                                 .arg(code)
                                 .arg(image.width())
                                 .arg(across)
                                 .toStdString());
        }
        // The digits under the bars take their own height: the bars give it up.
        const int bars = room - (image.height() - room);
        if (bars < dots(kMinBarsMm)) {
            throw LabelError(QStringLiteral("A label of %1 × %2 dots leaves %3 dots for the bars of \"%4\"")
                                 .arg(m_size.width())
                                 .arg(m_size.height())
                                 .arg(bars)
                                 .arg(code)
                                 .toStdString());
        }
        m_barcode = barcode::render(code, kind, module, bars, true);
    }

    LabelItem m_item;
    QSize m_size;
    int m_dpi;
    QString m_family;
    QPaintDevice* m_device;
    double m_em = 0;
    double m_margin = 0;
    QImage m_barcode;
};

// Turns zint's refusals into the label's own error.
template <typename F>
auto guarded(F make)
{
    try {
        return make();
    } catch (const BarcodeError& e) {
        throw LabelError(e.what());
    } catch (const std::invalid_argument& e) {
        throw LabelError(e.what());
    }
}

} // namespace

void renderLabels(QPagedPaintDevice& device, const QList<LabelItem>& items, const LabelLayout& layout,
                  const QString& fontsDir)
{
    int pages = 0;
    for (const LabelItem& item : items)
        pages += std::max(0, item.copies);
    if (pages == 0)
        throw LabelError("There is no label to print");
    const QString family = Fonts::documentFamilyOrThrow<LabelError>(fontsDir);

    const QPageLayout page(QPageSize(layout.sizeMm(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!device.setPageLayout(page)) {
        throw LabelError(QStringLiteral("The device does not take pages of %1 × %2 mm")
                             .arg(layout.widthMm)
                             .arg(layout.heightMm)
                             .toStdString());
    }
    const int dpi = device.logicalDpiX();
    const QSize dots(device.width(), device.height());
    // Every label is laid out before the first is painted, so a barcode that
    // does not fit stops the job before a page comes out.
    QList<Label> prepared;
    prepared.reserve(items.size());
    for (const LabelItem& item : items) {
        if (item.copies > 0)
            prepared.append(guarded([&] { return Label(item, dots, dpi, family, &device); }));
    }

    QPainter painter;
    if (!painter.begin(&device))
        throw LabelError("The printer or file would not start painting");
    bool first = true;
    qsizetype index = 0;
    for (const LabelItem& item : items) {
        if (item.copies <= 0)
            continue;
        const Label& label = prepared.at(index++);
        for (int copy = 0; copy < item.copies; ++copy) {
            if (!first && !device.newPage()) {
                painter.end();
                throw LabelError("The printer or file would not start a new page");
            }
            first = false;
            label.paint(painter);
        }
    }
    if (!painter.end())
        throw LabelError("The printer or file could not finish the labels");
}

int defaultCopies(qint64 stock)
{
    return int(std::clamp<qint64>(stock, 1, kMaxDefaultCopies));
}

QList<LabelItem> itemsFor(const Product& product, const QList<ProductVariant>& variants,
                          std::optional<qsizetype> variantIndex, int copies, const QString& currency)
{
    LabelItem base;
    base.name = product.name;
    base.price = product.price;
    base.currency = currency;
    base.barcode = product.barcode.trimmed();
    base.copies = copies;
    if (variants.isEmpty())
        return {base};
    QList<LabelItem> items;
    for (qsizetype i = 0; i < variants.size(); ++i) {
        if (variantIndex && *variantIndex != i)
            continue;
        LabelItem item = base;
        item.size = variants.at(i).size;
        item.colour = variants.at(i).color;
        items << item;
    }
    return items;
}

QImage renderLabel(const LabelItem& item, const LabelLayout& layout, int dpi, const QString& fontsDir)
{
    if (dpi < kMinDpi)
        throw LabelError("A label at " + std::to_string(dpi) + " dpi is too coarse to print");
    const QString family = Fonts::documentFamilyOrThrow<LabelError>(fontsDir);
    QImage image(layout.widthDots(dpi), layout.heightDots(dpi), QImage::Format_RGB32);
    const int dotsPerMetre = int(std::round(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    const Label label = guarded([&] { return Label(item, image.size(), dpi, family, &image); });
    {
        QPainter painter(&image);
        label.paint(painter);
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace labels

QList<LabelLayout> LabelLayout::presets()
{
    return {{50, 30}, {40, 25}, {58, 40}};
}

int LabelLayout::widthDots(int dpi) const
{
    return int(std::round(widthMm * dpi / 25.4));
}

int LabelLayout::heightDots(int dpi) const
{
    return int(std::round(heightMm * dpi / 25.4));
}
