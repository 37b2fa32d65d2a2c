#include "ui/kit/scrim.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "ui/kit/kit_style.h"

namespace
{
// Opacity of the scrim colour over the page; a dark page needs more to dim.
constexpr qreal kDimLight = 0.32;
constexpr qreal kDimDark = 0.55;
constexpr int kMargin = 16; // the dialog keeps this far from the window's edges
} // namespace

Scrim::Scrim(QWidget* window, QWidget* opener, QDialog* dialog)
    : QWidget(window)
    , m_window(window)
    , m_opener(opener)
    , m_dialog(dialog)
    , m_windowObject(window)
    , m_dialogObject(dialog)
{
    setObjectName(QStringLiteral("dialogScrim"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    window->installEventFilter(this);
    dialog->installEventFilter(this);
    connect(dialog, &QDialog::finished, this, &Scrim::dialogFinished);
    // The layer lives exactly as long as its dialog.
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
    if (opener != window) {
        // A dialog belongs to the piece of page that opened it: when that
        // piece goes, the dialog is answered "no" and put away.
        connect(opener, &QObject::destroyed, this, [this] {
            if (m_dialog && m_dialog->isVisible())
                m_dialog->reject();
        });
    }
    Kit::onThemeChanged(this, [this] { update(); });
}

Scrim* Scrim::present(QDialog* dialog)
{
    if (!dialog)
        return nullptr;
    auto* scrim = qobject_cast<Scrim*>(dialog->parentWidget());
    if (!scrim) {
        QWidget* opener = dialog->parentWidget();
        if (!opener)
            return nullptr;
        scrim = new Scrim(opener->window(), opener, dialog);
        // Taking a parent makes the dialog a plain child widget, not a window.
        dialog->setParent(scrim);
    }
    scrim->m_pageFocus = scrim->m_window ? scrim->m_window->focusWidget() : nullptr;
    scrim->cover();
    scrim->show();
    scrim->raise();
    dialog->setResult(0);
    scrim->placeDialog(); // placed before it shows, so QDialog does not place it itself
    dialog->show();
    scrim->placeDialog();
    return scrim;
}

void Scrim::cover()
{
    if (m_window)
        setGeometry(m_window->rect());
}

void Scrim::placeDialog()
{
    if (!m_dialog)
        return;
    // A child widget does not size itself to its layout as a window does.
    const QSize hint = m_dialog->sizeHint();
    const QSize room = size() - QSize(2 * kMargin, 2 * kMargin);
    int width = std::clamp(hint.width(), m_dialog->minimumWidth(), m_dialog->maximumWidth());
    width = std::max(std::min(width, room.width()), m_dialog->minimumWidth());
    int height = m_dialog->hasHeightForWidth() ? m_dialog->heightForWidth(width) : hint.height();
    height = std::clamp(height, m_dialog->minimumHeight(), m_dialog->maximumHeight());
    height = std::min(height, std::max(room.height(), m_dialog->minimumHeight()));
    const QSize dialogSize(width, height);
    const QRect area = rect();
    QPoint topLeft = area.center() - QPoint(width / 2, height / 2);
    topLeft.setX(std::max(0, topLeft.x()));
    topLeft.setY(std::max(0, topLeft.y()));
    m_dialog->setGeometry(QRect(topLeft, dialogSize));
}

void Scrim::dialogFinished()
{
    hide();
    if (m_pageFocus && m_pageFocus->isVisible())
        m_pageFocus->setFocus(Qt::OtherFocusReason);
    m_pageFocus = nullptr;
}

bool Scrim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_windowObject) {
        if (event->type() == QEvent::Resize) {
            cover();
            placeDialog();
        }
    } else if (watched == m_dialogObject) {
        // The dialog's content changed size (a message under a field, say).
        if (event->type() == QEvent::LayoutRequest && m_dialog && m_dialog->isVisible())
            placeDialog();
    }
    return QWidget::eventFilter(watched, event);
}

void Scrim::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = Kit::theme();
    painter.fillRect(rect(), Kit::withAlpha(theme.scheme().scrim, theme.dark() ? kDimDark : kDimLight));
}

// The page below takes no mouse input while the dialog is open.
void Scrim::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void Scrim::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void Scrim::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void Scrim::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void Scrim::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
