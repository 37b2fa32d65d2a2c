/*
 * Draws a rounded accent button that floats over the bottom-right corner of a host widget.
 * attachTo reparents the button onto the host and installs an event filter on it. From then on,
 * host resizes and newly added children trigger reposition and raise, keeping the button sized to
 * its hint, in the corner and above the host's other children. Painting is fully custom: a shadow,
 * a fill shaded by press or hover, a focus ring, then either the icon alone or the icon followed
 * by the text.
 */
#include "ui/kit/floating_action_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include "core/theme/icons.h"
#include "ui/kit/kit_style.h"

namespace
{
constexpr int Height = 56;
constexpr int IconSize = 24;
} // namespace

FloatingActionButton::FloatingActionButton(const QString& iconName, const QString& text, QWidget* host)
    : QPushButton(text, host)
    , m_iconName(iconName)
{
    setCursor(Qt::PointingHandCursor);
    setFont(Kit::font(15, 600));
    // With no text, the icon name is the only name assistive tools get.
    if (text.isEmpty()) {
        setAccessibleName(iconName);
    }
    Kit::onThemeChanged(this, [this] {
        setFont(Kit::font(15, 600));
        update();
    });
    if (host) {
        attachTo(host);
    }
}

void FloatingActionButton::attachTo(QWidget* host, int margin)
{
    // Stops listening to the previous host, so its resizes no longer move the button.
    if (m_host) {
        m_host->removeEventFilter(this);
    }
    m_host = host;
    m_margin = margin;
    setParent(host);
    host->installEventFilter(this);
    resize(sizeHint());
    reposition();
    // Raised so that children the host already had do not cover the button.
    raise();
    show();
}

QSize FloatingActionButton::sizeHint() const
{
    if (text().isEmpty()) {
        return {Height, Height};
    }
    const QFontMetrics fm(font());
    // Left pad 20, icon 24, gap 10, text, right pad 24. Text 80 pixels wide gives a width of 158.
    return {20 + IconSize + 10 + fm.horizontalAdvance(text()) + 24, Height};
}

void FloatingActionButton::reposition()
{
    if (!m_host) {
        return;
    }
    resize(sizeHint());
    move(m_host->width() - width() - m_margin, m_host->height() - height() - m_margin);
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    // A newly added child would stack above the button, so the button is raised again.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        reposition();
        raise();
    }
    return QPushButton::eventFilter(watched, event);
}

QColor FloatingActionButton::contentColor() const
{
    return Kit::theme().onFill(Kit::theme().palette().accent);
}

void FloatingActionButton::paintEvent(QPaintEvent*)
{
    const QColor accent = Kit::theme().palette().accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = accent;
    if (isDown()) {
        bg = bg.darker(115);
    } else if (underMouse()) {
        bg = bg.lighter(108);
    }
    // The 1-pixel inset leaves room for the shadow drawn one pixel lower.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(r.translated(0, 1), 16, 16);
    p.setBrush(bg);
    p.drawRoundedRect(r, 16, 16);
    if (hasFocus())
        Kit::paintFocusRing(p, r.adjusted(3, 3, -3, -3), 13, bg);
    if (text().isEmpty()) {
        Icons::paint(p, QRectF((width() - IconSize) / 2.0, (height() - IconSize) / 2.0, IconSize, IconSize), m_iconName,
                     IconStyle::Round, contentColor());
        return;
    }
    Icons::paint(p, QRectF(20, (height() - IconSize) / 2.0, IconSize, IconSize), m_iconName, IconStyle::Round,
                 contentColor());
    p.setPen(contentColor());
    p.setFont(font());
    p.drawText(QRect(20 + IconSize + 10, 0, width() - 20 - IconSize - 10, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

void FloatingActionButton::keyPressEvent(QKeyEvent* event)
{
    // Falls back to the default key handling only when pressOnEnter did not take the key.
    if (!Kit::pressOnEnter(this, event))
        QPushButton::keyPressEvent(event);
}
