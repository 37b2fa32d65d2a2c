/*
 * Stacks a VirtualScroll with its loading, empty and problem states, and chooses which one shows
 * from the callbacks that attach stores. Those callbacks are m_state, m_count, m_load and
 * m_rowBuilt. refresh reads them on each call to put a widget on top and size the view. The
 * pager's hooks lead back here through showFirstPage, showMore and showProblem. setSearch adds the
 * F3 and Ctrl+F shortcuts and a Show filter on the screen, which both put the keyboard in the
 * search box.
 */
#include "ui/kit/list_scaffold.h"

#include "core/db/data_problem.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/row_focus.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/virtual_scroll.h"

#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>

ListScaffold::ListScaffold(VirtualScroll* view, const QString& emptyIcon, const QString& emptyTitle, QWidget* parent)
    : QStackedWidget(parent)
    , m_view(view)
    , m_loading(new LoadingState(this))
    , m_empty(new EmptyState(emptyIcon, emptyTitle, QString(), this))
    , m_problem(new ProblemState(DataProblem::Other, this))
{
    // The rows and their controls take the focus, not the list around them.
    m_view->setFocusPolicy(Qt::NoFocus);
    // The loading state is added first, so it becomes the current widget and shows until the first
    // refresh.
    addWidget(m_loading);
    addWidget(m_empty);
    addWidget(m_view);
    addWidget(m_problem);
    // The predicate reads currentWidget at each call, so it follows every later refresh.
    m_focus = RowFocus::forView(
        m_view, [this] { return isListShown(); }, this);
    // m_rowBuilt stays empty until attach, so rows built before then ask the pager for nothing.
    connect(m_view, &VirtualScroll::itemBuilt, this, [this](int index, QWidget*) {
        if (m_rowBuilt)
            m_rowBuilt(index);
    });
    // Retry goes through load(), so it uses the screen's own load or the default restart.
    connect(m_problem, &ProblemState::retryRequested, this, [this] { load(); });
}

void ListScaffold::setSearch(SearchField* field, QWidget* screen)
{
    m_search = new SearchDelay(field);
    m_searchField = field;
    m_focus->setSearch(field->lineEdit());
    if (!screen)
        return;
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)}) {
        auto* shortcut = new QShortcut(key, screen);
        // Each shortcut fires only while the keyboard is on the screen or one of its children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &ListScaffold::focusSearch);
    }
    const QString hint = field->hint() + QStringLiteral(" (Ctrl+F / F3)");
    field->setToolTip(hint);
    field->lineEdit()->setToolTip(hint);
    m_searchScreen = screen;
    screen->installEventFilter(this);
}

void ListScaffold::focusSearch()
{
    // This keeps the keyboard out of a hidden box.
    if (!m_searchField || !m_searchField->isVisible())
        return;
    m_searchField->setFocus();
    m_searchField->lineEdit()->selectAll();
}

bool ListScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchScreen && event->type() == QEvent::Show)
        focusSearch();
    return QStackedWidget::eventFilter(watched, event);
}

void ListScaffold::follow(const AppContext& context)
{
    // Theme and settings changes only rebuild the rows already built, with no new read.
    Kit::onThemeChanged(this, [this] { m_view->reload(); });
    connect(&context.settings, &SettingsService::changed, this, [this] { m_view->reload(); });
    // A restored file holds another shop: the list reads from its start.
    connect(&context.db, &DatabaseService::restored, this, [this] { load(); });
}

void ListScaffold::setFirstStep(FirstStep step, std::function<bool()> unfiltered)
{
    m_empty->setFirstStep(std::move(step));
    // The default captures this: it is true while no search is set or its text is empty.
    m_unfiltered = unfiltered ? std::move(unfiltered) : [this] { return !m_search || m_search->text().isEmpty(); };
    refresh();
}

void ListScaffold::load()
{
    if (m_load)
        m_load();
}

LoadView ListScaffold::refresh()
{
    // With nothing attached, State defaults to loading, so the loading state shows.
    const State state = m_state ? m_state() : State{};
    const LoadView view =
        showLoadView(this, {m_problem, m_loading, m_empty, m_view}, state.failed, state.loading, state.empty);
    // While loading, the view keeps its count. Otherwise it gets 0 unless the list itself shows.
    if (view != LoadView::Loading)
        m_view->setCount(view == LoadView::List && m_count ? m_count() : 0);
    // The first step shows only for an empty list that nothing narrows. A search that finds
    // nothing keeps the plain empty text.
    if (m_unfiltered)
        m_empty->showFirstStep(view == LoadView::Empty && m_unfiltered());
    if (m_refreshed)
        m_refreshed();
    return view;
}

bool ListScaffold::isListShown() const
{
    return currentWidget() == m_view;
}

void ListScaffold::showFirstPage(bool keepPlace)
{
    // The value is read before refresh, which may reset the count and the scroll range. keepPlace
    // with 300 asks for 300 back, clamped to the new range.
    const int scroll = m_view->verticalScrollBar()->value();
    refresh();
    m_view->verticalScrollBar()->setValue(keepPlace ? scroll : 0);
}

void ListScaffold::showMore()
{
    // No refresh: the list is already on top and only grows.
    if (m_count)
        m_view->setCount(m_count());
}

void ListScaffold::showProblem(const std::exception& e, const char* what)
{
    failures::logFailure(e, what);
    // refresh then shows whichever state the pager's flags call for.
    m_problem->setProblem(classifyDataProblem(e));
    refresh();
}

void ListScaffold::logMoreFailed(const std::exception& e, const char* what)
{
    // The rows already shown stay; the next row built near the end asks again.
    failures::logFailure(e, (QByteArray(what) + " (a further page)").constData());
}
