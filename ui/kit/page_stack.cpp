#include "ui/kit/page_stack.h"

#include "core/theme/theme.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/text_label.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace
{

constexpr int kTitleBarHeight = 56;
constexpr int kBackButtonSize = 48;
constexpr int kIconSize = 24;
// The window's property that holds the height its pages leave clear at the top.
constexpr char kKeptTop[] = "sorvan_pages_kept_top";

// Keeps the pages of one window: their order, their geometry (each covers the
// whole window) and what they hide beneath them.
class PageHost : public QObject
{
public:
    explicit PageHost(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("page_host"));
        window->installEventFilter(this);
    }

    static PageHost* of(QWidget* window, bool create)
    {
        if (!window)
            return nullptr;
        if (auto* host = window->findChild<PageHost*>(QStringLiteral("page_host"), Qt::FindDirectChildrenOnly))
            return host;
        return create ? new PageHost(window) : nullptr;
    }

    void push(Page* page)
    {
        // What lies beneath is hidden rather than merely covered, so it keeps
        // its state but can take neither focus nor keys.
        QList<QPointer<QWidget>> hidden;
        if (!m_pages.isEmpty()) {
            hidden.append(m_pages.last().page.data());
        } else if (QLayout* layout = m_window->layout()) {
            for (int i = 0; i < layout->count(); ++i) {
                QWidget* w = layout->itemAt(i)->widget();
                if (w && w->isVisibleTo(m_window))
                    hidden.append(w);
            }
        }
        // Where the keyboard was, to go back there when the page ends.
        m_pages.append({QPointer<Page>(page), hidden, QPointer<QWidget>(QApplication::focusWidget())});

        page->setParent(m_window);
        page->setGeometry(area());
        page->show();
        page->raise();
        // The page takes the keyboard before what it covers hides: a hidden
        // focus would move on by Tab order, to the page's back button.
        if (!page->isAncestorOf(QApplication::focusWidget()))
            page->setFocus(Qt::OtherFocusReason);
        for (const auto& w : hidden) {
            if (w)
                w->hide();
        }
        QObject::connect(page, &Page::finished, this, [this, page] { remove(page); });
    }

    QWidget* top() const
    {
        for (auto it = m_pages.crbegin(); it != m_pages.crend(); ++it) {
            if (it->page)
                return it->page;
        }
        return nullptr;
    }

    int depth() const
    {
        int n = 0;
        for (const auto& entry : m_pages)
            n += entry.page ? 1 : 0;
        return n;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize) {
            for (const auto& entry : m_pages) {
                if (entry.page)
                    entry.page->setGeometry(area());
            }
        }
        return QObject::eventFilter(watched, event);
    }

public:
    // Lays the pages out again after the window's kept top changed.
    void relayout()
    {
        for (const auto& entry : m_pages) {
            if (entry.page)
                entry.page->setGeometry(area());
        }
    }

private:
    // The window below the top it keeps clear (PageStack::keepTopClear).
    QRect area() const { return m_window->rect().adjusted(0, m_window->property(kKeptTop).toInt(), 0, 0); }

    struct Entry
    {
        QPointer<Page> page;
        QList<QPointer<QWidget>> hidden;
        QPointer<QWidget> focusBefore;
    };

    void remove(Page* page)
    {
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            if (m_pages[i].page.data() != page)
                continue;
            const Entry entry = m_pages.takeAt(i);
            if (i < m_pages.size()) {
                // A lower page ended while others lie above it: what it hid
                // now lies beneath the page that was pushed after it.
                m_pages[i].hidden.append(entry.hidden);
                m_pages[i].hidden.removeAll(QPointer<QWidget>(page));
            } else {
                for (const auto& w : entry.hidden) {
                    if (w)
                        w->show();
                }
                // The keyboard goes back to where it was before the page
                // opened (a row, a button), else to what lies on top now.
                if (entry.focusBefore && entry.focusBefore->isVisible() && entry.focusBefore->isEnabled())
                    entry.focusBefore->setFocus(Qt::OtherFocusReason);
                else if (QWidget* next = top())
                    next->setFocus(Qt::OtherFocusReason);
                else if (!entry.hidden.isEmpty() && entry.hidden.first())
                    entry.hidden.first()->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }

    QWidget* m_window;
    QList<Entry> m_pages;
};

// Completes when the page emits finished(); resumes the waiting coroutine
// from the event loop, so the page's own signal handler has returned first.
class PageResult
{
public:
    explicit PageResult(Page* page)
        : m_page(page)
        , m_state(std::make_shared<State>())
    { }

