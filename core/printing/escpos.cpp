/*
 * Builds the ESC/POS byte strings and prepares pictures for them. raster() sends a one-bit picture
 * as it is and runs any other through toMonochrome() first, then cuts it into GS v 0 bands.
 * statusFrom() reads the three answers in the order statusRequests() asks for them. toMonochrome()
 * and dither() both flatten the picture with greyOnWhite(), start from an all-white blankMono(),
 * and mark printing pixels with setInk().
 */
#include "core/printing/escpos.h"

#include <QColor>
#include <QList>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace escpos
{

namespace
{

constexpr char kDle = 0x10;
constexpr char kEot = 0x04;
constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

char byteOf(int value)
{
    // Out-of-range counts saturate instead of wrapping: 300 gives 255 and -5 gives 0.
    return char(std::clamp(value, 0, 255));
}

// The picture in 8-bit grey, any transparency laid over white paper.
QImage greyOnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_Grayscale8);
    }
    // Painting onto white-filled paper blends transparent areas into white before the grey
    // conversion.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

QImage blankMono(const QSize& size)
{
    QImage mono(size, QImage::Format_Mono);
    // Index 0 is white and index 1 black, so fill(0) gives blank paper and a set bit is ink.
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    return mono;
}

void setInk(QImage& mono, int x, int y)
{
    // Format_Mono keeps the leftmost pixel in the top bit: x = 10 is byte 1, mask 0x80 >> 2 =
    // 0x20.
    mono.scanLine(y)[x >> 3] |= uchar(0x80 >> (x & 7));
}

} // namespace

QByteArray initialise()
{
    return bytes({kEsc, '@'});
}

QByteArray statusRequest(StatusRequest request)
{
    return bytes({kDle, kEot, char(request)});
}

QByteArray statusRequests()
{
    return statusRequest(StatusRequest::Printer) + statusRequest(StatusRequest::OfflineCause)
        + statusRequest(StatusRequest::RollPaper);
}

PrinterFault PrinterStatus::fault() const
{
    // Paper and cover are checked before error and offline, because they also put the printer
    // offline.
    if (paperOut || paperEndStop) {
        return PrinterFault::PaperOut;
    }
    if (coverOpen) {
        return PrinterFault::CoverOpen;
    }
    if (error) {
        return PrinterFault::Error;
    }
    if (offline) {
        return PrinterFault::Offline;
    }
    return PrinterFault::None;
}

std::optional<PrinterStatus> statusFrom(const QByteArray& answers)
{
    constexpr uchar kFixedMask = 0x93; // bits 0, 1, 4 and 7
    constexpr uchar kFixedBits = 0x12; // bits 1 and 4 set, 0 and 7 clear
    if (answers.size() != 3) {
        return std::nullopt;
    }
    for (const char answer : answers) {
        // Checks bits 0, 1, 4 and 7 only: 0x12 passes, and 0x13 fails because bit 0 is set.
        if ((uchar(answer) & kFixedMask) != kFixedBits) {
            return std::nullopt;
        }
    }
    const auto printer = uchar(answers.at(0));
    const auto cause = uchar(answers.at(1));
    const auto paper = uchar(answers.at(2));
    PrinterStatus status;
    status.offline = printer & 0x08;
    status.coverOpen = cause & 0x04;
    status.feedButton = cause & 0x08;
    status.paperEndStop = cause & 0x20;
    status.error = cause & 0x40;
    // Each sensor answers on two bits; either one counts.
    status.paperNearEnd = paper & 0x0C;
    status.paperOut = paper & 0x60;
    return status;
}

