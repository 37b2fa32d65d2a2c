/*
 * Builds and checks EAN-13 codes and renders barcodes through zint as black-and-white greyscale
 * images. The twelve-digit check runs before any arithmetic, so checkDigit, make and isValid never
 * read a malformed string. inStore puts a leading 2 and an eleven-digit serial before make.
 * kindFor chooses EAN-13 for any valid thirteen-digit code and Code 128 otherwise. render then
 * encodes, buffers and thresholds zint's RGB bitmap.
 */
#include "core/printing/barcode.h"

#include <zint.h>

#include <memory>
#include <string>

namespace ean13
{

namespace
{

// The length is compared first. The loop only accepts U+0030 to U+0039, so other digit characters
// such as Arabic-Indic ones fail.
bool isAsciiDigits(QStringView text, qsizetype length)
{
    if (text.size() != length) {
        return false;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

void requireTwelveDigits(QStringView text)
{
    if (!isAsciiDigits(text, 12)) {
        throw std::invalid_argument("EAN-13: \"" + text.toString().toStdString() + "\" is not twelve digits 0-9");
    }
}

} // namespace

int checkDigit(QStringView twelveDigits)
{
    requireTwelveDigits(twelveDigits);
    // Weights 1 and 3 from the left; the check digit makes the sum a
    // multiple of ten.
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += (twelveDigits.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    // Sum 43 gives (10 - 3) % 10 = 7; sum 40 gives (10 - 0) % 10 = 0, so the outer modulo keeps
    // the result one digit.
    return (10 - sum % 10) % 10;
}

bool isValid(QStringView code)
{
    // The short-circuit means checkDigit, which throws, only ever sees twelve plain digits here.
    return isAsciiDigits(code, 13) && checkDigit(code.first(12)) == code.at(12).unicode() - u'0';
}

QString make(QStringView twelveDigits)
{
    const int check = checkDigit(twelveDigits);
    return twelveDigits.toString() + QChar(u'0' + check);
}

QString inStore(quint64 serial)
{
    // Serial 42 becomes "2" + "00000000042", then make appends its check digit; 100'000'000'000
    // would need twelve digits and overflow the code.
    constexpr quint64 kSerials = 100'000'000'000ULL; // eleven digits
    if (serial >= kSerials) {
        throw std::out_of_range("EAN-13 in-store code: the serial " + std::to_string(serial)
                                + " has more than eleven digits");
    }
    return make(QStringLiteral("2%1").arg(serial, 11, 10, QLatin1Char('0')));
}

} // namespace ean13

namespace barcode
{

namespace
{

struct SymbolDeleter
{
    // Owning the symbol through this deleter frees it on every throw after creation.
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

Kind kindFor(const QString& code)
{
    return ean13::isValid(code) ? Kind::Ean13 : Kind::Code128;
}

QImage render(const QString& data, Kind kind, int moduleDots, int heightDots, bool humanReadable)
{
    if (moduleDots < 2) {
        throw std::invalid_argument("barcode: a module of " + std::to_string(moduleDots)
                                    + " dots is below the 2 a printer resolves");
    }
    if (heightDots < 1) {
        throw std::invalid_argument("barcode: a height of " + std::to_string(heightDots) + " dots");
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        throw BarcodeError("barcode: zint could not start a symbol");
    }
    symbol->symbology = kind == Kind::Ean13 ? BARCODE_EANX : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->output_options = BARCODE_QUIET_ZONES;
    symbol->show_hrt = humanReadable ? 1 : 0;
    // zint draws one module as two pixels at scale 1, and whole pixels at
    // every half step: the module is exactly `moduleDots` wide.
    symbol->scale = float(moduleDots) / 2.0f;
    // The bars' height counts in modules.
    symbol->height = float(heightDots) / float(moduleDots);

    const QByteArray utf8 = data.toUtf8();
    const int encoded =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    if (encoded >= ZINT_ERROR) {
        throw BarcodeError("barcode: zint refused \"" + data.toStdString() + "\": " + symbol->errtxt);
    }
    if (ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR) {
        throw BarcodeError("barcode: zint could not draw \"" + data.toStdString() + "\": " + symbol->errtxt);
    }

    // zint's picture is 24-bit RGB, black on white; anything not white is ink.
    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    QImage image(width, height, QImage::Format_Grayscale8);
    const unsigned char* pixel = symbol->bitmap;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            // The weights add up to 32, so pure white stays 255 and pure black 0; every pixel
            // darker than mid-grey becomes ink.
            const int grey = (pixel[0] * 11 + pixel[1] * 16 + pixel[2] * 5) / 32;
            line[x] = grey < 128 ? 0 : 255;
        }
    }
    return image;
}

} // namespace barcode
