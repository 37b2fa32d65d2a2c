/*
 * Paints a round icon button by hand. The button is drawn as a translucent circle whose strength
 * adds up from the tint, hover and press states, then a focus ring when focused, then the named
 * icon centred at m_iconSize in the chosen or muted colour. Each setter stores its value and
 * repaints; setSizes also updates geometry because sizeHint is the diameter. CheckButton reuses
 * it, swapping icon name and colour on every toggle and theme change.
 */
#include "ui/kit/icon_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/theme/icons.h"
#include "ui/kit/kit_style.h"

IconButton::IconButton(const QString& iconName, const QString& tooltip, QWidget* parent)
    : QToolButton(parent)
    , m_iconName(iconName)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only a repaint is needed, since paintEvent reads the palette each time it runs.
    Kit::onThemeChanged(this, [this] { update(); });
}

void IconButton::setIconName(const QString& name)
{
    m_iconName = name;
    update();
}

QString IconButton::iconName() const
{
    return m_iconName;
}

void IconButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconButton::setSizes(int diameter, int iconSize)
{
    m_diameter = diameter;
    m_iconSize = iconSize;
    updateGeometry();
    update();
}

void IconButton::setTinted(bool tinted)
{
    m_tinted = tinted;
    update();
}

QSize IconButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void IconButton::paintEvent(QPaintEvent*)
{
    const auto& pal = Kit::theme().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color.isValid() ? m_color : pal.textMuted;
    // A disabled button ignores any custom colour and uses the muted colour at half alpha.
    if (!isEnabled()) {
        color = Kit::withAlpha(pal.textMuted, 0.5);
    }
    // The circle fits the largest centred square, so a button stretched wider than it is tall
    // stays round.
    const qreal side = qMin(width(), height());
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Example: a tinted button being pressed gets 0.12 + 0.16 = 0.28 alpha; an untinted hovered
    // one gets 0.08; an untinted idle one paints no circle.
    qreal wash = m_tinted ? 0.12 : 0.0;
    if (isEnabled() && (m_hovered || isDown())) {
        wash += isDown() ? 0.16 : 0.08;
    }
    if (wash > 0.0) {
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::withAlpha(color, wash));
        p.drawEllipse(circle);
    }
    if (hasFocus())
        Kit::paintFocusRing(p, circle.adjusted(1, 1, -1, -1), side / 2.0 - 1);
    const QRectF iconRect(circle.center().x() - m_iconSize / 2.0, circle.center().y() - m_iconSize / 2.0, m_iconSize,
                          m_iconSize);
    Icons::paint(p, iconRect, m_iconName, IconStyle::Round, color);
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QToolButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QToolButton::leaveEvent(event);
}

void IconButton::keyPressEvent(QKeyEvent* event)
{
    // Any key other than Return or Enter keeps QToolButton's own handling.
    if (!Kit::pressOnEnter(this, event))
        QToolButton::keyPressEvent(event);
}

CheckButton::CheckButton(const QString& tooltip, QWidget* parent)
    : IconButton(QStringLiteral("check_box_outline_blank"), tooltip, parent)
{
    setCheckable(true);
    setSizes(32, 24);
    // The look follows both toggles and theme changes; the first call sets the unchecked look.
    connect(this, &QAbstractButton::toggled, this, [this] { refreshLook(); });
    Kit::onThemeChanged(this, [this] { refreshLook(); });
    refreshLook();
}

void CheckButton::refreshLook()
{
    const AppTheme& theme = Kit::theme();
    setIconName(isChecked() ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"));
    setColor(isChecked() ? theme.scheme().primary : theme.palette().textSecondary);
}