QByteArray raster(const QImage& image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        return {};
    }
    const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    const QImage source = mono ? image : toMonochrome(image);
    // Which colour indexes print. A one-bit picture without colours is read
    // as index 1 black, Qt's usual order for a mask.
    bool ink[2] = {false, true};
    // The colour table decides which index prints. A picture with colour 0 black gives ink =
    // {true, false}.
    if (source.colorCount() >= 2) {
        for (int i = 0; i < 2; ++i) {
            ink[i] = qGray(source.color(i)) < 128;
        }
    }

    const int width = source.width();
    const int height = source.height();
    const int rowBytes = (width + 7) / 8;
    QByteArray out;
    // Reserves room for the pixel bytes plus an 8-byte header for each band.
    out.reserve(height * rowBytes + (height / kMaxBandRows + 1) * 8);
    // A picture 600 rows high goes out as bands of 255, 255 and 90 rows.
    for (int top = 0; top < height; top += kMaxBandRows) {
        const int rows = std::min(kMaxBandRows, height - top);
        out.append(kGs);
        out.append('v');
        out.append('0');
        out.append(char(0)); // normal density
        // Row width goes little-endian, low byte first. At 576 dots that is 72 bytes, sent as
        // 0x48, 0x00. The height's high byte is always 0 since a band has at most 255 rows.
        out.append(char(rowBytes & 0xFF));
        out.append(char((rowBytes >> 8) & 0xFF));
        out.append(char(rows));
        out.append(char(0));
        for (int y = top; y < top + rows; ++y) {
            QByteArray row(rowBytes, char(0));
            for (int x = 0; x < width; ++x) {
                // `& 1` keeps the index within the two-entry ink table.
                if (ink[source.pixelIndex(x, y) & 1]) {
                    row[x >> 3] = char(uchar(row[x >> 3]) | (0x80 >> (x & 7)));
                }
            }
            out.append(row);
        }
    }
    return out;
}

QByteArray feedAndCut(int feedLines)
{
    return bytes({kEsc, 'd', byteOf(feedLines), kGs, 'V', char(66), char(0)});
}

QByteArray openDrawer(int pin, int onMs, int offMs)
{
    if (pin != 0 && pin != 1) {
        throw std::invalid_argument("openDrawer: the drawer pin " + std::to_string(pin)
                                    + " is neither 0 (pin 2) nor 1 (pin 5)");
    }
    // Milliseconds become 2 ms units: 100 gives 50, 500 gives 250, and 600 gives 300, clamped to
    // 255.
    const auto units = [](int ms) { return byteOf(int(std::lround(std::max(ms, 0) / 2.0))); };
    return bytes({kEsc, 'p', char(pin), units(onMs), units(offMs)});
}

QImage toMonochrome(const QImage& image, int threshold)
{
    if (image.isNull()) {
        return {};
    }
    const QImage grey = greyOnWhite(image);
    QImage mono = blankMono(grey.size());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // With the default of 128, grey 127 prints and 128 stays white.
            if (line[x] < threshold) {
                setInk(mono, x, y);
            }
        }
    }
    return mono;
}

QImage dither(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage grey = greyOnWhite(image);
    const int width = grey.width();
    QImage mono = blankMono(grey.size());
    // The error carried to this row and the next, one spare cell each side.
    std::vector<float> current(width + 2, 0.0f);
    std::vector<float> next(width + 2, 0.0f);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        // After the swap, `next` holds the row just finished, so it has to be zeroed before this
        // row spreads error into it.
        std::fill(next.begin(), next.end(), 0.0f);
        for (int x = 0; x < width; ++x) {
            // Cell x + 1 holds pixel x. The spare cell at each end takes error pushed past the
            // edge, and that error is then dropped.
            const float wanted = float(line[x]) + current[x + 1];
            const float printed = wanted < 128.0f ? 0.0f : 255.0f;
            if (printed == 0.0f) {
                setInk(mono, x, y);
            }
            const float error = wanted - printed;
            // Floyd–Steinberg weights: 7/16 to the right, and 3/16, 5/16 and 1/16 to the lower
            // left, below and lower right.
            current[x + 2] += error * 7.0f / 16.0f;
            next[x] += error * 3.0f / 16.0f;
            next[x + 1] += error * 5.0f / 16.0f;
            next[x + 2] += error * 1.0f / 16.0f;
        }
        std::swap(current, next);
    }
    return mono;
}

} // namespace escpos
