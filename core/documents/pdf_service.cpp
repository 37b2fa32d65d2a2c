#include "core/documents/pdf_service.h"

#include "core/base/helpers.h"
#include "core/base/money.h"
#include "core/settings/settings_service.h"
#include "core/theme/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

using Fonts::kAlignCentre;
using Fonts::kAlignLeft;
using Fonts::kAlignRight;

const QColor kPurple(0x6C, 0x5C, 0xE7);
const QColor kPalePurple(0xEE, 0xED, 0xFF);
const QColor kRowShade(0xF3, 0xF5, 0xF9);
const QColor kSecondaryText(0x61, 0x61, 0x61);
const QColor kRuleColor(0xBD, 0xBD, 0xBD);
const QColor kDiscountColor(0xD3, 0x2F, 0x2F);

constexpr double kPageMarginMm = 20.0;
constexpr double kBaseFontSize = 12.0;
constexpr double kLogoSize = 90.0;
constexpr double kTotalsWidth = 200.0;
constexpr double kRuleWidth = 1.0;
constexpr double kCellPadding = 5.0;
constexpr double kBoxPaddingAcross = 12.0;
constexpr double kBoxPaddingDown = 8.0;
// A logo is kept at about 300 dpi of its printed size; larger pictures only
// make the file heavier.
constexpr int kLogoMaxPixels = 375;

// The receipt laid out for one paged device. Lengths are given in points and
// converted to the device's pixels; the rules and the rounded total box are
// painted under the text after layout.
//
// The items table is laid out in parts, each starting on a new page under its
// own header row, so that no line is cut by a page break: the text layout
// would otherwise move the lower lines of a cell to the next page and draw
// them, and the cells centred beside them, over the repeated header.
class ReceiptDocument
{
public:
    // An unpaged document is one tall page, for measuring the rows.
    ReceiptDocument(QPagedPaintDevice& device, QString family, bool paged = true)
        : m_device(device)
        , m_family(std::move(family))
        , m_pageHeight(device.height())
    {
        m_doc.documentLayout()->setPaintDevice(&device);
        m_scale = device.logicalDpiY() / 72.0 / layoutScale(m_doc);
        m_doc.setDocumentMargin(0);
        m_doc.setUseDesignMetrics(true);
        m_doc.setDefaultFont(font(kBaseFontSize, false));
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_doc.setDefaultTextOption(option);
        // A thousand pages: far more than a sale fills, and within the
        // layout's fixed-point range at printer resolutions.
        m_doc.setPageSize(QSizeF(device.width(), paged ? m_pageHeight : m_pageHeight * 1000));
    }

    // `pageStarts` are the indices of the lines that begin a new page.
    void build(const Sale& sale, const QList<SaleItem>& items, const ReceiptShop& shop,
               const std::optional<QImage>& logo, const QList<qsizetype>& pageStarts)
    {
        QTextCursor cursor(&m_doc);
        // One edit block: the layout runs once at the end instead of after
        // every cell.
        cursor.beginEditBlock();
        addHeading(cursor, shop, logo);
        addRule(cursor, 16, 10);
        addRule(cursor, 14, 10, addSaleInfo(cursor, sale));
        addItems(cursor, items, shop.currency, pageStarts);
        addRule(cursor, 24, 12, addTotals(cursor, sale, shop.currency));
        setBlock(cursor, kAlignCentre);
        cursor.insertText(QStringLiteral("شكراً لتسوقكم معنا!"), text(kBaseFontSize, true, kSecondaryText));
        cursor.endEditBlock();
    }

    // Where the header row of a table piece that begins a page stands below
    // the page's top, and how far a piece's frame reaches below its last
    // line. Both depend on the blocks around the pieces, so they are measured
    // on a layout rather than assumed.
    struct PartSpacing
    {
        double headerTop = 0;
        double tail = 0;
    };

