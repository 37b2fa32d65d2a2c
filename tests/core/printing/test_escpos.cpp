// The ESC/POS encoder read back through the tests' decoder: pictures of every
// paper width and of heights around the 255-row band limit come back dot for
// dot, the commands are the exact bytes a printer expects, and the grey to
// one-bit conversions.
#include "core/printing/escpos.h"

#include "support/escpos_decoder.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <tuple>

namespace
{

// A picture with a pattern no band order or bit order error can keep, and
// its right-most column inked so that spill into the padding bits shows.
QImage pattern(int width, int height)
{
    // Grayscale8 keeps one byte per dot, so scan lines compare byte for byte with the decoded
    // picture. 0 is ink and 255 is paper.
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The two modular terms differ between neighbouring rows and columns. A swapped band,
            // row or bit therefore shows up as wrong dots instead of matching by chance.
            const bool ink = x == width - 1 || (x * 7 + y * 13) % 5 == 0 || (y / 3 + x / 11) % 7 == 0;
            line[x] = ink ? 0 : 255;
        }
    }
    return image;
}

// Each parameter pair is a paper width in dots and a height in rows.
class RasterRoundTrip : public ::testing::TestWithParam<std::tuple<int, int>>
{ };

TEST_P(RasterRoundTrip, DecodesToTheSameDotsInBandsOfAtMost255Rows)
{
    const auto [width, height] = GetParam();
    const QImage source = pattern(width, height);
    const QByteArray bytes = escpos::raster(source);
    const DecodedEscPos decoded = decodeEscPos(bytes);

    // Rows are padded to whole bytes. For example, width 203 gives 26 bytes, or 208 dots, and the
    // last 5 of them must stay paper.
    const int rowBytes = (width + 7) / 8;
    // Bands hold at most 255 rows, so the count rounds up: 4100 rows need 17 bands, 16 full ones
    // and one of 20 rows.
    ASSERT_EQ(decoded.bands.size(), (height + 254) / 255);
    int rows = 0;
    for (const EscPosBand& band : decoded.bands) {
        EXPECT_EQ(band.mode, 0);
        EXPECT_EQ(band.widthBytes, rowBytes);
        // Band heights never pass 255, so they fit in the low height byte and the high byte stays
        // zero.
        EXPECT_EQ(band.heightHighByte, 0);
        EXPECT_GE(band.rows, 1);
        EXPECT_LE(band.rows, 255);
        rows += band.rows;
    }
    EXPECT_EQ(rows, height);
    // Each band costs an 8-byte header plus its rows. For width 203 and height 4100 that is 17 * 8
    // + 4100 * 26 bytes.
    EXPECT_EQ(bytes.size(), decoded.bands.size() * 8 + qsizetype(height) * rowBytes);

    // The decoded picture is as wide as the padded rows, which lets the padding be checked for
    // stray ink.
    ASSERT_EQ(decoded.image.size(), QSize(rowBytes * 8, height));
    int wrong = 0;
    int inkInPadding = 0;
    for (int y = 0; y < height; ++y) {
        const uchar* got = decoded.image.constScanLine(y);
        const uchar* want = source.constScanLine(y);
        // Wrong dots are counted instead of asserted one by one, so a failing case reports two
        // numbers rather than thousands of messages.
        for (int x = 0; x < rowBytes * 8; ++x) {
            if (x >= width) {
                inkInPadding += got[x] == 0;
            } else {
                wrong += got[x] != want[x];
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(inkInPadding, 0);
}

// Widths 576, 512 and 384 are whole bytes, while 203 is not and exercises the padding. Heights 1,
// 255, 256 and 4100 sit at and around the band limit.
INSTANTIATE_TEST_SUITE_P(WidthsAndHeights, RasterRoundTrip,
                         ::testing::Combine(::testing::Values(576, 512, 384, 203),
                                            ::testing::Values(1, 255, 256, 4100)));

TEST(Raster, OneBitPicturesPrintTheirDarkColourWhicheverIndexItHas)
{
    // In this colour table index 0 is black and index 1 is white. fill(1) makes everything paper,
    // and the two setPixel calls ink opposite corners.
    QImage mono(13, 2, QImage::Format_MonoLSB);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    mono.setPixel(0, 0, 0);
    mono.setPixel(12, 1, 0);
    const QImage image = decodeEscPos(escpos::raster(mono)).image;
    // Width 13 pads to 16 dots, and dots 13 to 15 must come back white.
    ASSERT_EQ(image.size(), QSize(16, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool ink = (x == 0 && y == 0) || (x == 12 && y == 1);
            EXPECT_EQ(image.pixelColor(x, y) == Qt::black, ink) << x << "," << y;
        }
    }
}

TEST(Raster, EmptyPictureSendsNothing)
{
    // A null image gives no bytes at all, not even a band header.
    EXPECT_TRUE(escpos::raster(QImage()).isEmpty());
}

struct CommandCase
{
    const char* name;
    QByteArray bytes;
    QByteArray expected;
};

class Commands : public ::testing::TestWithParam<CommandCase>
{ };

TEST_P(Commands, AreTheExactBytes)
{
    // Comparing hex text makes a failure print both byte strings readably.
    EXPECT_EQ(GetParam().bytes.toHex(' ').toStdString(), GetParam().expected.toHex(' ').toStdString());
}

QByteArray hex(const char* text)
{
    // fromHex skips the spaces, so the expected commands can be written in groups.
    return QByteArray::fromHex(text);
}

// The feed count is clamped to 0..255, so 300 gives ff and -2 gives 00. The drawer times are
// halved and rounded: 50 and 500 give 19 fa, 3 and 101 give 02 33, and values outside a byte clamp
// to 00 or ff. Test names come from CommandCase::name.
INSTANTIATE_TEST_SUITE_P(
    EscPos, Commands,
    ::testing::Values(
        CommandCase{"initialise", escpos::initialise(), hex("1b40")},
        CommandCase{"feedAndCutDefault", escpos::feedAndCut(), hex("1b6403 1d564200")},
        CommandCase{"feedAndCutNoFeed", escpos::feedAndCut(0), hex("1b6400 1d564200")},
        CommandCase{"feedAndCutTooMany", escpos::feedAndCut(300), hex("1b64ff 1d564200")},
        CommandCase{"feedAndCutNegative", escpos::feedAndCut(-2), hex("1b6400 1d564200")},
        CommandCase{"drawerDefaultPin2", escpos::openDrawer(), hex("1b7000 32fa")},
        CommandCase{"drawerPin5", escpos::openDrawer(1, 50, 500), hex("1b7001 19fa")},
        CommandCase{"drawerOddMsRound", escpos::openDrawer(0, 3, 101), hex("1b7000 0233")},
        CommandCase{"drawerClampedHigh", escpos::openDrawer(0, 1000, 600), hex("1b7000 ffff")},
        CommandCase{"drawerClampedLow", escpos::openDrawer(0, -5, 0), hex("1b7000 0000")},
        CommandCase{"statusOfPrinter", escpos::statusRequest(escpos::StatusRequest::Printer), hex("100401")},
        CommandCase{"statusOfOfflineCause", escpos::statusRequest(escpos::StatusRequest::OfflineCause), hex("100402")},
        CommandCase{"statusOfRollPaper", escpos::statusRequest(escpos::StatusRequest::RollPaper), hex("100404")},
        CommandCase{"statusAllThree", escpos::statusRequests(), hex("100401 100402 100404")}),
    [](const auto& info) { return std::string(info.param.name); });

// The answers to DLE EOT 1, 2 and 4 read into the printer's state, and the
// fault that keeps it from printing; replies that are not status bytes give
// nothing.
TEST(Status, ReadsTheThreeAnswers)
{
    using escpos::PrinterFault;
    using escpos::PrinterStatus;
    // Each case holds three reply bytes in hex, the status they should read as (or none), and the
    // fault that status reports.
    struct Case
    {
        const char* answers;
        std::optional<PrinterStatus> status;
        PrinterFault fault;
    };
    // A clean printer replies 12 12 12, with only bits 1 and 4 set. Among the faulty cases, cover
    // open outranks error, a paper end stop or paper out reports PaperOut, and a held feed button
    // leaves the fault at Offline.
    const Case cases[] = {
        {"121212", PrinterStatus{}, PrinterFault::None},
        {"161212", PrinterStatus{}, PrinterFault::None}, // the drawer's sensor pin
        {"1a1212", PrinterStatus{.offline = true}, PrinterFault::Offline},
        {"1a1612", PrinterStatus{.offline = true, .coverOpen = true}, PrinterFault::CoverOpen},
        {"1a1a12", PrinterStatus{.offline = true, .feedButton = true}, PrinterFault::Offline},
        {"1a3212", PrinterStatus{.offline = true, .paperEndStop = true}, PrinterFault::PaperOut},
        {"1a5212", PrinterStatus{.offline = true, .error = true}, PrinterFault::Error},
        {"1a5612", PrinterStatus{.offline = true, .coverOpen = true, .error = true}, PrinterFault::CoverOpen},
        {"12121e", PrinterStatus{.paperNearEnd = true}, PrinterFault::None},
        {"121216", PrinterStatus{.paperNearEnd = true}, PrinterFault::None},
        {"121252", PrinterStatus{.paperOut = true}, PrinterFault::PaperOut},
        {"1a327e", PrinterStatus{.offline = true, .paperEndStop = true, .paperNearEnd = true, .paperOut = true},
         PrinterFault::PaperOut},
        {"", std::nullopt, PrinterFault::None},
        {"1212", std::nullopt, PrinterFault::None},
        {"12121212", std::nullopt, PrinterFault::None},
        {"131212", std::nullopt, PrinterFault::None}, // bit 0 set
        {"121292", std::nullopt, PrinterFault::None}, // bit 7 set
        {"120212", std::nullopt, PrinterFault::None}, // bit 4 clear
        {"121210", std::nullopt, PrinterFault::None}, // bit 1 clear
        {"100401", std::nullopt, PrinterFault::None}, // an echo of the request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        // The cases expect only three bytes with bits 1 and 4 set and bits 0 and 7 clear to be
        // read. Replies that are shorter, longer or an echo of the request give nullopt.
        const std::optional<PrinterStatus> status = escpos::statusFrom(QByteArray::fromHex(c.answers));
        EXPECT_EQ(status, c.status);
        if (status) {
            // fault() is only checked when the reply was read.
            EXPECT_EQ(status->fault(), c.fault);
        }
    }
}

TEST(Commands, DrawerOnAnotherPinIsRefused)
{
    // The cases accept only pins 0 and 1. Any other pin, including a negative one, throws.
    EXPECT_THROW(escpos::openDrawer(2), std::invalid_argument);
    EXPECT_THROW(escpos::openDrawer(-1), std::invalid_argument);
}

TEST(Commands, TheDecoderReadsAJobInOrder)
{
    // Concatenation checks that each command's length is exact. A byte too many or too few would
    // put the decoder out of step with the next command.
    const QByteArray job =
        escpos::initialise() + escpos::raster(pattern(16, 3)) + escpos::openDrawer(1) + escpos::feedAndCut(5);
    const DecodedEscPos decoded = decodeEscPos(job);
    EXPECT_EQ(decoded.commands, QStringList({"init", "raster", "drawer", "feed", "cut"}));
    EXPECT_EQ(decoded.drawerPin, 1);
    EXPECT_EQ(decoded.feedLines, 5);
    // 66 is 0x42, the same cut byte as in 1d 56 42 00 above, and the trailing 00 is read as
    // cutFeed.
    EXPECT_EQ(decoded.cutMode, 66);
    EXPECT_EQ(decoded.cutFeed, 0);
}

struct ThresholdCase
{
    QColor colour;
    int threshold;
    bool ink;
};

class Threshold : public ::testing::TestWithParam<ThresholdCase>
{ };

TEST_P(Threshold, InksPixelsDarkerThanTheThreshold)
{
    // ARGB32 allows the transparent case below. The middle pixel of the three is the one checked.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.fill(GetParam().colour);
    const QImage mono = escpos::toMonochrome(image, GetParam().threshold);
    ASSERT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(mono.pixelColor(1, 0) == Qt::black, GetParam().ink);
    // The encoder prints exactly those pixels.
    EXPECT_EQ(decodeEscPos(escpos::raster(mono)).image.pixelColor(1, 0) == Qt::black, GetParam().ink);
}

// A pixel inks only when it is strictly darker than the threshold: 127 inks at 128 and 128 does
// not, threshold 0 inks nothing, and white at 255 stays white. Colours are judged as a whole, so
// pure blue inks at 128 and pure yellow does not.
INSTANTIATE_TEST_SUITE_P(
    Greys, Threshold,
    ::testing::Values(ThresholdCase{QColor(127, 127, 127), 128, true}, ThresholdCase{QColor(128, 128, 128), 128, false},
                      ThresholdCase{QColor(0, 0, 0), 1, true}, ThresholdCase{QColor(0, 0, 0), 0, false},
                      ThresholdCase{QColor(200, 200, 200), 201, true}, ThresholdCase{QColor(255, 255, 255), 255, false},
                      ThresholdCase{QColor(0, 0, 255), 128, true}, ThresholdCase{QColor(255, 255, 0), 128, false},
                      // Transparent is paper, whatever its colour.
                      ThresholdCase{QColor(0, 0, 0, 0), 128, false}));

TEST(Dither, KeepsTheShareOfInkOfAGrey)
{
    // 0 and 255 check the extremes, and the middle greys check the mixed shares.
    for (const int grey : {0, 64, 128, 192, 255}) {
        QImage image(64, 64, QImage::Format_Grayscale8);
        image.fill(QColor(grey, grey, grey));
        const QImage mono = escpos::dither(image);
        int ink = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                ink += mono.pixelColor(x, y) == Qt::black;
            }
        }
        // The expected share of ink is one minus the lightness. For example, grey 64 should ink
        // about 75% of the 4096 dots, within 3 points.
        const double expected = 1.0 - grey / 255.0;
        EXPECT_NEAR(ink / 4096.0, expected, 0.03) << "grey " << grey;
    }
}

} // namespace
