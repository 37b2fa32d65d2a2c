/*
 * Paints a toggle switch whose thumb position is a value from 0 to 1. A user click goes through
 * nextCheckState and animates that value over 120 ms. A check set from code lands in checkStateSet
 * and jumps there directly. The track fill, the border and the thumb colour switch at the
 * midpoint, and the thumb grows from 16 to 24 px as it travels.
 */
#include "ui/kit/switch.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/kit/kit_style.h"

namespace
{
constexpr int TrackWidth = 52;
constexpr int TrackHeight = 32;
} // namespace

Switch::Switch(const QString& accessibleLabel, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(accessibleLabel);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(120);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
    Kit::onThemeChanged(this, [this] { update(); });
}

void Switch::setTrackColor(const QColor& color)
{
    m_trackColor = color;
    update();
}

QColor Switch::trackColor() const
{
    return m_trackColor.isValid() ? m_trackColor : Kit::theme().scheme().primary;
}

QColor Switch::thumbColor() const
{
    return Kit::theme().onFill(trackColor());
}

QSize Switch::sizeHint() const
{
    // Two pixels on each side of the track leave room for the focus ring.
    return {TrackWidth + 4, TrackHeight + 4};
}

void Switch::checkStateSet()
{
    // Set from code: jump without animation.
    m_animation->stop();
    // Stopping the animation first keeps a running one from overwriting this position.
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void Switch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    // The base class flips the check state first, so isChecked() already gives the target.
    animateTo(isChecked());
}

void Switch::animateTo(bool on)
{
    m_animation->stop();
    // Starting from the current position lets a click during an animation reverse the thumb from
    // where it is.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

void Switch::paintEvent(QPaintEvent*)
{
    const auto& pal = Kit::theme().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, 2, TrackWidth, TrackHeight);
    const qreal radius = TrackHeight / 2.0;
    const QColor on = trackColor();
    const QColor offTrack = Kit::withAlpha(pal.textMuted, 0.25);
    // Colours flip at halfway, so an animation swaps them once during its travel.
    QColor fill = m_position >= 0.5 ? on : offTrack;
    if (!isEnabled()) {
        fill = Kit::withAlpha(fill, 0.4);
    }
    p.setPen(m_position >= 0.5 ? Qt::NoPen : QPen(pal.textMuted, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);

    const qreal thumbOff = 16.0;
    const qreal thumbOn = 24.0;
    const qreal d = thumbOff + (thumbOn - thumbOff) * m_position;
    const qreal leftX = track.left() + radius;
    const qreal rightX = track.right() - radius;
    // The thumb centre runs between the rounded ends of the track: x 18 at position 0 and x 38 at
    // position 1.
    const qreal cx = leftX + (rightX - leftX) * m_position;
    const QPointF centre(cx, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(m_position >= 0.5 ? thumbColor() : pal.textMuted);
    p.drawEllipse(centre, d / 2.0, d / 2.0);
    if (hasFocus())
        Kit::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), radius + 1);
}

void Switch::keyPressEvent(QKeyEvent* event)
{
    if (!Kit::pressOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}
