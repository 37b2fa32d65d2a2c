/*
 * Paints a rounded card itself and makes it act like a button while it is clickable. paintEvent
 * fills it with the override or surface colour, lays a wash over it while a clickable card is
 * hovered or pressed, then draws the border and, with focus, a ring. Mouse press and release track
 * m_pressed, and clicked fires only for a left release inside the card. Space and the kit's press
 * keys emit clicked at once. Enter and leave keep m_hovered, and leaving also drops a press.
 */
#include "ui/kit/card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/kit_style.h"

Card::Card(QWidget* parent)
    : QFrame(parent)
{
    Kit::ensureAccessibility();
    setFrameShape(QFrame::NoFrame);
    // With the styled background off, only paintEvent draws the card's surface.
    setAttribute(Qt::WA_StyledBackground, false);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(8);
    Kit::onThemeChanged(this, [this] { update(); });
}

void Card::setPadding(int padding)
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
}

int Card::padding() const
{
    // Only the left margin is read; setPadding keeps all four equal, but margins set straight on
    // contentLayout can make them differ.
    return m_layout->contentsMargins().left();
}

QVBoxLayout* Card::contentLayout() const
{
    return m_layout;
}

void Card::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Only clickable cards take focus, so Tab skips plain ones.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

bool Card::isClickable() const
{
    return m_clickable;
}

void Card::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void Card::setBorderColor(const QColor& color)
{
    m_border = color;
    update();
}

void Card::setRadius(int radius)
{
    m_radius = radius;
    update();
}

int Card::radius() const
{
    return m_radius;
}

void Card::paintEvent(QPaintEvent*)
{
    const auto& pal = Kit::theme().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_background.isValid() ? m_background : pal.surface;
    // The wash is translucent, so the opaque fill is drawn first and the wash then drawn over it
    // together with the border. Without the first pass, whatever lies behind the card would show
    // through.
    if (m_clickable && isEnabled() && (m_hovered || m_pressed)) {
        // A faint wash of the text colour marks the card under the pointer.
        const QColor wash = Kit::withAlpha(pal.textPrimary, m_pressed ? 0.08 : 0.04);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, m_radius, m_radius);
        fill = wash;
    }
    const QColor border = m_border.isValid() ? m_border : pal.border;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, m_radius, m_radius);
    if (hasFocus() && m_clickable)
        Kit::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), m_radius);
}

void Card::mousePressEvent(QMouseEvent* event)
{
    if (m_clickable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press on this card, and only inside it, so dragging off before
    // releasing cancels the click.
    if (m_clickable && event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        if (rect().contains(event->position().toPoint()) && isEnabled()) {
            Q_EMIT clicked();
        }
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void Card::keyPressEvent(QKeyEvent* event)
{
    // Keys emit clicked on the press itself, with no release step and no pressed look.
    if (m_clickable && (Kit::isPressKey(event) || event->key() == Qt::Key_Space)) {
        Q_EMIT clicked();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Card::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    if (m_clickable) {
        update();
    }
    QFrame::enterEvent(event);
}

void Card::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Leaving also clears the press, so a drag that goes out and comes back in before release does
    // not click.
    m_pressed = false;
    if (m_clickable) {
        update();
    }
    QFrame::leaveEvent(event);
}