    // The spacing found on this layout: the header's place on the first
    // page a part begins, and the largest tail of a part; `known` where this
    // layout has no such part.
    PartSpacing measuredSpacing(const PartSpacing& known) const
    {
        PartSpacing spacing = known;
        QAbstractTextDocumentLayout* layout = m_doc.documentLayout();
        for (qsizetype i = 0; i < m_itemRows.size(); ++i) {
            const ItemRow& row = m_itemRows.at(i);
            const bool firstOfPart = i == 0 || m_itemRows.at(i - 1).table != row.table;
            const bool lastOfPart = i + 1 == m_itemRows.size() || m_itemRows.at(i + 1).table != row.table;
            if (firstOfPart && i > 0) {
                const double headerTop = rowExtent(row.table, 0).first;
                spacing.headerTop = headerTop - std::floor(headerTop / m_pageHeight) * m_pageHeight;
            }
            if (lastOfPart) {
                const double frameBottom = layout->frameBoundingRect(row.table).bottom();
                spacing.tail = std::max(spacing.tail, frameBottom - rowExtent(row.table, row.row).second);
            }
        }
        return spacing;
    }

    // The lines that begin a new page, planned on an unpaged document: a
    // row's height does not depend on where it stands, so the rows are placed
    // page by page and each one that would cross a page's foot, or leave no
    // room below it for the end of its part, starts the next page under the
    // repeated header.
    QList<qsizetype> plannedPageStarts(const PartSpacing& spacing) const
    {
        QList<qsizetype> starts;
        if (m_itemRows.isEmpty()) {
            return starts;
        }
        const auto [headerTop, headerBottom] = rowExtent(m_itemRows.first().table, 0);
        double y = rowExtent(m_itemRows.first().table, m_itemRows.first().row).first;
        for (const ItemRow& row : m_itemRows) {
            const auto [top, bottom] = rowExtent(row.table, row.row);
            const double page = std::floor(y / m_pageHeight);
            if (page != std::floor((y + (bottom - top) + spacing.tail - kEpsilon) / m_pageHeight)) {
                starts.append(row.line);
                y = (page + 1) * m_pageHeight + spacing.headerTop + (headerBottom - headerTop);
            }
            y += bottom - top;
        }
        return starts;
    }

    // The page starts corrected for what the paged layout did, or nothing
    // when every line stands whole on its page and no page is left empty.
    // The first fault found is mended and the receipt laid out again:
    // - a line that does not stand whole on one page, or that the layout
    //   moved to the next page by itself (it then stretches the row above it
    //   to the foot of the page and repeats the header in its own way),
    //   becomes a page start;
    // - a page start whose part lands two pages after the line before it
    //   left a page empty: that line filled its page so nearly that the end
    //   of its part spilled onto the next page before the break. The break
    //   moves up to that line, which then opens the next page.
    std::optional<QList<qsizetype>> correctedPageStarts(const QList<qsizetype>& pageStarts) const
    {
        const QTextTable* previousTable = nullptr;
        double previousPage = 0;
        double previousBottomPage = 0;
        for (const ItemRow& row : m_itemRows) {
            const auto [top, bottom] = rowExtent(row.table, row.row);
            const double page = std::floor(top / m_pageHeight);
            const double bottomPage = std::floor((bottom - kEpsilon) / m_pageHeight);
            const bool starts = pageStarts.contains(row.line);
            if (starts && previousTable && page > previousBottomPage + 1 && !pageStarts.contains(row.line - 1)) {
                QList<qsizetype> corrected = pageStarts;
                corrected.replace(corrected.indexOf(row.line), row.line - 1);
                return corrected;
            }
            const bool cut = page != bottomPage;
            const bool movedAlone = row.table == previousTable && page != previousPage;
            if ((cut || movedAlone) && !starts) {
                return pageStarts + QList<qsizetype>{row.line};
            }
            previousTable = row.table;
            previousPage = page;
            previousBottomPage = bottomPage;
        }
        return std::nullopt;
    }

