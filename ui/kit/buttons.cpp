/*
 * Draws the kit's push button by hand. paintEvent picks a fill, outline or hover wash from the
 * variant and state, then centres an optional leading icon or spinner and the elided text.
 * baseColor gives the variant's colour unless setColor overrode it, and both the painting and
 * contentColor derive the foreground from it. setBusy disables the button and starts a timer that
 * turns the spinner; when busy ends it restores the earlier enabled state and focus. sizeHint
 * reserves an icon slot while an icon or spinner shows, so setIconName, setDense and setBusy call
 * updateGeometry.
 */
#include "ui/kit/buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "core/theme/icons.h"
#include "ui/kit/kit_style.h"

namespace
{
constexpr int Radius = 12;
constexpr int IconGap = 8;
} // namespace

KitButton::KitButton(const QString& text, Variant variant, QWidget* parent)
    : KitButton(text, QString(), variant, parent)
{ }

KitButton::KitButton(const QString& text, const QString& iconName, Variant variant, QWidget* parent)
    : QPushButton(text, parent)
    , m_variant(variant)
    , m_iconName(iconName)
{
    setCursor(Qt::PointingHandCursor);
    setFont(Kit::font(15, 600));
    m_spinTimer = new QTimer(this);
    // Each 16 ms tick turns the spinner 8 degrees, so a full turn takes 45 ticks, about 720 ms;
    // the modulo keeps the angle within 0 to 359.
    m_spinTimer->setInterval(16);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 8) % 360;
        update();
    });
    // The font is rebuilt from the dense flag on every theme change, so a dense button keeps size
    // 13.
    Kit::onThemeChanged(this, [this] {
        setFont(Kit::font(m_dense ? 13 : 15, 600));
        update();
    });
}

void KitButton::setVariant(Variant variant)
{
    m_variant = variant;
    update();
}

KitButton::Variant KitButton::variant() const
{
    return m_variant;
}

void KitButton::setIconName(const QString& name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

QString KitButton::iconName() const
{
    return m_iconName;
}

void KitButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QColor KitButton::color() const
{
    return baseColor();
}

void KitButton::setDense(bool dense)
{
    m_dense = dense;
    setFont(Kit::font(dense ? 13 : 15, 600));
    updateGeometry();
}

void KitButton::setBusy(bool busy)
{
    // Repeated calls do nothing, so a second setBusy(true) cannot overwrite m_enabledBeforeBusy
    // with the disabled state that busy itself set.
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    if (busy) {
        // Saved before disabling, so a button that was already disabled stays disabled when busy
        // ends.
        m_enabledBeforeBusy = isEnabled();
        // A disabled button hands its focus to the next control, where the
        // key that pressed this one would press that one too: the focus
        // leaves the controls instead and comes back when the work ends.
        m_focusBeforeBusy = hasFocus();
        if (m_focusBeforeBusy)
            clearFocus();
        setEnabled(false);
        m_spinTimer->start();
    } else {
        m_spinTimer->stop();
        setEnabled(m_enabledBeforeBusy);
        const QWidget* focused = QApplication::focusWidget();
        // Focus comes back only if nothing else took it during the work, meaning there is no focus
        // widget or only the window holds it.
        if (m_focusBeforeBusy && isEnabled() && (!focused || focused == window()))
            setFocus(Qt::OtherFocusReason);
        m_focusBeforeBusy = false;
    }
    updateGeometry();
    update();
}

bool KitButton::isBusy() const
{
    return m_busy;
}

QColor KitButton::baseColor() const
{
    if (m_color.isValid()) {
        return m_color;
    }
    const auto& theme = Kit::theme();
    switch (m_variant) {
    case Variant::Filled:
    // Text shares Filled's primary colour and differs only in how paintEvent draws it.
    case Variant::Text:
        return theme.scheme().primary;
    case Variant::Outlined:
        return theme.palette().textPrimary;
    case Variant::Danger:
        return theme.danger();
    }
    // Reached only for a value outside the listed variants.
    return theme.scheme().primary;
}

QColor KitButton::contentColor() const
{
    const auto& theme = Kit::theme();
    // A busy button is disabled but keeps its normal colours; only a button that is disabled and
    // not busy reads as muted.
    if (!isEnabled() && !m_busy)
        return theme.palette().textMuted;
    if (m_variant == Variant::Filled || m_variant == Variant::Danger)
        return theme.onFill(baseColor());
    return baseColor();
}

QSize KitButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int padX = m_dense ? 12 : 20;
    const int padY = m_dense ? 8 : 14;
    const int iconSize = m_dense ? 16 : 20;
    // Example, not dense, 60-unit text with an icon: width 60 + 40 + 20 + 8 = 128, height max(font
    // height, 20) + 28.
    int w = fm.horizontalAdvance(text()) + 2 * padX;
    if (!m_iconName.isEmpty() || m_busy) {
        w += iconSize + (text().isEmpty() ? 0 : IconGap);
    }
    const int h = qMax(fm.height(), iconSize) + 2 * padY;
    return {w, h};
}

