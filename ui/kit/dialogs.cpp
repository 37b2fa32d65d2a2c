#include "ui/kit/dialogs.h"

#include "ui/kit/text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

#include "ui/kit/kit_style.h"
#include "ui/kit/scrim.h"

namespace
{
constexpr int Radius = 20;
constexpr int Shadow = 12; // room around the surface for its shadow
constexpr int Padding = 24;

std::function<void(QDialog*)>& openedHook()
{
    static std::function<void(QDialog*)> hook;
    return hook;
}

QList<int>& nextAnswers()
{
    static QList<int> answers;
    return answers;
}

// Completion of one opened dialog, shared between the signal handlers and the awaiter.
struct DialogState
{
    bool done = false;
    int result = QDialog::Rejected;
    std::coroutine_handle<> handle;
};

struct DialogAwaiter
{
    std::shared_ptr<DialogState> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->handle = handle; }
    int await_resume() const noexcept { return state->result; }
};

QCoro::Task<int> openAndWait(QDialog* dialog, bool hooked)
{
    if (!dialog) {
        co_return QDialog::Rejected;
    }
    auto state = std::make_shared<DialogState>();
    auto finish = [state](int result) {
        if (state->done) {
            return;
        }
        state->done = true;
        state->result = result;
        if (std::coroutine_handle<> handle = std::exchange(state->handle, {})) {
            // Resume after the signal has been delivered, not inside it.
            QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
        }
    };
    const auto finishedConnection = QObject::connect(dialog, &QDialog::finished, qApp, finish);
    const auto destroyedConnection =
        QObject::connect(dialog, &QObject::destroyed, qApp, [finish] { finish(QDialog::Rejected); });
    // A kit dialog stands inside its window on a scrim; any other dialog
    // (the toolkit's own) is a window of its own.
    if (!qobject_cast<KitDialog*>(dialog) || !Scrim::present(dialog)) {
        dialog->open();
    }
    if (hooked && openedHook()) {
        openedHook()(dialog);
    }
    // Named, not a temporary of the co_await (g++ 12 would destroy it twice).
    DialogAwaiter awaiter{state};
    const int result = co_await awaiter;
    QObject::disconnect(finishedConnection);
    QObject::disconnect(destroyedConnection);
    co_return result;
}

} // namespace

KitDialog::KitDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
{
    // The surface is painted rounded over the scrim; the square around it stays clear.
    setStyleSheet(QStringLiteral("KitDialog { background: transparent; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Shadow + Padding, Shadow + Padding, Shadow + Padding, Shadow + 20);
    outer->setSpacing(16);
    m_title = new TextLabel(title, TextStyle::TitleLarge, {}, this);
    m_title->setWordWrap(true);
    m_title->setVisible(!title.isEmpty());
    outer->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setSpacing(12);
    outer->addLayout(m_content, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);
    outer->addLayout(m_buttons);
    setWindowTitle(title);
    setAccessibleName(title);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void KitDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    setWindowTitle(title);
    setAccessibleName(title);
}

QString KitDialog::title() const
{
    return m_title->text();
}

QVBoxLayout* KitDialog::contentLayout() const
{
    return m_content;
}

KitButton* KitDialog::addButton(const QString& text, KitButton::Variant variant, int resultCode)
{
    auto* button = new KitButton(text, variant, this);
    button->setAutoDefault(false);
    m_buttons->addWidget(button);
    if (resultCode >= 0) {
        connect(button, &QAbstractButton::clicked, this, [this, resultCode] { done(resultCode); });
    }
    return button;
}

QHBoxLayout* KitDialog::buttonLayout() const
{
    return m_buttons;
}

void KitDialog::setContentWidth(int width)
{
    setFixedWidth(width + 2 * (Shadow + Padding));
}

void KitDialog::applyTheme()
{
    update();
}

void KitDialog::paintEvent(QPaintEvent*)
{
    const auto& pal = Kit::theme().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isWindow()) {
        // Shown as a window of its own (no window to stand in): a plain
        // opaque surface, so no corner is left to the window system.
        p.fillRect(rect(), pal.surface);
        return;
    }
    const QRectF surface = QRectF(rect()).adjusted(Shadow, Shadow, -Shadow, -Shadow);
    // A soft shadow: a few widening, fading outlines.
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= Shadow; ++i) {
        const qreal alpha = 0.10 * (1.0 - qreal(i) / Shadow) * (1.0 - qreal(i) / Shadow);
        p.setPen(QPen(QColor(0, 0, 0, int(255 * alpha)), 1.0));
        p.drawRoundedRect(surface.adjusted(-i, -i + 2, i, i + 2), Radius + i, Radius + i);
    }
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
}

void KitDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!isWindow()) {
        // On a scrim, which places it; the keyboard moves into the dialog.
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !isAncestorOf(focused)) {
            const QList<QWidget*> chain = focusChain();
            if (chain.isEmpty())
                setFocus(Qt::PopupFocusReason);
            else
                chain.first()->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    adjustSize();
    // Centre over the window that opened the dialog (or the screen).
    QRect area;
    if (QWidget* owner = parentWidget()) {
        QWidget* window = owner->window();
        area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        move(area.center() - rect().center());
    }
}

QList<QWidget*> KitDialog::focusChain() const
{
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            chain.append(w);
        }
    }
    return chain;
}

bool KitDialog::focusNextPrevChild(bool next)
{
    if (isWindow()) {
        return QDialog::focusNextPrevChild(next);
    }
    // Inside the window Tab would walk on into the page below the scrim:
    // it goes round the dialog's own fields and buttons instead.
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty()) {
        return true;
    }
    QWidget* current = focusWidget();
    while (current && !chain.contains(current) && current != this) {
        current = current->parentWidget();
    }
    const int at = chain.indexOf(current);
    const int count = int(chain.size());
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

namespace Dialogs
{

QCoro::Task<int> run(QDialog* dialog)
{
    if (!nextAnswers().isEmpty()) {
        co_return nextAnswers().takeFirst();
    }
    auto opened = openAndWait(dialog, true);
    co_return co_await opened;
}

QCoro::Task<int> runUnhooked(QDialog* dialog)
{
    auto opened = openAndWait(dialog, false);
    co_return co_await opened;
}

void setOpenedHook(std::function<void(QDialog*)> hook)
{
    openedHook() = std::move(hook);
}

void setNextAnswer(int result)
{
    nextAnswers().append(result);
}

void resetTestHooks()
{
    openedHook() = {};
    nextAnswers().clear();
}

} // namespace Dialogs