    void paint()
    {
        QPainter painter;
        if (!painter.begin(&m_device)) {
            throw ReceiptError("The document could not be started");
        }
        const double pageHeight = m_doc.pageSize().height();
        const int pages = std::max(1, m_doc.pageCount());
        for (int page = 0; page < pages; ++page) {
            if (page > 0 && !m_device.newPage()) {
                throw ReceiptError("A new page could not be started");
            }
            const QRectF clip(0, page * pageHeight, m_doc.pageSize().width(), pageHeight);
            painter.save();
            painter.translate(0, -page * pageHeight);
            painter.setClipRect(clip);
            paintDecorations(painter, clip);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            context.palette.setColor(QPalette::Text, Qt::black);
            m_doc.documentLayout()->draw(&painter, context);
            painter.restore();
        }
        if (!painter.end()) {
            throw ReceiptError("The document could not be finished");
        }
    }

private:
    // Lengths in text formats (margins, padding, widths, line heights, image
    // sizes) are taken in pixels of the screen's resolution and scaled to the
    // paint device by the layout. The factor is measured once on an empty
    // document, so points convert exactly whatever the screen is.
    static double layoutScale(const QTextDocument& model)
    {
        constexpr double kProbe = 1000.0;
        QTextDocument probe;
        probe.documentLayout()->setPaintDevice(model.documentLayout()->paintDevice());
        probe.setDocumentMargin(0);
        QTextCursor cursor(&probe);
        cursor.insertText(QStringLiteral("x"));
        QTextBlockFormat format;
        format.setTopMargin(kProbe);
        cursor.insertBlock(format);
        cursor.insertText(QStringLiteral("x"));
        QAbstractTextDocumentLayout* layout = probe.documentLayout();
        const QRectF first = layout->blockBoundingRect(probe.firstBlock());
        const QRectF second = layout->blockBoundingRect(probe.lastBlock());
        const double scale = (second.top() - first.bottom()) / kProbe;
        return scale > 0 ? scale : 1.0;
    }

    // Points to format lengths.
    double pt(double points) const { return points * m_scale; }
    // Points to device pixels, for what is painted directly.
    double devicePt(double points) const { return points * m_device.logicalDpiY() / 72.0; }

    QFont font(double size, bool bold) const
    {
        QFont f(m_family);
        f.setPointSizeF(size);
        f.setWeight(bold ? QFont::Bold : QFont::Normal);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    }

    QTextCharFormat text(double size, bool bold, const QColor& color = Qt::black) const
    {
        QTextCharFormat format;
        format.setFont(font(size, bold));
        format.setForeground(color);
        return format;
    }

    static QTextBlockFormat blockFormat(Qt::Alignment alignment)
    {
        QTextBlockFormat format;
        format.setLayoutDirection(Qt::RightToLeft);
        format.setAlignment(alignment);
        return format;
    }

    // Gives the cursor's block the alignment (and margins) wanted for what follows.
    void setBlock(QTextCursor& cursor, Qt::Alignment alignment, double top = 0, double bottom = 0)
    {
        QTextBlockFormat format = blockFormat(alignment);
        format.setTopMargin(pt(top));
        format.setBottomMargin(pt(bottom));
        cursor.setBlockFormat(format);
    }

    // An empty block of no height, used where the document needs a block
    // between two tables.
    void setSpacer(QTextCursor& cursor)
    {
        QTextBlockFormat format = blockFormat(kAlignRight);
        format.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(format);
        QTextCharFormat tiny;
        tiny.setFontPointSize(1);
        cursor.setBlockCharFormat(tiny);
    }

