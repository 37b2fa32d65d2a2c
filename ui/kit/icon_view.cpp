/*
 * Paints one icon as a widget: an optional rounded tile filling the whole widget in the icon
 * colour at m_tileAlpha, then the icon at m_size, centred. Each setter stores its value and
 * repaints, and the size setters also update geometry. Construction installs the kit's
 * accessibility factory.
 */
#include "ui/kit/icon_view.h"

#include <QPainter>

#include "ui/kit/kit_style.h"

IconView::IconView(const QString& name, int size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
    , m_size(size)
{
    Kit::ensureAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Kit::onThemeChanged(this, [this] { update(); });
}

void IconView::setIconName(const QString& name)
{
    m_name = name;
    update();
}

QString IconView::iconName() const
{
    return m_name;
}

void IconView::setIconStyle(IconStyle style)
{
    m_style = style;
    update();
}

void IconView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconView::setIconSize(int size)
{
    m_size = size;
    updateGeometry();
    update();
}

void IconView::setTile(int tileSize, qreal alpha, int radius)
{
    m_tileSize = tileSize;
    m_tileAlpha = alpha;
    m_tileRadius = radius;
    updateGeometry();
    update();
}

QSize IconView::sizeHint() const
{
    // Example: a 24 px icon on a 40 px tile asks for 40×40; with no tile (size 0) the icon size
    // decides.
    const int side = qMax(m_size, m_tileSize);
    return {side, side};
}

void IconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : Kit::theme().palette().textMuted;
    const QRectF area = rect();
    // The tile is drawn only when it has both a size and a non-zero alpha.
    if (m_tileSize > 0 && m_tileAlpha > 0.0) {
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::withAlpha(color, m_tileAlpha));
        p.drawRoundedRect(area, m_tileRadius, m_tileRadius);
    }
    const QRectF iconRect(area.center().x() - m_size / 2.0, area.center().y() - m_size / 2.0, m_size, m_size);
    Icons::paint(p, iconRect, m_name, m_style, color);
}
