/*
 * Keyboard navigation over the rows of a list, reached only by index through the Rows callbacks,
 * so lazily built and fully built lists behave alike. The object filters key presses on the search
 * box, on the Tab entry and on every watched row and its controls. eventFilter() normalises the
 * key, acts only for the widget that holds focus and hands row keys to onRowKey(). Those moves end
 * in focusRow(), which builds each candidate row through show() and skips rows without a tab stop.
 */
#include "ui/kit/row_focus.h"

#include "ui/kit/virtual_scroll.h"

#include <QKeyEvent>
#include <QWidget>

RowFocus::RowFocus(Rows rows, QObject* parent)
    : QObject(parent)
    , m_rows(std::move(rows))
{ }

RowFocus* RowFocus::forView(VirtualScroll* view, std::function<bool()> onShow, QObject* parent)
{
    Rows rows;
    // While onShow() is false the count is 0, so focusRow() finds nothing and the keys fall back
    // to Qt.
    rows.count = [view, onShow] { return onShow() ? view->count() : 0; };
    rows.show = [view](int index) {
        view->ensureIndexVisible(index);
        return view->itemWidget(index);
    };
    rows.indexOf = [view](const QWidget* widget) { return view->indexOf(widget); };
    // qMax keeps a line at least one row, so Up and Down always move even if the view reports 0
    // per line.
    rows.perLine = [view] { return qMax(1, view->itemsPerLine()); };
    auto* focus = new RowFocus(std::move(rows), parent);
    // Rows are built lazily, so each one is watched as the view builds it.
    connect(view, &VirtualScroll::itemBuilt, focus, [focus](int, QWidget* row) { focus->watch(row); });
    return focus;
}

void RowFocus::setSearch(QWidget* box)
{
    m_search = box;
    box->installEventFilter(this);
    // The search box becomes the Tab entry only when none is set yet; a later setTabEntry()
    // replaces it.
    if (!m_tabEntry)
        m_tabEntry = box;
}

void RowFocus::setTabEntry(QWidget* widget)
{
    m_tabEntry = widget;
    if (widget)
        widget->installEventFilter(this);
}

void RowFocus::watch(QWidget* row)
{
    row->installEventFilter(this);
    // Only the children that exist at this call are watched.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->installEventFilter(this);
}

QList<QWidget*> RowFocus::stopsOf(QWidget* row)
{
    QList<QWidget*> stops;
    // A stop must accept Tab focus, be enabled and not hidden, and be visible inside the row. The
    // row itself is exempt from the last test. findChildren() returns children in creation order,
    // which gives the Tab order.
    const auto takesTab = [row](QWidget* w) {
        return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && !w->isHidden()
            && (w == row || w->isVisibleTo(row));
    };
    if (takesTab(row))
        stops << row;
    for (QWidget* child : row->findChildren<QWidget*>()) {
        if (takesTab(child))
            stops << child;
    }
    return stops;
}

bool RowFocus::focusRow(int index, int direction, bool last)
{
    const int count = m_rows.count();
    // Example: index 3 with direction -1 tries rows 3, 2, 1 and 0. An index already out of range,
    // such as -1, returns false at once.
    for (; index >= 0 && index < count; index += direction) {
        QWidget* row = m_rows.show(index);
        const QList<QWidget*> stops = row ? stopsOf(row) : QList<QWidget*>{};
        if (stops.isEmpty())
            continue;
        QWidget* target = last ? stops.last() : stops.first();
        target->setFocus(last ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    return false;
}

void RowFocus::enter(QWidget* target, bool backwards)
{
    target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::OtherFocusReason);
}

bool RowFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    // The keypad modifier is dropped so that keypad arrows count as plain arrows.
    const Qt::KeyboardModifiers modifiers = press->modifiers() & ~Qt::KeypadModifier;
    int key = press->key();
    // Shift+Tab can arrive as Tab with Shift, so it is treated as Backtab. Any other modified key,
    // apart from Shift+Backtab, is left to Qt.
    if (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier)
        key = Qt::Key_Backtab;
    else if (modifiers != Qt::NoModifier && !(key == Qt::Key_Backtab && modifiers == Qt::ShiftModifier))
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // A key that a focused child ignores travels on to its watched row; only the widget holding
    // focus acts, so the key is not handled twice.
    if (!widget || !widget->hasFocus())
        return QObject::eventFilter(watched, event);
    if ((widget == m_search && key == Qt::Key_Down) || (widget == m_tabEntry && key == Qt::Key_Tab))
        return focusRow(0) || QObject::eventFilter(watched, event);
    if (m_rows.indexOf(widget) >= 0 && onRowKey(widget, key))
        return true;
    return QObject::eventFilter(watched, event);
}

bool RowFocus::onRowKey(QWidget* widget, int key)
{
    const int index = m_rows.indexOf(widget);
    QWidget* row = m_rows.show(index);
    if (!row)
        return false;
    const QList<QWidget*> stops = stopsOf(row);
    // at is -1 when the focused widget is not a stop; Tab then moves on to the next row.
    const int at = static_cast<int>(stops.indexOf(widget));
    switch (key) {
    case Qt::Key_Tab:
        if (at >= 0 && at + 1 < stops.size()) {
            stops.at(at + 1)->setFocus(Qt::TabFocusReason);
            return true;
        }
        // From the last stop, Tab moves to the next row. Past the last row it returns false and Qt
        // moves focus on.
        return focusRow(index + 1);
    case Qt::Key_Backtab:
        if (at > 0) {
            stops.at(at - 1)->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        if (focusRow(index - 1, -1, true))
            return true;
        if (m_tabEntry) {
            enter(m_tabEntry, true);
            return true;
        }
        return false;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // In a grid with four rows per line, Down from row 5 asks for row 9. If row 9 has no stop,
        // the search goes on one row at a time: 10, 11, and so on.
        const int step = key == Qt::Key_Down ? m_rows.perLine() : -m_rows.perLine();
        if (focusRow(index + step, step > 0 ? 1 : -1))
            return true;
        // Up beyond the first line returns to the search box when one is set.
        if (step < 0 && m_search) {
            enter(m_search, false);
            return true;
        }
        // At the end the focus stays where it is.
        return true;
    }
    default:
        return false;
    }
}
