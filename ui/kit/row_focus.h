#pragma once
// The keyboard over the rows of a list: Down from the search box (or Tab from
// the last control before the list) goes to the first row; Tab and Shift+Tab
// walk a row's stops (the row itself when it takes focus, then its buttons in
// the order they were made) and go on to the next or previous row; Up and
// Down move a line of rows (one row, or a grid's columns), and Up from the
// first line goes back to the search box. Rows with no stop (a sold-out card,
// a size without stock) are passed over. Enter is the row's own: a clickable
// card opens or takes what it shows.
//
// Rows are reached by index through `Rows`, so a list that builds only what
// is in view (the kit's VirtualScroll, see `forView`) and a list of built rows
// share the chain.
#include <QList>
#include <QObject>

#include <functional>

class QWidget;
class VirtualScroll;

class RowFocus : public QObject
{
    Q_OBJECT
public:
    struct Rows
    {
        // How many rows there are (0 while the list is not on show).
        std::function<int()> count;
        // The row at an index, built and scrolled into view.
        std::function<QWidget*(int index)> show;
        // The index of the row that is or holds a widget; -1 for none.
        std::function<int(const QWidget* widget)> indexOf;
        // Rows side by side on one line.
        std::function<int()> perLine = [] { return 1; };
    };

    RowFocus(Rows rows, QObject* parent);
    // Over the rows of `view`; every row it builds is watched.
    static RowFocus* forView(VirtualScroll* view, std::function<bool()> onShow, QObject* parent);

    // Down here enters the rows, Up from the first line comes back; also the
    // Tab entry unless one is set.
    void setSearch(QWidget* box);
    // Tab here enters the rows, Shift+Tab from the first row comes back;
    // none leaves Tab to Qt's own chain around the rows.
    void setTabEntry(QWidget* widget);
    // Takes the keys of `row` and its controls (a built list row).
    void watch(QWidget* row);

    // The stops of a row in Tab order.
    static QList<QWidget*> stopsOf(QWidget* row);
    // Focuses the first (or last) stop of the first row with a stop from
    // `index` on, going `direction` (+1 or -1); false when none.
    bool focusRow(int index, int direction = 1, bool last = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onRowKey(QWidget* widget, int key);
    void enter(QWidget* target, bool backwards);

    Rows m_rows;
    QWidget* m_search = nullptr;
    QWidget* m_tabEntry = nullptr;
};