    void addHeading(QTextCursor& cursor, const ReceiptShop& shop, const std::optional<QImage>& logo)
    {
        if (logo) {
            setBlock(cursor, kAlignCentre, 0, 8);
            const double fit = std::min(kLogoSize / logo->width(), kLogoSize / logo->height());
            m_doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("receipt-logo")), *logo);
            QTextImageFormat image;
            image.setName(QStringLiteral("receipt-logo"));
            image.setWidth(pt(logo->width() * fit));
            image.setHeight(pt(logo->height() * fit));
            cursor.insertImage(image);
            cursor.insertBlock();
        }
        setBlock(cursor, kAlignCentre);
        cursor.insertText(shop.name, text(20, true));
        if (!shop.phone.isEmpty()) {
            // A number written in groups ("0100 123 4567") keeps the order of
            // its groups: its line runs left to right unless it holds
            // right-to-left letters.
            QTextBlockFormat format = blockFormat(kAlignCentre);
            if (!shop.phone.isRightToLeft()) {
                format.setLayoutDirection(Qt::LeftToRight);
            }
            cursor.insertBlock(format);
            cursor.insertText(shop.phone, text(10, false, kSecondaryText));
        }
        if (!shop.address.isEmpty()) {
            cursor.insertBlock(blockFormat(kAlignCentre));
            cursor.insertText(shop.address, text(10, false, kSecondaryText));
        }
        cursor.insertBlock();
    }

    // A horizontal rule across the page with space above and below; leaves
    // the cursor in a fresh block after it. The layout drops the top margin of
    // a block that follows a table, so there the space above is the table's.
    void addRule(QTextCursor& cursor, double above, double below, QTextTable* after = nullptr)
    {
        QTextBlockFormat format = blockFormat(kAlignRight);
        if (after) {
            QTextTableFormat table = after->format();
            table.setBottomMargin(pt(above));
            after->setFormat(table);
        } else {
            format.setTopMargin(pt(above));
        }
        format.setBottomMargin(pt(below));
        format.setLineHeight(pt(kRuleWidth), QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(format);
        QTextCharFormat tiny;
        tiny.setFontPointSize(1);
        cursor.setBlockCharFormat(tiny);
        m_rules.append(cursor.block().blockNumber());
        cursor.insertBlock(blockFormat(kAlignRight));
    }

    QTextTableFormat tableFormat() const
    {
        QTextTableFormat format;
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setMargin(0);
        // Columns are placed left to right as they are drawn; every text in
        // them runs right to left.
        format.setLayoutDirection(Qt::LeftToRight);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        return format;
    }

    QTextTableCellFormat cellFormat(double top, double right, double bottom, double left,
                                    const std::optional<QColor>& background = std::nullopt) const
    {
        QTextTableCellFormat format;
        format.setTopPadding(pt(top));
        format.setRightPadding(pt(right));
        format.setBottomPadding(pt(bottom));
        format.setLeftPadding(pt(left));
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        if (background) {
            format.setBackground(*background);
        }
        return format;
    }

    // Fills one cell; each entry of `lines` becomes a line of its own.
    void fillCell(QTextTable* table, int row, int column, const QStringList& lines, const QTextCharFormat& format,
                  Qt::Alignment alignment, const QTextTableCellFormat& cell)
    {
        // A cell keeps its padding and background in the character format of
        // its first block, so the text's font and colour are merged into it.
        QTextTableCellFormat merged = cell;
        merged.merge(format);
        QTextTableCell target = table->cellAt(row, column);
        target.setFormat(merged);
        QTextCursor cursor = target.firstCursorPosition();
        cursor.setBlockFormat(blockFormat(alignment));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                cursor.insertBlock(blockFormat(alignment), format);
            }
            cursor.insertText(lines.at(i), format);
        }
    }

    // Moves the cursor out of a table into the block that follows it.
    void leaveTable(QTextCursor& cursor, QTextTable* table)
    {
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
    }

    QTextTable* addSaleInfo(QTextCursor& cursor, const Sale& sale)
    {
        QTextTable* table = cursor.insertTable(2, 2, tableFormat());
        const auto plain = cellFormat(0, 0, 0, 0);
        const auto spaced = cellFormat(4, 0, 0, 0);
        fillCell(table, 0, 1, {QStringLiteral("فاتورة رقم: ") + sale.shownNumber()}, text(12, true), kAlignRight,
                 plain);
        fillCell(table, 0, 0, {QStringLiteral("طريقة الدفع: ") + sale.paymentMethod}, text(10, false, kSecondaryText),
                 kAlignLeft, plain);
        fillCell(table, 1, 1, {QStringLiteral("تاريخ الإصدار: ") + PdfService::formatDateTime(sale.createdAt)},
                 text(10, false, kSecondaryText), kAlignRight, spaced);
        fillCell(table, 1, 0,
                 sale.sellerName.isEmpty() ? QStringList() : QStringList{QStringLiteral("البائع: ") + sale.sellerName},
                 text(10, true, kSecondaryText), kAlignLeft, spaced);
        leaveTable(cursor, table);
        return table;
    }

    // The items as one table, or one table per part when `pageStarts` cuts
    // them; a part that starts at a listed line begins a new page.
    void addItems(QTextCursor& cursor, const QList<SaleItem>& items, const QString& currency,
                  QList<qsizetype> pageStarts)
    {
        std::sort(pageStarts.begin(), pageStarts.end());
        qsizetype from = 0;
        for (const qsizetype start : pageStarts) {
            if (start > from && start < items.size()) {
                addItemsPart(cursor, items, from, start, currency, pageStarts.contains(from));
                from = start;
            }
        }
        addItemsPart(cursor, items, from, items.size(), currency, pageStarts.contains(from));
    }

    // The header row and the lines [from, to) as one table.
    void addItemsPart(QTextCursor& cursor, const QList<SaleItem>& items, qsizetype from, qsizetype to,
                      const QString& currency, bool newPage)
    {
        // Left to right on the page: total, price, quantity, product.
        enum Column
        {
            Total,
            Price,
            Quantity,
            Product,
            ColumnCount
        };
        QTextTableFormat format = tableFormat();
        format.setHeaderRowCount(1);
        format.setColumnWidthConstraints({
            QTextLength(QTextLength::PercentageLength, 22),
            QTextLength(QTextLength::PercentageLength, 22),
            QTextLength(QTextLength::PercentageLength, 14),
            QTextLength(QTextLength::PercentageLength, 42),
        });
        if (newPage) {
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        }
        QTextTable* table = cursor.insertTable(int(to - from) + 1, ColumnCount, format);
        const Qt::Alignment alignments[ColumnCount] = {kAlignLeft, kAlignLeft, kAlignCentre, kAlignRight};

        const double p = kCellPadding;
        const auto header = cellFormat(p, p, p, p, kPurple);
        const auto headerText = text(11, true, Qt::white);
        fillCell(table, 0, Product, {QStringLiteral("المنتج")}, headerText, alignments[Product], header);
        fillCell(table, 0, Quantity, {QStringLiteral("الكمية")}, headerText, alignments[Quantity], header);
        fillCell(table, 0, Price, {QStringLiteral("السعر")}, headerText, alignments[Price], header);
        fillCell(table, 0, Total, {QStringLiteral("الإجمالي")}, headerText, alignments[Total], header);

        const auto rowText = text(10, false);
        for (qsizetype i = from; i < to; ++i) {
            const SaleItem& item = items.at(i);
            const int row = int(i - from) + 1;
            m_itemRows.append({table, row, i});
            const auto cell = cellFormat(p, p, p, p, i % 2 == 1 ? std::optional<QColor>(kRowShade) : std::nullopt);
            QStringList product{item.productName};
            if (const QString label = item.variantLabel(); !label.isEmpty()) {
                product.append(label);
            }
            fillCell(table, row, Product, product, rowText, alignments[Product], cell);
            fillCell(table, row, Quantity, {QString::number(item.quantity)}, rowText, alignments[Quantity], cell);
            fillCell(table, row, Price, {PdfService::formatMoney(currency, item.unitPrice)}, rowText, alignments[Price],
                     cell);
            fillCell(table, row, Total, {PdfService::formatMoney(currency, money::fromCents(item.total()))}, rowText,
                     alignments[Total], cell);
        }
        leaveTable(cursor, table);
        setSpacer(cursor);
    }

    QTextTable* addTotals(QTextCursor& cursor, const Sale& sale, const QString& currency)
    {
        struct Line
        {
            QString label;
            QString amount;
            QColor color;
        };
        QList<Line> lines;
        if (sale.discount > 0) {
            lines.append({QStringLiteral("الخصم"),
                          QStringLiteral("-") + PdfService::formatMoney(currency, sale.discount), kDiscountColor});
        }
        if (sale.tax > 0) {
            lines.append({QStringLiteral("الضريبة"), PdfService::formatMoney(currency, sale.tax), Qt::black});
        }

        QTextTableFormat format = tableFormat();
        format.setWidth(QTextLength(QTextLength::FixedLength, pt(kTotalsWidth)));
        format.setAlignment(Qt::AlignLeft);
        format.setTopMargin(pt(18));
        // Under the total: the amount handed over and the change, when typed.
        const QList<SalePaymentRow> payments = sale.paymentRows();
        QTextTable* table = cursor.insertTable(int(lines.size() + 1 + payments.size()), 2, format);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto cell = cellFormat(0, 0, 4, 0);
            const auto lineText = text(11, false, lines.at(i).color);
            fillCell(table, int(i), 1, {lines.at(i).label}, lineText, kAlignRight, cell);
            fillCell(table, int(i), 0, {lines.at(i).amount}, lineText, kAlignLeft, cell);
        }
        const int box = int(lines.size());
        const double across = kBoxPaddingAcross;
        const double down = kBoxPaddingDown;
        fillCell(table, box, 1, {QStringLiteral("الإجمالي")}, text(14, true), kAlignRight,
                 cellFormat(4 + down, across, down, 0));
        fillCell(table, box, 0, {PdfService::formatMoney(currency, sale.totalAmount)}, text(14, true, kPurple),
                 kAlignLeft, cellFormat(4 + down, 0, down, across));
        for (qsizetype i = 0; i < payments.size(); ++i) {
            const int row = box + 1 + int(i);
            const auto cell = cellFormat(i == 0 ? 4 + down : 0, 0, 4, 0);
            const auto lineText = text(11, false);
            fillCell(table, row, 1, {payments.at(i).label}, lineText, kAlignRight, cell);
            fillCell(table, row, 0, {PdfService::formatMoney(currency, payments.at(i).amount)}, lineText, kAlignLeft,
                     cell);
        }
        m_totals = table;
        m_boxRow = box;
        leaveTable(cursor, table);
        return table;
    }

    void paintDecorations(QPainter& painter, const QRectF& clip) const
    {
        QAbstractTextDocumentLayout* layout = m_doc.documentLayout();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kRuleColor);
        for (const int number : m_rules) {
            const QRectF block = layout->blockBoundingRect(m_doc.findBlockByNumber(number));
            const QRectF rule(0, block.top(), m_doc.pageSize().width(), devicePt(kRuleWidth));
            if (rule.intersects(clip)) {
                painter.drawRect(rule);
            }
        }
        if (m_totals) {
            // The box spans the two cells of its row, taken from their text
            // and padding: the table's frame is reported 12 pt off when the
            // box's row is the table's first.
            const QRectF label = layout->blockBoundingRect(m_totals->cellAt(m_boxRow, 1).firstCursorPosition().block());
            const QRectF amount =
                layout->blockBoundingRect(m_totals->cellAt(m_boxRow, 0).firstCursorPosition().block());
            const double left = amount.left() - devicePt(kBoxPaddingAcross);
            const double right = label.right() + devicePt(kBoxPaddingAcross);
            const QRectF box(left, label.top() - devicePt(kBoxPaddingDown), right - left,
                             label.height() + 2 * devicePt(kBoxPaddingDown));
            if (box.intersects(clip)) {
                QPainterPath path;
                path.addRoundedRect(box, devicePt(6), devicePt(6));
                painter.setBrush(kPalePurple);
                painter.drawPath(path);
            }
        }
        painter.restore();
    }

    // Less than a hair of a device pixel: a row that ends exactly at the foot
    // of a page is still on it.
    static constexpr double kEpsilon = 0.01;

    // The top and bottom of a table row in the layout, its cells' padding
    // included.
    std::pair<double, double> rowExtent(const QTextTable* table, int row) const
    {
        QAbstractTextDocumentLayout* layout = m_doc.documentLayout();
        double top = std::numeric_limits<double>::max();
        double bottom = std::numeric_limits<double>::lowest();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            const QTextBlock last = cell.lastCursorPosition().block();
            for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid(); block = block.next()) {
                const QRectF rect = layout->blockBoundingRect(block);
                top = std::min(top, rect.top());
                bottom = std::max(bottom, rect.bottom());
                if (block == last) {
                    break;
                }
            }
        }
        const double padding = devicePt(kCellPadding);
        return {top - padding, bottom + padding};
    }

    QPagedPaintDevice& m_device;
    QString m_family;
    double m_pageHeight;
    double m_scale = 1.0;
    QTextDocument m_doc;
    QList<int> m_rules;
    // Where each line of the sale stands: its table (part) and row there.
    struct ItemRow
    {
        QTextTable* table;
        int row;
        qsizetype line;
    };
    QList<ItemRow> m_itemRows;
    QTextTable* m_totals = nullptr;
    int m_boxRow = 0;
};

} // namespace

