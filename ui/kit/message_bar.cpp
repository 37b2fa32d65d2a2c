/*
 * Floating message bar, at most one per window found by current(), kept as a direct child of that
 * window. showMessage reuses that bar or makes one, then sets the control to avoid, the action and
 * the life before it positions, raises and shows the bar and sends an accessibility alert. A
 * single-shot timer or either button ends in dismiss, which detaches the bar before deleting it. A
 * filter on the window keeps the bar placed on resize and raised over children added later.
 */
#include "ui/kit/message_bar.h"

#include "ui/kit/text_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "ui/kit/buttons.h"
#include "ui/kit/kit_style.h"

namespace
{
constexpr int Radius = 12;
constexpr int Margin = 24;
// reposition clamps the width into this range, then to the room the window leaves.
constexpr int MinWidth = 320;
constexpr int MaxWidth = 640;
} // namespace

// Both buttons start hidden; setAction and setLife show them.
MessageBar::MessageBar(QWidget* window, const QString& text)
    : QWidget(window)
{
    setObjectName(QStringLiteral("messageBar"));
    // Lets the corners outside the rounded rectangle drawn in paintEvent stay clear.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    m_label = new TextLabel(text, TextStyle::BodyMedium, TextColor::Role::OnInverseSurface, this);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    m_action = new KitButton(QString(), KitButton::Variant::Text, this);
    m_action->setObjectName(QStringLiteral("messageActionButton"));
    m_action->setDense(true);
    m_action->hide();
    connect(m_action, &QAbstractButton::clicked, this, &MessageBar::runAction);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    m_dismiss = new KitButton(QStringLiteral("حسناً"), KitButton::Variant::Text, this);
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    m_dismiss->setDense(true);
    m_dismiss->hide();
    connect(m_dismiss, &QAbstractButton::clicked, this, &MessageBar::dismiss);
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(DurationMs);
    connect(m_timer, &QTimer::timeout, this, &MessageBar::dismiss);
    window->installEventFilter(this);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

MessageBar* MessageBar::current(QWidget* anyWidgetInWindow)
{
    if (!anyWidgetInWindow) {
        return nullptr;
    }
    // A dismissed bar has no parent, so it is no longer found here.
    return anyWidgetInWindow->window()->findChild<MessageBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QString MessageBar::text() const
{
    return m_label->text();
}

bool MessageBar::isSticky() const
{
    // This uses isHidden, not isVisible, because setLife and reposition run before the bar itself
    // is shown.
    return !m_dismiss->isHidden();
}

KitButton* MessageBar::dismissButton() const
{
    return isSticky() ? m_dismiss : nullptr;
}

KitButton* MessageBar::actionButton() const
{
    return m_action->isHidden() ? nullptr : m_action;
}

void MessageBar::setAction(MessageAction action)
{
    m_callback = std::move(action.callback);
    // An action without a label or a callback is not offered, and its callback is dropped, so
    // runAction cannot run a stale one.
    const bool offered = !action.label.isEmpty() && m_callback;
    m_action->setText(action.label);
    m_action->setAccessibleName(action.label);
    m_action->setVisible(offered);
    if (!offered)
        m_callback = nullptr;
}

void MessageBar::runAction()
{
    // The bar goes first: the action may show a message of its own.
    const std::function<void()> callback = std::move(m_callback);
    // This nulls the callback explicitly, because a moved-from std::function is not guaranteed
    // empty.
    m_callback = nullptr;
    dismiss();
    if (callback)
        callback();
}

int MessageBar::remainingMs() const
{
    // Returns -1 for a sticky bar, because setLife stopped its timer.
    return m_timer->isActive() ? m_timer->remainingTime() : -1;
}

void MessageBar::dismiss()
{
    m_timer->stop();
    hide();
    // Detaching at once lets a message shown before deleteLater runs make a new bar.
    setParent(nullptr);
    deleteLater();
}

void MessageBar::setLife(MessageLife life)
{
    // A timed message that replaces another restarts the full DurationMs.
    const bool sticky = life == MessageLife::UntilDismissed;
    m_dismiss->setVisible(sticky);
    if (sticky) {
        m_timer->stop();
    } else {
        m_timer->start();
    }
}

void MessageBar::applyTheme()
{
    // The bar's buttons read on the inverse surface.
    m_action->setColor(Kit::theme().scheme().inversePrimary);
    m_dismiss->setColor(Kit::theme().scheme().inversePrimary);
    update();
}

void MessageBar::reposition()
{
    QWidget* window = parentWidget();
    if (!window) {
        return;
    }
    const int available = qMax(120, window->width() - 2 * Margin);
    const QFontMetrics fm(m_label->font());
    int buttonsWidth = isSticky() ? m_dismiss->sizeHint().width() + layout()->spacing() : 0;
    if (!m_action->isHidden())
        buttonsWidth += m_action->sizeHint().width() + layout()->spacing();
    // 40 covers the 20 + 20 side margins. With a window 1000 wide, no buttons and text 500 wide,
    // wanted is 542 and w is 542. Text 800 wide gives 842, held to 640. A window 300 wide gives w
    // = 252.
    const int wanted = fm.horizontalAdvance(m_label->text()) + 40 + 2 + buttonsWidth;
    const int w = qMin(available, qBound(MinWidth, wanted, MaxWidth));
    // The label wraps, so the height follows the chosen width.
    const int h = layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : sizeHint().height();
    QRect bar((window->width() - w) / 2, window->height() - h - Margin, w, h);
    // Never over the control the user is on (the button just pressed): above
    // it, or below it when there is no room above.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window || !focus->isVisible())
        focus = m_avoid;
    // The bar's own buttons never count as the control to avoid.
    if (focus && focus != this && !isAncestorOf(focus) && focus->window() == window && focus->isVisible()) {
        const QRect control(focus->mapTo(window, QPoint(0, 0)), focus->size());
        // The control is padded by 8. Because QRect's bottom is top + height - 1, moveBottom(top -
        // 9) leaves an 8 pixel gap. Below the control, the bar is held inside the window.
        if (bar.intersects(control.adjusted(-8, -8, 8, 8))) {
            if (control.top() - 8 - h >= Margin)
                bar.moveBottom(control.top() - 9);
            else
                bar.moveTop(qMin(control.bottom() + 9, window->height() - h));
        }
    }
    setGeometry(bar);
}

void MessageBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Kit::theme().scheme().inverseSurface);
    p.drawRoundedRect(QRectF(rect()), Radius, Radius);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            reposition();
        } else if (event->type() == QEvent::ChildAdded) {
            // A page pushed after the message must not cover it.
            QTimer::singleShot(0, this, [this] { raise(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void showMessage(QWidget* anyWidgetInWindow, const QString& text, MessageLife life)
{
    showMessage(anyWidgetInWindow, text, life, MessageAction{});
}

void showMessage(QWidget* anyWidgetInWindow, const QString& text, MessageLife life, MessageAction action)
{
    if (!anyWidgetInWindow) {
        return;
    }
    QWidget* window = anyWidgetInWindow->window();
    MessageBar* bar = MessageBar::current(window);
    // Only the text is reused. The control, action, life and place are all set again below.
    if (bar) {
        bar->m_label->setText(text);
    } else {
        bar = new MessageBar(window, text);
    }
    // Only a button is kept uncovered. Any other widget gives null.
    bar->m_avoid = qobject_cast<QAbstractButton*>(anyWidgetInWindow);
    bar->setAction(std::move(action));
    bar->setLife(life);
    bar->reposition();
    bar->raise();
    bar->show();
    // The alert is for assistive tools such as screen readers.
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
