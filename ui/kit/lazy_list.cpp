/*
 * Supplies row geometry to VirtualScroll, with rows either of one height or of heights from a
 * function. With a fixed or measured height, a row's top is index × (height + spacing). With a
 * height function, prepare() builds m_offsets, the row tops plus one entry past the end, and the
 * lookups binary-search it. Setting m_preparedCount to -1 makes the next prepare() rebuild.
 */
#include "ui/kit/lazy_list.h"

#include <algorithm>

LazyList::LazyList(QWidget* parent)
    : VirtualScroll(parent)
{ }

void LazyList::setRowHeight(int height)
{
    // The height is at least 1, so the division in rangeFor never sees a zero step.
    m_rowHeight = qMax(1, height);
    relayout();
}

void LazyList::setRowHeightFunction(std::function<int(int)> height)
{
    m_heightFunction = std::move(height);
    m_preparedCount = -1;
    relayout();
}

void LazyList::setSpacing(int spacing)
{
    m_spacing = qMax(0, spacing);
    m_preparedCount = -1;
    relayout();
}

int LazyList::rowHeight(int index) const
{
    // Until prepare() has built the offsets, a function-driven list falls back to the uniform
    // height.
    if (m_heightFunction && index + 1 < m_offsets.size()) {
        return m_offsets[index + 1] - m_offsets[index] - m_spacing;
    }
    return uniformHeight();
}

int LazyList::uniformHeight() const
{
    if (m_rowHeight > 0) {
        return m_rowHeight;
    }
    return qMax(1, m_measuredHeight);
}

void LazyList::prepare(int width)
{
    if (m_heightFunction) {
        if (m_preparedCount != count()) {
            m_offsets.resize(count() + 1);
            int y = 0;
            for (int i = 0; i < count(); ++i) {
                m_offsets[i] = y;
                // Example: heights 30 and 50 with spacing 4 give offsets 0, 34, 88; row 1's height
                // is 88 − 34 − 4 = 50.
                y += qMax(1, m_heightFunction(i)) + m_spacing;
            }
            m_offsets[count()] = y;
            m_preparedCount = count();
        }
        return;
    }
    m_offsets.clear();
    // Nothing is measured for a fixed height, an empty list or a list without a factory.
    if (m_rowHeight > 0 || count() == 0 || !factory()) {
        return;
    }
    if (m_preparedCount == count() && m_preparedWidth == width && m_measuredHeight > 0) {
        return;
    }
    // Rows share the height of the first one, measured at this width.
    QWidget* sample = factory()(0);
    if (sample) {
        sample->setAttribute(Qt::WA_DontShowOnScreen);
        m_measuredHeight = sample->hasHeightForWidth() ? sample->heightForWidth(width) : sample->sizeHint().height();
        delete sample;
    }
    m_preparedCount = count();
    m_preparedWidth = width;
}

QRect LazyList::rectFor(int index, int width) const
{
    if (m_heightFunction && index + 1 < m_offsets.size()) {
        return {0, m_offsets[index], width, m_offsets[index + 1] - m_offsets[index] - m_spacing};
    }
    const int h = uniformHeight();
    return {0, index * (h + m_spacing), width, h};
}

int LazyList::contentHeight(int width) const
{
    Q_UNUSED(width);
    if (count() == 0) {
        return 0;
    }
    if (m_heightFunction && m_offsets.size() == count() + 1) {
        // The trailing spacing is taken off: in the example above, 88 − 4 = 84.
        return m_offsets[count()] - m_spacing;
    }
    return count() * (uniformHeight() + m_spacing) - m_spacing;
}

std::pair<int, int> LazyList::rangeFor(int top, int bottom, int width) const
{
    Q_UNUSED(width);
    if (m_heightFunction && m_offsets.size() == count() + 1) {
        // upper_bound over every offset but the last, minus one, gives the row containing y; top
        // 40 finds 88, so first is row 1.
        const auto firstIt = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, top);
        const auto lastIt = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, bottom);
        const int first = qMax(0, int(firstIt - m_offsets.begin()) - 1);
        const int last = qMax(first, int(lastIt - m_offsets.begin()) - 1);
        return {first, last};
    }
    const int step = uniformHeight() + m_spacing;
    // Example: height 50 with spacing 4 gives a step of 54; top 100 falls in row 1.
    return {top / step, bottom / step};
}