ReceiptShop ReceiptShop::fromSettings(const SettingsService& settings)
{
    return ReceiptShop{settings.get(settings::kStoreName), settings.get(settings::kStorePhone),
                       settings.get(settings::kStoreAddress), settings.get(settings::kStoreLogo),
                       settings.get(settings::kCurrency)};
}

std::optional<QImage> ReceiptShop::logo(int maxPixels) const
{
    if (!logoPath || logoPath->isEmpty()) {
        return std::nullopt;
    }
    QFile file(*logoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImage image;
    if (!image.loadFromData(file.readAll()) || image.isNull()) {
        return std::nullopt;
    }
    if (image.width() > maxPixels || image.height() > maxPixels) {
        image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

PdfService& PdfService::instance()
{
    static PdfService service;
    return service;
}

PdfService::PdfService(QString fontsDir)
    : m_fontsDir(std::move(fontsDir))
{ }

QString PdfService::fontsDir() const
{
    return m_fontsDir.isEmpty() ? Fonts::fontsDir() : m_fontsDir;
}

QByteArray PdfService::buildReceiptPdf(const Sale& sale, const QList<SaleItem>& items) const
{
    return buildReceiptPdf(sale, items, ReceiptShop::fromSettings(SettingsService::instance()));
}

QByteArray PdfService::buildReceiptPdf(const Sale& sale, const QList<SaleItem>& items, const ReceiptShop& shop) const
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Sorvan"));
        writer.setTitle(receiptFileName(sale).chopped(4));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                                         QPageLayout::Millimeter));
        renderReceipt(writer, sale, items, shop);
    }
    if (bytes.isEmpty()) {
        throw ReceiptError("The PDF writer produced no document");
    }
    return bytes;
}