    bool await_ready() const noexcept { return !m_page; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = m_state;
        state->handle = handle;
        QObject::connect(m_page, &Page::finished, qApp, [state](std::optional<bool> result) {
            if (state->done)
                return;
            state->done = true;
            state->result = result;
            QTimer::singleShot(0, qApp, [state] { state->handle.resume(); });
        });
    }

    std::optional<bool> await_resume() const { return m_state->result; }

private:
    struct State
    {
        std::coroutine_handle<> handle;
        std::optional<bool> result;
        bool done = false;
    };

    QPointer<Page> m_page;
    std::shared_ptr<State> m_state;
};

} // namespace

Page::Page(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    setProperty("page", true);
    // A click on the page's ground takes the keyboard (for Escape), but Tab
    // passes over the page: it shows no ring of its own.
    setFocusPolicy(Qt::ClickFocus);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("page_title_bar"));
    m_titleBar->setAttribute(Qt::WA_StyledBackground, true);
    m_titleBar->setProperty("page", true);
    m_titleBar->setFixedHeight(kTitleBarHeight);

    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("رجوع"), m_titleBar);
    back->setObjectName(QStringLiteral("page_back"));
    back->setSizes(kBackButtonSize, kIconSize);
    m_backButton = back;
    connect(m_backButton, &QToolButton::clicked, this, &Page::goBack);

    m_titleLabel = new TextLabel(title, TextStyle::TitleLarge, TextColor::Role::TextPrimary, m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("page_title"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    // The title starts at the leading edge of the left-to-right layout,
    // whatever the direction of its own letters.
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);

    m_actionsLayout = new QHBoxLayout;
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(4);

    auto* bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(4, 0, 8, 0);
    bar->setSpacing(0);
    bar->addWidget(m_backButton);
    bar->addSpacing(16);
    bar->addWidget(m_titleLabel, 1);
    bar->addLayout(m_actionsLayout);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_titleBar);
    m_layout->addStretch(1);

    setAccessibleName(title);
    applyTheme();
    connect(ThemeNotifier::instance(), &ThemeNotifier::changed, this, &Page::applyTheme);
}

Page::~Page()
{
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(m_backResult);
    }
}

void Page::setBody(QWidget* body)
{
    if (m_body == body)
        return;
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
    } else if (QLayoutItem* stretch = m_layout->takeAt(1)) {
        delete stretch;
    }
    m_body = body;
    if (m_body)
        m_layout->addWidget(m_body, 1);
    else
        m_layout->addStretch(1);
}

QWidget* Page::body() const
{
    return m_body;
}

void Page::addAction(QWidget* action)
{
    if (action)
        m_actionsLayout->addWidget(action);
}

void Page::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
    setAccessibleName(title);
}

QString Page::title() const
{
    return m_titleLabel->text();
}

void Page::finish(bool result)
{
    end(result);
}

void Page::goBack()
{
    if (m_backEnabled)
        end(m_backResult);
}

void Page::setBackEnabled(bool enabled)
{
    m_backEnabled = enabled;
    m_backButton->setEnabled(enabled);
}

bool Page::isBackEnabled() const
{
    return m_backEnabled;
}

void Page::setBackResult(std::optional<bool> result)
{
    m_backResult = result;
}

bool Page::isFinished() const
{
    return m_finished;
}

void Page::end(std::optional<bool> result)
{
    if (m_finished)
        return;
    m_finished = true;
    hide();
    Q_EMIT finished(result);
    deleteLater();
}

void Page::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Page::applyTheme()
{
    static_cast<IconButton*>(m_backButton)->setColor(currentTheme().palette().textPrimary);
}

namespace PageStack
{

QCoro::Task<std::optional<bool>> push(QWidget* from, Page* page)
{
    if (!page)
        co_return std::nullopt;
    QWidget* window = from ? from->window() : nullptr;
    if (!window) {
        delete page;
        co_return std::nullopt;
    }
    PageHost::of(window, true)->push(page);
    // Named first: g++ 12 destroys a temporary of a co_await expression twice.
    PageResult closing(page);
    const std::optional<bool> result = co_await closing;
    co_return result;
}

QWidget* topPage(QWidget* anyWidgetInWindow)
{
    PageHost* host = PageHost::of(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr, false);
    return host ? host->top() : nullptr;
}

int depth(QWidget* anyWidgetInWindow)
{
    PageHost* host = PageHost::of(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr, false);
    return host ? host->depth() : 0;
}

void keepTopClear(QWidget* window, int height)
{
    if (!window)
        return;
    window->setProperty(kKeptTop, height);
    if (PageHost* host = PageHost::of(window, false))
        host->relayout();
}

} // namespace PageStack
