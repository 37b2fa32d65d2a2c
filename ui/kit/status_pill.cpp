/*
 * Paints a pill-shaped label. The rounded background is the text colour at 12% alpha unless a
 * background colour is set, and an optional icon and elided text sit on it. applyTheme picks the
 * font for dense and bold modes. sizeHint and paintEvent repeat the same padding and icon sizes,
 * so both must change together.
 */
#include "ui/kit/status_pill.h"

#include <QPainter>

#include "core/theme/icons.h"
#include "ui/kit/kit_style.h"

namespace
{
constexpr qreal TintAlpha = 0.12;
}

StatusPill::StatusPill(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void StatusPill::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QColor StatusPill::color() const
{
    // An invalid colour resolves to the theme's primary on every call, so it follows theme
    // changes.
    return m_color.isValid() ? m_color : Kit::theme().scheme().primary;
}

void StatusPill::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void StatusPill::setIconName(const QString& name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

QString StatusPill::iconName() const
{
    return m_iconName;
}

void StatusPill::setBold(bool bold)
{
    m_bold = bold;
    applyTheme();
}

void StatusPill::setDense(bool dense)
{
    m_dense = dense;
    applyTheme();
}

void StatusPill::applyTheme()
{
    setFont(Kit::font(m_dense ? 11 : 12, m_bold ? 700 : 600));
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const
{
    const QFontMetrics fm(font());
    const int padX = m_dense ? 8 : 10;
    const int iconSize = m_dense ? 12 : 14;
    // Example: a 60 px text, not dense, with an icon, gives 60 + 20 + 18 = 98 px.
    int w = fm.horizontalAdvance(text()) + 2 * padX;
    if (!m_iconName.isEmpty()) {
        w += iconSize + 4;
    }
    const int h = fm.height() + (m_dense ? 2 : 6);
    return {w, h};
}

QSize StatusPill::minimumSizeHint() const
{
    // Matching sizeHint keeps layouts from squeezing the pill below its text.
    return sizeHint();
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fg = color();
    const QColor bg = m_background.isValid() ? m_background : Kit::withAlpha(fg, TintAlpha);
    const QRectF r = rect();
    // A radius of half the height makes the ends semicircles.
    const qreal radius = r.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, radius, radius);

    const int padX = m_dense ? 8 : 10;
    const int iconSize = m_dense ? 12 : 14;
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    int contentWidth = textWidth + (m_iconName.isEmpty() ? 0 : iconSize + 4);
    int x = int((r.width() - contentWidth) / 2.0);
    // Centres the content, but keeps it at least padX from the left when the pill is narrower than
    // its hint.
    x = qMax(x, padX);
    if (!m_iconName.isEmpty()) {
        const QRectF iconRect(x, (r.height() - iconSize) / 2.0, iconSize, iconSize);
        Icons::paint(p, iconRect, m_iconName, IconStyle::Round, fg);
        x += iconSize + 4;
    }
    p.setPen(fg);
    p.setFont(font());
    // The text may run to half the padding from the right edge; longer text is elided with an
    // ellipsis.
    const QRect textRect(x, 0, int(r.width()) - x - padX / 2, int(r.height()));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text(), Qt::ElideRight, textRect.width()));
}