void PdfService::renderReceipt(QPagedPaintDevice& device, const Sale& sale, const QList<SaleItem>& items,
                               const ReceiptShop& shop) const
{
    const QString family = Fonts::documentFamilyOrThrow<ReceiptError>(fontsDir());

    // The page starts are planned on an unpaged layout, then checked on the
    // paged one. The first paged layout tells where a continued part's header
    // stands, which the unpaged one cannot show; when it differs from the
    // plan's, the starts are planned again with it. Should a line still be
    // cut or moved, or a page be left empty, the starts are mended and the
    // receipt laid out again.
    const std::optional<QImage> logo = shop.logo(kLogoMaxPixels);
    ReceiptDocument measure(device, family, false);
    measure.build(sale, items, shop, logo, {});
    ReceiptDocument::PartSpacing spacing = measure.measuredSpacing({});
    QList<qsizetype> pageStarts = measure.plannedPageStarts(spacing);
    bool spacingChecked = false;
    for (;;) {
        ReceiptDocument document(device, family);
        document.build(sale, items, shop, logo, pageStarts);
        if (!spacingChecked) {
            spacingChecked = true;
            const ReceiptDocument::PartSpacing found = document.measuredSpacing(spacing);
            if (found.headerTop > spacing.headerTop || found.tail > spacing.tail) {
                spacing = {std::max(found.headerTop, spacing.headerTop), std::max(found.tail, spacing.tail)};
                pageStarts = measure.plannedPageStarts(spacing);
                continue;
            }
        }
        if (std::optional<QList<qsizetype>> corrected = document.correctedPageStarts(pageStarts)) {
            pageStarts = std::move(*corrected);
            continue;
        }
        document.paint();
        return;
    }
}

QString PdfService::receiptFileName(const Sale& sale)
{
    const QString number = sale.shownNumber();
    return QStringLiteral("invoice_%1.pdf").arg(number.isEmpty() ? QStringLiteral("receipt") : number);
}

QString PdfService::formatMoney(const QString& currency, double amount)
{
    return helpers::formatCurrency(amount, currency);
}

QString PdfService::formatDateTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
