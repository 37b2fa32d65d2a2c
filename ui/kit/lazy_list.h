#pragma once
// A long vertical list (sales, products, customers) that builds only the rows
// in view. Rows share one height unless a height function is given.
#include "ui/kit/virtual_scroll.h"

#include <QVector>

class LazyList : public VirtualScroll
{
    Q_OBJECT
public:
    explicit LazyList(QWidget* parent = nullptr);

    // Height of every row (default: the size hint of the first row built).
    void setRowHeight(int height);
    // Per-row heights; overrides setRowHeight. Called for every row on setCount.
    void setRowHeightFunction(std::function<int(int index)> height);
    void setSpacing(int spacing); // between rows, default 10
    int rowHeight(int index) const;

protected:
    QRect rectFor(int index, int width) const override;
    int contentHeight(int width) const override;
    std::pair<int, int> rangeFor(int top, int bottom, int width) const override;
    void prepare(int width) override;

private:
    int uniformHeight() const;

    std::function<int(int)> m_heightFunction;
    QVector<int> m_offsets; // top of each row, count + 1 entries, when heights vary
    int m_rowHeight = 0;
    int m_spacing = 10;
    int m_measuredHeight = 0;
    int m_preparedCount = -1;
    int m_preparedWidth = -1;
};
