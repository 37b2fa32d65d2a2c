/*
 * Keeps only the items near the visible band as child widgets of the viewport and places them
 * itself from the scroll bar's value, so no pixel scrolling moves them. Subclasses say where an
 * item lies, how tall the content is and which items meet a band. relayout() fixes the range,
 * moves the built widgets, then builds or drops widgets in updateVisible(). m_items, from index to
 * built widget, is the one record of what exists.
 */
#include "ui/kit/virtual_scroll.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

VirtualScroll::VirtualScroll(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Wheel and arrow keys scroll 40 px per step.
    verticalScrollBar()->setSingleStep(40);
}

void VirtualScroll::setFactory(Factory factory)
{
    m_factory = std::move(factory);
    reload();
}

void VirtualScroll::setCount(int count)
{
    m_count = qMax(0, count);
    reload();
}

int VirtualScroll::count() const
{
    return m_count;
}

void VirtualScroll::reload()
{
    clearItems();
    relayout();
}

void VirtualScroll::setContentMargins(int left, int top, int right, int bottom)
{
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    relayout();
}

QWidget* VirtualScroll::itemWidget(int index) const
{
    return m_items.value(index, nullptr);
}

QList<int> VirtualScroll::builtIndexes() const
{
    QList<int> indexes = m_items.keys();
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

int VirtualScroll::indexOf(const QWidget* widget) const
{
    // Walks up to the ancestor that sits directly on the viewport, the level where item widgets
    // live, then looks it up among the built items.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == viewport()) {
            for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
                if (it.value() == w)
                    return it.key();
            }
            return -1;
        }
    }
    return -1;
}

QRect VirtualScroll::itemRect(int index) const
{
    return rectFor(index, innerWidth()).translated(m_margins[0], m_margins[1]);
}

void VirtualScroll::ensureIndexVisible(int index)
{
    if (index < 0 || index >= m_count) {
        return;
    }
    const QRect r = itemRect(index);
    QScrollBar* bar = verticalScrollBar();
    if (r.top() < bar->value()) {
        bar->setValue(r.top());
    } else if (r.bottom() + 1 > bar->value() + viewport()->height()) {
        bar->setValue(r.bottom() + 1 - viewport()->height());
    }
    updateVisible();
}

int VirtualScroll::innerWidth() const
{
    return qMax(1, viewport()->width() - m_margins[0] - m_margins[2]);
}

int VirtualScroll::totalHeight() const
{
    const int height = m_count > 0 ? contentHeight(innerWidth()) : 0;
    return height + m_margins[1] + m_margins[3];
}

void VirtualScroll::updateRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Example: content 1000 px tall in a 300 px viewport scrolls over 0..700; content shorter than
    // the viewport gives a range of 0..0.
    bar->setRange(0, qMax(0, totalHeight() - viewport()->height()));
}

void VirtualScroll::relayout()
{
    const int width = innerWidth();
    // prepare() runs first so that the range and rectangles computed next use what it worked out
    // for this width.
    prepare(width);
    m_lastWidth = width;
    updateRange();
    placeBuilt();
    updateVisible();
}

void VirtualScroll::placeBuilt()
{
    const int offset = verticalScrollBar()->value();
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        it.value()->setGeometry(itemRect(it.key()).translated(0, -offset));
    }
}

void VirtualScroll::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // rectFor() and contentHeight() take only the width, so a change of height alone needs just a
    // new range and visible set.
    if (innerWidth() != m_lastWidth) {
        relayout();
    } else {
        updateRange();
        updateVisible();
    }
}

void VirtualScroll::scrollContentsBy(int dx, int dy)
{
    // The deltas are ignored: every built widget is placed again from the bar's value.
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    placeBuilt();
    updateVisible();
}

void VirtualScroll::clearItems()
{
    for (QWidget* w : std::as_const(m_items)) {
        w->hide();
        // deleteLater defers destruction to the event loop; hiding first takes the widget off
        // screen at once.
        w->deleteLater();
    }
    m_items.clear();
}

void VirtualScroll::updateVisible()
{
    // Stops a second pass from starting while this one builds widgets and walks m_items.
    if (m_updating) {
        return;
    }
    m_updating = true;
    if (m_count == 0 || !m_factory) {
        clearItems();
        m_updating = false;
        return;
    }
    // Half a screen above and below is built ahead so that scrolling shows no gaps.
    const int view = viewport()->height();
    // Example: a 600 px viewport at value 1000 with a 20 px top margin asks for the band
    // 680..1880.
    const int top = verticalScrollBar()->value() - m_margins[1] - view / 2;
    const int bottom = verticalScrollBar()->value() - m_margins[1] + view + view / 2;
    auto [first, last] = rangeFor(qMax(0, top), qMax(0, bottom), innerWidth());
    first = qBound(0, first, m_count - 1);
    // last may fall to -1, so an empty range builds nothing.
    last = qBound(-1, last, m_count - 1);

    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            it.value()->deleteLater();
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (m_items.contains(i)) {
            continue;
        }
        QWidget* w = m_factory(i);
        if (!w) {
            // A null widget is not recorded, so the next update asks the factory again.
            continue;
        }
        w->setParent(viewport());
        w->setGeometry(itemRect(i).translated(0, -verticalScrollBar()->value()));
        w->show();
        m_items.insert(i, w);
        Q_EMIT itemBuilt(i, w);
    }
    m_updating = false;
}
