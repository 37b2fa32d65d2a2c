#pragma once
// Garment tags: the product's name, its size and colour, the price and the
// barcode, laid out right to left in the shop's Cairo font on one small label.
// Label printers feed one label per page, so a label job is a document of as
// many pages as labels, each page exactly the label's size with no margins.
// The bars are drawn pixel for pixel at a whole number of the device's dots,
// so a scanner reads them as printed. Only QPainter and QImage are used: no
// widgets.
#include "core/records/product.h"
#include "core/records/product_variant.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stdexcept>

class QPagedPaintDevice;

// A label could not be made: a font is missing, the device refused the label's
// size or would not paint, or the barcode does not fit the label. what() is
// readable UTF-8.
class LabelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What one product (or one of its variants) puts on its labels.
struct LabelItem
{
    QString name;
    // Both empty for a product without variants.
    QString size;
    QString colour;
    double price = 0;
    QString currency;
    // Printed as EAN-13 when it is thirteen digits with a right check digit,
    // else as Code 128; a label without one carries the name and price only.
    QString barcode;
    // How many identical labels; none for 0 or less.
    int copies = 1;
};

// The size of one label.
struct LabelLayout
{
    double widthMm = 50;
    double heightMm = 30;

    // The common tag sizes, the default (50 × 30 mm) first: 50 × 30, 40 × 25,
    // 58 × 40.
    static QList<LabelLayout> presets();

    QSizeF sizeMm() const { return {widthMm, heightMm}; }
    // The label's width and height in whole dots at `dpi`.
    int widthDots(int dpi) const;
    int heightDots(int dpi) const;

    bool operator==(const LabelLayout&) const = default;
};

namespace labels
{

// Sets `device` to pages of the label's size without margins and paints each
// item's copies, one label per page, in the order given. The painter is
// opened and closed here. `fontsDir` holds Cairo-Regular.ttf and
// Cairo-Bold.ttf; empty means the application's fonts folder. Throws
// LabelError when there is no label to print, a font cannot be loaded, the
// device refuses the page size or the painter, or a barcode does not fit the
// label (a Code 128 of a long text on a small label); nothing is painted then.
void renderLabels(QPagedPaintDevice& device, const QList<LabelItem>& items, const LabelLayout& layout,
                  const QString& fontsDir = {});

// One label as a picture of `dpi` dots per inch (Format_Grayscale8, black on
// white), for previews. Throws like renderLabels, and LabelError for a dpi
// under 100.
QImage renderLabel(const LabelItem& item, const LabelLayout& layout, int dpi, const QString& fontsDir = {});

// The copies a label starts with: one for each piece in stock, at least 1
// and at most kMaxDefaultCopies (a large delivery is tagged in rounds).
inline constexpr int kMaxDefaultCopies = 50;
int defaultCopies(qint64 stock);

// The labels of one product with `copies` of each: the product itself when it
// has no variants; the variant at `variantIndex` when one is chosen; else every
// variant in turn. Variants carry the product's name, price and barcode.
QList<LabelItem> itemsFor(const Product& product, const QList<ProductVariant>& variants,
                          std::optional<qsizetype> variantIndex, int copies, const QString& currency);

} // namespace labels
