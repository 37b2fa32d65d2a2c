#pragma once
// The body of a list screen: the list (a LazyList or a CardGrid) stacked with
// its loading, empty and problem states, the delayed search that narrows it,
// the keyset pager that reads it, and the keyboard over its rows.
//
// A screen builds its view and its search box, makes the scaffold over the
// view, and attaches its pager:
//
//     m_scaffold = new ListScaffold(m_list, QStringLiteral("inventory_2"), kEmptyTitle, this);
//     m_scaffold->setSearch(m_search, this);    // edited(text) → the screen reloads
//     m_scaffold->attach(m_pager, "reading the stock list");
//     m_scaffold->follow(m_context);            // look, settings, restore
//
// From then on the pager's answers put the right state on top, a failed
// first page shows the problem with a retry, a row built near the end asks
// for the next page, a restored file reads the list from its start, and a
// new look or new settings rebuild the rows in view.
#include "ui/app/app_context.h"
#include "ui/kit/keyset_pager.h"
#include "ui/kit/states.h"

#include <QStackedWidget>

#include <exception>
#include <functional>

class EmptyState;
class LoadingState;
class ProblemState;
class RowFocus;
class SearchDelay;
class SearchField;
class VirtualScroll;

class ListScaffold : public QStackedWidget
{
    Q_OBJECT
public:
    // Takes `view` (its factory stays the screen's) into the stack.
    ListScaffold(VirtualScroll* view, const QString& emptyIcon, const QString& emptyTitle, QWidget* parent);

    VirtualScroll* view() const { return m_view; }
    LoadingState* loadingState() const { return m_loading; }
    EmptyState* emptyState() const { return m_empty; }
    ProblemState* problemState() const { return m_problem; }
    SearchDelay* search() const { return m_search; }
    RowFocus* rowFocus() const { return m_focus; }

    // Narrows the list from `field`: the scaffold's `search()` says when the
    // text in force changes; Down in the box enters the rows. With `screen`,
    // F3 and Ctrl+F anywhere on it put the keyboard in the box, and the box
    // takes the keyboard each time the screen shows.
    void setSearch(SearchField* field, QWidget* screen = nullptr);
    // Puts the keyboard in the search box, its text selected to type over.
    void focusSearch();

    // Reads the list through `pager` (a member of the screen, living as long
    // as the scaffold): its answers show here, a failure is printed with
    // `what` ("reading the stock list") on standard error and shown as the
    // problem with a retry. `load` reads the list from its start showing the
    // loading state (a retry, a restored file); without one the pager's first
    // page is read again. `refreshed` runs each time a state is put on top
    // (for what the screen shows around the list).
    template <typename Row, typename Key>
    void attach(KeysetPager<Row, Key>& pager, const char* what, std::function<void()> load = {},
                std::function<void()> refreshed = {})
    {
        m_refreshed = std::move(refreshed);
        m_state = [&pager] { return State{pager.hasFailed(), pager.isLoading(), pager.rows().isEmpty()}; };
        m_count = [&pager] { return static_cast<int>(pager.rows().size()); };
        m_load = load ? std::move(load) : [this, &pager] {
            const quint64 generation = pager.restart(true);
            refresh();
            pager.readFirstPage(generation, 0, false);
        };
        pager.setHooks({.firstPage = [this](bool keepPlace) { showFirstPage(keepPlace); },
                        .appended = [this] { showMore(); },
                        .failed = [this, what](const std::exception& e) { showProblem(e, what); },
                        .moreFailed = [what](const std::exception& e) { logMoreFailed(e, what); }});
        m_rowBuilt = [&pager](int index) { pager.rowBuilt(index); };
    }

    // Rebuilds the rows in view when the look or the shop's settings change,
    // and reads the list from its start when a backup is restored.
    void follow(const AppContext& context);

    // What the empty state says while the shop has nothing of the list yet:
    // the first step and its button, shown when the list is empty and
    // `unfiltered` says nothing narrows it (by default: no search in force).
    // A search or filter that finds nothing keeps the empty state's own words.
    void setFirstStep(FirstStep step, std::function<bool()> unfiltered = {});

    // Reads the list from its start, showing the loading state.
    void load();
    // Puts the state that fits on top and gives the view its rows.
    LoadView refresh();
    // The list is on show (not loading, empty or failed).
    bool isListShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State
    {
        bool failed = false;
        bool loading = true;
        bool empty = true;
    };

    void showFirstPage(bool keepPlace);
    void showMore();
    void showProblem(const std::exception& e, const char* what);
    static void logMoreFailed(const std::exception& e, const char* what);

    VirtualScroll* m_view;
    LoadingState* m_loading;
    EmptyState* m_empty;
    ProblemState* m_problem;
    SearchDelay* m_search = nullptr;
    SearchField* m_searchField = nullptr;
    QWidget* m_searchScreen = nullptr;
    RowFocus* m_focus = nullptr;
    std::function<State()> m_state;
    std::function<int()> m_count;
    std::function<void()> m_load;
    std::function<void()> m_refreshed;
    std::function<void(int)> m_rowBuilt;
    std::function<bool()> m_unfiltered;
};
