#pragma once
// Barcodes for receipts and garment labels: EAN-13 check digits and in-store
// codes, and the bars themselves drawn by libzint at whole printer dots.
#include <QImage>
#include <QString>
#include <QStringView>

#include <stdexcept>

// zint refused the data (a character its symbology cannot hold, a wrong
// length, a bad check digit) or could not draw it. what() is readable UTF-8.
class BarcodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace ean13
{

// The check digit of twelve ASCII digits. Throws std::invalid_argument for
// anything else.
int checkDigit(QStringView twelveDigits);

// Thirteen ASCII digits whose last one is the check digit of the others.
bool isValid(QStringView code);

// The twelve digits followed by their check digit. Throws
// std::invalid_argument like checkDigit().
QString make(QStringView twelveDigits);

// A code for goods the shop marks itself: "2", the serial in eleven digits
// (leading zeros), and the check digit. Its first two digits are always
// within 20 … 29, the range kept for in-store use, and two serials never give
// the same code. Throws std::out_of_range for a serial of more than eleven
// digits.
QString inStore(quint64 serial);

} // namespace ean13

namespace barcode
{

enum class Kind
{
    Ean13,
    Code128,
};

// Ean13 for a valid EAN-13 (thirteen digits with their check digit), else
// Code128.
Kind kindFor(const QString& code);

// The barcode in black on white (Format_Grayscale8, only 0 and 255), with the
// symbology's quiet zones on both sides. Every bar and space is a whole
// multiple of `moduleDots` (at least 2) pixels wide; the bars are
// `heightDots` high, and with `humanReadable` the text is written under them.
// Throws BarcodeError when zint refuses the data, and std::invalid_argument
// for a module under 2 dots or a height under 1.
QImage render(const QString& data, Kind kind, int moduleDots, int heightDots, bool humanReadable);

} // namespace barcode
