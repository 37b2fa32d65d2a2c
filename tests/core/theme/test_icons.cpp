/*
 * Loads the icon and text fonts once for the whole suite, then checks three things. The text
 * family resolves for each listed weight. Each entry of the code point table maps back to its code
 * point and has a glyph in all three icon styles. A known icon name draws visible pixels, while an
 * unknown or empty name gives code point zero and a blank pixmap.
 */
#include "core/theme/fonts.h"
#include "core/theme/icon_codepoints.h"
#include "core/theme/icons.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace
{

class IconsTest : public ::testing::Test
{
protected:
    // Runs once before any test of the suite and reports the loader's error text when loading
    // fails.
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(Fonts::load(&error)) << error.toStdString();
    }

    // Returns true at the first pixel with any alpha and false for an empty or fully transparent
    // pixmap. The conversion to ARGB32 makes qAlpha read real alpha whatever format the pixmap
    // uses.
    static bool hasInk(const QPixmap& pixmap)
    {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
            }
        }
        return false;
    }
};

TEST_F(IconsTest, EveryCairoWeightIsRegistered)
{
    const QList<int> weights = {400, 500, 600, 700, 900};
    for (int weight : weights) {
        QFont font(QStringLiteral("Cairo"));
        font.setWeight(static_cast<QFont::Weight>(weight));
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Cairo"));
        // Requires at least five registered styles for the family, not a check per weight.
        EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("Cairo")).size() >= 5);
    }
}

// Each name of the table must exist as a glyph in all three shipped fonts;
// a code point from another release of the fonts would draw nothing.
TEST_F(IconsTest, EveryNamedIconHasAGlyphInEachStyle)
{
    for (IconStyle style : {IconStyle::Filled, IconStyle::Outlined, IconStyle::Round}) {
        const QFont font = Icons::font(style, 24);
        ASSERT_EQ(QFontInfo(font).family(), Icons::family(style));
        const QFontMetricsF metrics(font);
        for (const Icons::IconCodepoint& entry : Icons::codepointTable()) {
            // Looking a name up by text must give back the code point stored beside it in the
            // table.
            EXPECT_EQ(Icons::codepoint(QString::fromLatin1(entry.name)), entry.codepoint);
            EXPECT_TRUE(metrics.inFontUcs4(entry.codepoint))
                << entry.name << " missing in " << Icons::family(style).toStdString();
        }
    }
}

TEST_F(IconsTest, PixmapsShowTheGlyphOrNothing)
{
    // A device pixel ratio of 2.0 turns the 24-unit icon into 48 by 48 device pixels, while its
    // device-independent size stays 24 by 24.
    const QPixmap known = Icons::pixmap(QStringLiteral("point_of_sale"), IconStyle::Outlined, 24, Qt::black, 2.0);
    EXPECT_EQ(known.size(), QSize(48, 48));
    EXPECT_EQ(known.deviceIndependentSize(), QSizeF(24, 24));
    EXPECT_TRUE(hasInk(known));

    // Unknown and empty names both give code point zero, and a pixmap for such a name carries no
    // ink at all.
    EXPECT_EQ(Icons::codepoint(QStringLiteral("no_such_icon")), char32_t(0));
    EXPECT_EQ(Icons::codepoint(QString()), char32_t(0));
    EXPECT_FALSE(hasInk(Icons::pixmap(QStringLiteral("no_such_icon"), IconStyle::Round, 24, Qt::black)));
}

} // namespace
