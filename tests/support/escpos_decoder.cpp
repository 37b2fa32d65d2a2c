/*
 * Walks the byte stream as a sequence of two-byte command heads followed by their arguments. It
 * records a word for each command and keeps the argument values of feed, cut and drawer,
 * overwriting them when the command repeats. The rows of the raster bands are collected in order
 * and then drawn into one greyscale image. Reader throws on a command that runs past the end of
 * the bytes, and decodeEscPos throws on a head it does not know.
 */
#include "support/escpos_decoder.h"

#include <stdexcept>
#include <string>

namespace
{

// Holds only a reference to the bytes, so the array must outlive the reader, as decodeEscPos's
// parameter does.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes)
        : m_bytes(bytes)
    { }

    bool atEnd() const { return m_at >= m_bytes.size(); }
    qsizetype position() const { return m_at; }

    // Returns the byte as 0–255 and throws when none is left, so a command cut off in the middle
    // fails instead of reading past the end.
    int next()
    {
        if (atEnd()) {
            throw std::runtime_error("ESC/POS: a command is cut short at byte " + std::to_string(m_at));
        }
        return uchar(m_bytes.at(m_at++));
    }

    QByteArray take(qsizetype count)
    {
        // Throws when fewer than `count` bytes remain; a count of 0 returns an empty part.
        if (m_at + count > m_bytes.size()) {
            throw std::runtime_error("ESC/POS: raster data is cut short at byte " + std::to_string(m_at));
        }
        const QByteArray part = m_bytes.mid(m_at, count);
        m_at += count;
        return part;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

} // namespace

DecodedEscPos decodeEscPos(const QByteArray& bytes)
{
    DecodedEscPos out;
    QList<QByteArray> rows;
    int widthBytes = -1;
    Reader reader(bytes);
    while (!reader.atEnd()) {
        const qsizetype start = reader.position();
        const int first = reader.next();
        // Every command this decoder knows starts with two bytes, so a lone trailing byte throws
        // as a command that is cut short.
        const int second = reader.next();
        if (first == 0x1B && second == '@') {
            out.commands << QStringLiteral("init");
        } else if (first == 0x1B && second == 'd') {
            out.commands << QStringLiteral("feed");
            out.feedLines = reader.next();
        } else if (first == 0x1B && second == 'p') {
            out.commands << QStringLiteral("drawer");
            out.drawerPin = reader.next();
            out.drawerOn = reader.next();
            out.drawerOff = reader.next();
        } else if (first == 0x1D && second == 'V') {
            out.commands << QStringLiteral("cut");
            out.cutMode = reader.next();
            // Only modes 65 and 66 carry the extra feed byte n; any other mode is read as a bare
            // mode byte.
            if (out.cutMode == 65 || out.cutMode == 66) {
                out.cutFeed = reader.next();
            }
        } else if (first == 0x1D && second == 'v' && reader.next() == '0') {
            out.commands << QStringLiteral("raster");
            EscPosBand band;
            band.mode = reader.next();
            band.widthBytes = reader.next();
            // The width is little-endian, low byte first: the bytes 0x30 0x00 give 48 bytes, which
            // is 384 dots.
            band.widthBytes |= reader.next() << 8;
            band.rows = reader.next();
            band.heightHighByte = reader.next();
            band.rows |= band.heightHighByte << 8;
            // All bands are stacked into one image, so each band must have the width of the first
            // one.
            if (widthBytes >= 0 && widthBytes != band.widthBytes) {
                throw std::runtime_error("ESC/POS: a band of " + std::to_string(band.widthBytes)
                                         + " bytes follows bands of " + std::to_string(widthBytes));
            }
            widthBytes = band.widthBytes;
            for (int row = 0; row < band.rows; ++row) {
                rows.append(reader.take(band.widthBytes));
            }
            out.bands.append(band);
        } else {
            throw std::runtime_error("ESC/POS: unknown command at byte " + std::to_string(start));
        }
    }
    // The image is built only when some band has a width and rows; otherwise it stays null.
    if (widthBytes > 0 && !rows.isEmpty()) {
        out.image = QImage(widthBytes * 8, int(rows.size()), QImage::Format_Grayscale8);
        for (int y = 0; y < rows.size(); ++y) {
            uchar* line = out.image.scanLine(y);
            const QByteArray& row = rows.at(y);
            for (int x = 0; x < widthBytes * 8; ++x) {
                // x >> 3 picks the byte and 0x80 >> (x & 7) picks the bit, most significant first:
                // x = 10 tests byte 1 with the mask 0x20. A set bit is ink (0) and a clear bit is
                // paper (255).
                line[x] = (uchar(row.at(x >> 3)) & (0x80 >> (x & 7))) ? 0 : 255;
            }
        }
    }
    return out;
}