QSize KitButton::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout only squeezes the text, forcing it to elide, when
    // the widget is forced smaller.
    return sizeHint();
}

void KitButton::paintEvent(QPaintEvent*)
{
    const auto& theme = Kit::theme();
    const auto& pal = theme.palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset puts the 1-unit pen on pixel centres, so the antialiased outline stays
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor base = baseColor();
    const bool enabled = isEnabled();
    QColor fg;
    switch (m_variant) {
    case Variant::Filled:
    case Variant::Danger: {
        QColor bg = base;
        fg = theme.onFill(base);
        // The checks run in order: a disabled button that is not busy is muted, a busy one keeps
        // its colours on a 70 % fill, a pressed one is 15 % darker and a hovered one 8 % lighter.
        if (!enabled && !m_busy) {
            bg = Kit::withAlpha(pal.textMuted, 0.25);
            fg = pal.textMuted;
        } else if (!enabled) {
            bg = Kit::withAlpha(base, 0.7);
        } else if (isDown()) {
            bg = bg.darker(115);
        } else if (m_hovered) {
            bg = bg.lighter(108);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, Radius, Radius);
        break;
    }
    case Variant::Outlined: {
        fg = enabled ? base : pal.textMuted;
        p.setPen(QPen(pal.border, 1));
        // The border always shows; the wash appears only under the pointer, stronger while the
        // button is pressed.
        p.setBrush(m_hovered && enabled ? Kit::withAlpha(pal.textPrimary, isDown() ? 0.08 : 0.04)
                                        : QColor(Qt::transparent));
        p.drawRoundedRect(r, Radius, Radius);
        break;
    }
    case Variant::Text: {
        fg = enabled ? base : pal.textMuted;
        if (m_hovered && enabled) {
            p.setPen(Qt::NoPen);
            p.setBrush(Kit::withAlpha(base, isDown() ? 0.14 : 0.08));
            p.drawRoundedRect(r, Radius, Radius);
        }
        break;
    }
    }
    // On a fill, the ring sits 3 units in with a radius 2 smaller and takes the base colour. Other
    // variants draw it 1 unit in along the outline.
    if (hasFocus() && enabled) {
        if (m_variant == Variant::Filled || m_variant == Variant::Danger)
            Kit::paintFocusRing(p, QRectF(rect()).adjusted(3, 3, -3, -3), Radius - 2, base);
        else
            Kit::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), Radius);
    }

    const QFontMetrics fm(font());
    const int iconSize = m_dense ? 16 : 20;
    const bool hasLead = !m_iconName.isEmpty() || m_busy;
    const int textWidth = fm.horizontalAdvance(text());
    const int gap = (hasLead && !text().isEmpty()) ? IconGap : 0;
    const int contentWidth = textWidth + (hasLead ? iconSize + gap : 0);
    // qMin keeps x at 0 when the content is wider than the button, so the content then starts at
    // the left and the text is elided. Example: width 100, content 128 gives x = 0.
    int x = (width() - qMin(contentWidth, width())) / 2;
    if (hasLead) {
        const QRectF iconRect(x, (height() - iconSize) / 2.0, iconSize, iconSize);
        if (m_busy) {
            const qreal stroke = 2.0;
            const QRectF arc = iconRect.adjusted(2, 2, -2, -2);
            p.setPen(QPen(fg, stroke, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt arc angles are in sixteenths of a degree. A 270-degree arc leaves a 90-degree gap
            // whose start moves by -m_spinAngle, which makes the turn visible.
            p.drawArc(arc, -m_spinAngle * 16, 270 * 16);
        } else {
            Icons::paint(p, iconRect, m_iconName, IconStyle::Round, fg);
        }
        x += iconSize + gap;
    }
    p.setPen(fg);
    p.setFont(font());
    const QRect textRect(x, 0, width() - x, height());
    // The text is elided to the width left after the icon slot.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text(), Qt::ElideRight, textRect.width()));
}

void KitButton::keyPressEvent(QKeyEvent* event)
{
    // Outside a dialog a push button leaves Return and Enter to the page.
    if (!Kit::pressOnEnter(this, event))
        QPushButton::keyPressEvent(event);
}

void KitButton::enterEvent(QEnterEvent* event)
{
    // Hover is tracked by hand because paintEvent draws the hover look itself.
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}
