/*
 * Shows a short message as a rounded bar centred near the bottom of a window. showMessage reuses
 * the bar found among the window's direct children or creates one, then sets its text,
 * repositions, raises and shows it and restarts its single-shot timer, so each new message extends
 * the display. When the timer fires, the bar hides, detaches and deletes itself. An event filter
 * on the window re-places the bar on resizes and raises it above children added later.
 */
#include "widgets/kit/message_bar.h"

#include "widgets/kit/text_label.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "widgets/kit/kit_style.h"

namespace
{
constexpr int Radius = 12;
constexpr int Margin = 24;
constexpr int MinWidth = 320;
constexpr int MaxWidth = 640;
} // namespace

MessageBar::MessageBar(QWidget* window, const QString& text)
    : QWidget(window)
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    m_label = new TextLabel(text, TextStyle::BodyMedium, TextColor::Role::OnInverseSurface, this);
    m_label->setWordWrap(true);
    row->addWidget(m_label);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(DurationMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        hide();
        // Detaching at once stops current() from finding the bar while its deletion is still
        // pending.
        setParent(nullptr);
        deleteLater();
    });
    // The window's resize and child-added events drive reposition and raise.
    window->installEventFilter(this);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

MessageBar* MessageBar::current(QWidget* anyWidgetInWindow)
{
    if (!anyWidgetInWindow) {
        return nullptr;
    }
    return anyWidgetInWindow->window()->findChild<MessageBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QString MessageBar::text() const
{
    return m_label->text();
}

void MessageBar::applyTheme()
{
    update();
}

void MessageBar::reposition()
{
    QWidget* window = parentWidget();
    if (!window) {
        return;
    }
    // Keeps at least 120 px even on a very narrow window.
    const int available = qMax(120, window->width() - 2 * Margin);
    const QFontMetrics fm(m_label->font());
    // The 40 matches the layout's 20 px side margins; 2 px more keep the text from wrapping early.
    // For text 200 px wide, wanted is 242 and is raised to MinWidth 320; in a 500 px window,
    // available is 452, so w is 320.
    const int wanted = fm.horizontalAdvance(m_label->text()) + 40 + 2;
    const int w = qMin(available, qBound(MinWidth, wanted, MaxWidth));
    // The label word-wraps, so the height is asked for the chosen width.
    const int h = layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : sizeHint().height();
    // Centred horizontally, with its bottom edge Margin pixels above the window's bottom.
    setGeometry((window->width() - w) / 2, window->height() - h - Margin, w, h);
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
    // Only the window's events matter; everything passes on unfiltered.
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

void showMessage(QWidget* anyWidgetInWindow, const QString& text)
{
    if (!anyWidgetInWindow) {
        return;
    }
    QWidget* window = anyWidgetInWindow->window();
    MessageBar* bar = MessageBar::current(window);
    if (bar) {
        // Replacing the text keeps one bar per window instead of stacking several.
        bar->m_label->setText(text);
    } else {
        bar = new MessageBar(window, text);
    }
    bar->reposition();
    bar->raise();
    bar->show();
    bar->m_timer->start();
    // The alert lets accessibility tools announce the new text.
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
