#pragma once
// The few ESC/POS commands a receipt printer needs: reset, a picture sent as
// raster bands, feed and cut, and the cash drawer's kick. The receipt is
// printed as a picture because the printers' text modes cannot shape Arabic.
#include <QByteArray>
#include <QImage>

#include <optional>

namespace escpos
{

// The rows of one GS v 0 band at most: some printers read only the low byte
// of the band's height.
constexpr int kMaxBandRows = 255;

// ESC @: clears the printer's modes and buffer.
QByteArray initialise();

// The picture as GS v 0 raster bands (normal density) of at most 255 rows,
// top to bottom. Each row takes ceil(width / 8) bytes, most significant bit
// leftmost, a set bit printing a dot; the bits past the right edge are 0.
// A picture in Format_Mono or Format_MonoLSB prints the pixels whose colour
// is dark (grey below 128); any other format goes through toMonochrome() with
// the default threshold first. An empty picture gives no bytes.
QByteArray raster(const QImage& image);

// ESC d n feeds `feedLines` lines (clamped to 0 … 255) below the last print,
// then GS V 66 0 feeds on to the cutter and cuts leaving a tab (a partial
// cut), so the last line printed is never cut through.
QByteArray feedAndCut(int feedLines = 3);

// ESC p m t1 t2: one pulse on the drawer's connector, `pin` 0 for pin 2 (the
// usual drawer) or 1 for pin 5, on for `onMs` and off for `offMs`
// milliseconds, both in the printer's 2 ms units, rounded and clamped to
// 0 … 255. Throws std::invalid_argument for another pin.
QByteArray openDrawer(int pin = 0, int onMs = 100, int offMs = 500);

// The printer's real-time status, asked with DLE EOT n and answered at once
// with one byte per request, even while the printer is offline or still
// printing what it received before.
enum class StatusRequest : char
{
    Printer = 1, // online or offline
    OfflineCause = 2, // cover, paper feed button, paper-end stop, error
    RollPaper = 4, // the roll's near-end and end sensors
};

// DLE EOT n for one request.
QByteArray statusRequest(StatusRequest request);
// The three requests in the order statusFrom() reads their answers:
// printer, offline cause, roll paper.
QByteArray statusRequests();

// What stops the printer from printing, the most telling cause first: an
// empty roll or an open cover also put the printer offline.
enum class PrinterFault
{
    None,
    PaperOut,
    CoverOpen,
    Error,
    Offline,
};

struct PrinterStatus
{
    bool offline = false;
    bool coverOpen = false;
    bool feedButton = false; // paper is being fed with the feed button
    bool paperEndStop = false; // printing stopped at the end of the paper
    bool error = false;
    bool paperNearEnd = false;
    bool paperOut = false; // the roll end sensor sees no paper

    // The fault that keeps a job from printing, None when it can print. A
    // roll near its end still prints.
    PrinterFault fault() const;

    bool operator==(const PrinterStatus&) const = default;
};

// The answers to statusRequests(), one byte each. Every answer carries the
// bits the command fixes (bit 1 and bit 4 set, bits 0 and 7 clear); a reply
// of another length or without them (an echo, noise, another protocol) is
// no answer and gives nothing.
std::optional<PrinterStatus> statusFrom(const QByteArray& answers);

// The picture flattened on white and turned to grey, then to one bit per
// pixel: a pixel whose grey is below `threshold` prints. The result is
// Format_Mono with colour 0 white and colour 1 black, so a set bit is ink.
QImage toMonochrome(const QImage& image, int threshold = 128);

// The same picture dithered (Floyd–Steinberg) instead of cut at a threshold:
// keeps the shades of a photograph or a logo as patterns of dots. Same format
// as toMonochrome().
QImage dither(const QImage& image);

} // namespace escpos
