/*
 * Draws a fixed-size badge: a faintly tinted circle or rounded square holding either an icon or
 * the first character of a name, in the set colour or else the theme's primary colour; each setter
 * repaints, and a theme change repaints too.
 */
#include "ui/kit/avatar.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include "core/theme/icons.h"
#include "ui/kit/kit_style.h"

Avatar::Avatar(const QString& name, int size, QWidget* parent)
    : QLabel(parent)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setName(name);
    Kit::onThemeChanged(this, [this] { update(); });
}

QString Avatar::initialOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    // The first grapheme rather than the first code unit, so a letter with its combining marks or
    // a surrogate pair stays whole; a blank name shows "?".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

void Avatar::setName(const QString& name)
{
    setText(initialOf(name));
    update();
}

void Avatar::setIconName(const QString& name)
{
    m_iconName = name;
    update();
}

void Avatar::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Avatar::setSquare(bool square)
{
    m_square = square;
    update();
}

void Avatar::setAvatarSize(int size)
{
    m_size = size;
    updateGeometry();
    update();
}

QSize Avatar::sizeHint() const
{
    return {m_size, m_size};
}

QSize Avatar::minimumSizeHint() const
{
    return sizeHint();
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : Kit::theme().scheme().primary;
    // The shape is the largest square centred in the widget, so a stretched widget still draws a
    // round badge: at 60 by 40 the side is 40, placed 10 in from the left.
    const qreal side = qMin(width(), height());
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(Kit::withAlpha(color, 0.15));
    if (m_square) {
        p.drawRoundedRect(r, side * 0.28, side * 0.28);
    } else {
        p.drawEllipse(r);
    }
    // An icon name takes precedence over the initial; the text is kept but not drawn.
    if (!m_iconName.isEmpty()) {
        const qreal icon = side * 0.55;
        Icons::paint(p, QRectF(r.center().x() - icon / 2, r.center().y() - icon / 2, icon, icon), m_iconName,
                     IconStyle::Round, color);
        return;
    }
    p.setPen(color);
    p.setFont(Kit::font(qMax(10, int(side * 0.42)), 700));
    p.drawText(r, Qt::AlignCenter, text());
}
