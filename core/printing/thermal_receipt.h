#pragma once
// The receipt for a thermal till printer: the A4 receipt's content laid out
// right to left in the shop's Cairo font on a roll of paper the printer's
// width in dots, printed as one raster picture (the printers' own text modes
// cannot shape Arabic). Everything here uses only QImage, QPainter and the
// text layout, so it runs on a worker thread.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include "core/documents/pdf_service.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"

// How one receipt job is printed.
struct ThermalOptions
{
    // 576 for 80 mm paper at 203 dpi, 512 on some 80 mm printers, 384 for
    // 58 mm paper.
    int widthDots = 576;
    bool cut = true;
    bool openDrawer = false;
    // 0 for the drawer on pin 2, 1 for pin 5.
    int drawerPin = 0;
    // Holds Cairo-Regular.ttf and Cairo-Bold.ttf; empty means the
    // application's fonts folder.
    QString fontsDir;
};

class ThermalReceipt
{
public:
    // The narrowest paper laid out.
    static constexpr int kMinWidthDots = 160;

    // The receipt as a greyscale picture `widthDots` wide on white, as tall as
    // its content: the logo (dithered), the shop, the invoice number, payment
    // method, date and seller, the lines with their variants, discount, tax,
    // total, the amount paid and the change when one was typed, the thanks, and at the foot the invoice number as a Code 128
    // barcode (none for a sale without id). Throws ReceiptError when a font
    // cannot be loaded or the width is below kMinWidthDots; a logo that cannot
    // be read is left out.
    static QImage render(const Sale& sale, const QList<SaleItem>& items, const ReceiptShop& shop, int widthDots,
                         const QString& fontsDir = {});

    // The bytes sent to the printer: reset, the receipt as raster, the
    // drawer's kick when asked, then feed and cut when asked. Throws like
    // render(), and std::invalid_argument for a drawer pin other than 0 or 1
    // when the drawer is to open.
    static QByteArray job(const Sale& sale, const QList<SaleItem>& items, const ReceiptShop& shop,
                          const ThermalOptions& options);

    // A short page to try a printer: its title, the shop's name, the width in
    // dots and millimetres, a ruler across the whole width (a tick every
    // millimetre, a long one every ten) and a sample Code 128. Cut as the
    // options say; never opens the drawer.
    static QByteArray testPage(const ReceiptShop& shop, const ThermalOptions& options);
    // The test page's picture.
    static QImage renderTestPage(const ReceiptShop& shop, int widthDots, const QString& fontsDir = {});

    // What the receipt's barcode holds, printed above it too: the sale's
    // number as the shop reads it ("A-000123"), the text that finds the sale
    // in the sales history's search when scanned into it. Empty for a sale
    // not stored.
    static QString barcodeText(const Sale& sale);
};
