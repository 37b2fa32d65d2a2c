#pragma once
// Icons are glyphs of the Material Icons fonts, chosen by their snake_case
// name ("point_of_sale", "chevron_left"). Fonts::load must have run first.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

enum class IconStyle
{
    Filled,
    Outlined,
    Round,
};

namespace Icons
{

// The glyph of an icon name; 0 when the name is unknown.
char32_t codepoint(const QString& name);

// Font family of a style ("Material Icons", "Material Icons Outlined",
// "Material Icons Round").
QString family(IconStyle style);

// The icon font of a style at a pixel size.
QFont font(IconStyle style, qreal pixelSize);

// The icon drawn centred in a transparent square of `size` logical pixels.
// An unknown name gives a transparent pixmap.
QPixmap pixmap(const QString& name, IconStyle style, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// A QIcon holding the pixmap at 1x and 2x.
QIcon icon(const QString& name, IconStyle style, const QColor& color, int size = 24);

// Draws the glyph centred in `rect`, sized to the smaller side of the rect.
void paint(QPainter& painter, const QRectF& rect, const QString& name, IconStyle style, const QColor& color);

} // namespace Icons
