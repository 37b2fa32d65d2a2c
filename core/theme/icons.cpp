/*
 * Draws Material Icons glyphs. A name is looked up in the code point table, the style picks one of
 * three font families, and paint() draws that single character centred in a rectangle. pixmap()
 * and icon() render through paint() onto transparent squares at the given device pixel ratios.
 */
#include "core/theme/icons.h"

#include "core/theme/icon_codepoints.h"

#include <QPainter>

#include <algorithm>

namespace Icons
{

namespace
{

// Builds a one-character string from one UCS-4 code point; a point above 0xFFFF becomes a
// surrogate pair.
QString glyph(char32_t codepoint)
{
    return QString::fromUcs4(&codepoint, 1);
}

} // namespace

char32_t codepoint(const QString& name)
{
    const QByteArray latin = name.toLatin1();
    return lookupCodepoint(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
}

QString family(IconStyle style)
{
    switch (style) {
    case IconStyle::Outlined:
        return QStringLiteral("Material Icons Outlined");
    case IconStyle::Round:
        return QStringLiteral("Material Icons Round");
    case IconStyle::Filled:
        break;
    }
    return QStringLiteral("Material Icons");
}

QFont font(IconStyle style, qreal pixelSize)
{
    QFont f(family(style));
    // Only the exact family will do: a fallback font would draw the code
    // point as an unrelated character.
    f.setStyleStrategy(QFont::NoFontMerging);
    // Rounded to whole pixels and never below 1, so a size of 0.4 gives 1.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    return f;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, IconStyle style, const QColor& color)
{
    const char32_t cp = codepoint(name);
    if (cp == 0 || rect.isEmpty())
        return;
    // The painter's state is saved and restored, so the caller's font, pen and hints come back
    // unchanged. An unknown name or an empty rect returns before the painter is touched.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font(style, std::min(rect.width(), rect.height())));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, glyph(cp));
    painter.restore();
}

QPixmap pixmap(const QString& name, IconStyle style, int size, const QColor& color, qreal devicePixelRatio)
{
    const int logical = std::max(1, size);
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Size 24 at ratio 1.5 gives a 36-pixel bitmap. Because the ratio is set on the pixmap,
    // painting still works in the 24-unit logical square. A ratio of zero or below counts as 1.
    const int physical = std::max(1, qRound(logical * ratio));
    QPixmap result(physical, physical);
    result.setDevicePixelRatio(ratio);
    // Filled transparent first, so an unknown name leaves a fully transparent pixmap.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter, QRectF(0, 0, logical, logical), name, style, color);
    painter.end();
    return result;
}

QIcon icon(const QString& name, IconStyle style, const QColor& color, int size)
{
    QIcon result;
    // Holds both densities, so Qt can choose the 2x pixmap on high-density screens.
    result.addPixmap(pixmap(name, style, size, color, 1.0));
    result.addPixmap(pixmap(name, style, size, color, 2.0));
    return result;
}

} // namespace Icons
