/*
 * Paints an indeterminate spinner: a faint full ring under a 100-degree arc. A timer turns it, and
 * that timer runs only between show and hide events. The timer advances the angle that paintEvent
 * reads, so each setter just stores its value and repaints.
 */
#include "ui/kit/spinner.h"

#include <QPainter>
#include <QTimer>

#include "ui/kit/kit_style.h"

Spinner::Spinner(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    Kit::ensureAccessibility();
    setAccessibleName(QStringLiteral("جارٍ التحميل"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer = new QTimer(this);
    // Each 16 ms tick adds 6 degrees, so one full turn takes 60 ticks, about 0.96 s.
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
    Kit::onThemeChanged(this, [this] { update(); });
}

void Spinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Spinner::setDiameter(int diameter)
{
    m_diameter = diameter;
    updateGeometry();
    update();
}

bool Spinner::isSpinning() const
{
    return m_timer->isActive();
}

QSize Spinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the default 36 px the stroke is 4 px; it never drops below 2 px.
    const qreal stroke = qMax(2.0, m_diameter / 9.0);
    // The stroke is subtracted because the pen is centred on the path, which keeps the ring inside
    // the widget.
    const qreal side = qMin(width(), height()) - stroke;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor color = m_color.isValid() ? m_color : Kit::theme().palette().accent;
    p.setPen(QPen(Kit::withAlpha(color, 0.15), stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(r);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, and the negative start turns the arc clockwise as the
    // angle grows.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

void Spinner::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}
