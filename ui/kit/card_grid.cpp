/*
 * Lays out equal cards for VirtualScroll. Each override derives the column count and cell size
 * from the width passed in, so rectFor, contentHeight and rangeFor agree for any width. The
 * setters clamp their input and call relayout.
 */
#include "ui/kit/card_grid.h"

#include <cmath>

CardGrid::CardGrid(QWidget* parent)
    : VirtualScroll(parent)
{ }

void CardGrid::setMaxCardWidth(int width)
{
    m_maxCardWidth = qMax(1, width);
    relayout();
}

void CardGrid::setAspectRatio(double ratio)
{
    m_aspectRatio = ratio > 0.0 ? ratio : 1.0;
    relayout();
}

void CardGrid::setSpacing(int spacing)
{
    m_spacing = qMax(0, spacing);
    relayout();
}

int CardGrid::maxCardWidth() const
{
    return m_maxCardWidth;
}

double CardGrid::aspectRatio() const
{
    return m_aspectRatio;
}

int CardGrid::spacing() const
{
    return m_spacing;
}

int CardGrid::columnCount() const
{
    return columnsFor(innerWidth());
}

QSize CardGrid::cardSize() const
{
    const QSizeF cell = cellFor(innerWidth());
    return {int(std::floor(cell.width())), int(std::floor(cell.height()))};
}

int CardGrid::columnsFor(int width) const
{
    // The fewest columns that keep every card within the maximum width.
    const int columns = int(std::ceil(double(width + m_spacing) / double(m_maxCardWidth + m_spacing)));
    return qMax(1, columns);
}

QSizeF CardGrid::cellFor(int width) const
{
    const int columns = columnsFor(width);
    // Clamping to 1 keeps the cell width positive when the width is very small or negative.
    const double cellWidth = qMax(1.0, double(width - m_spacing * (columns - 1)) / columns);
    return {cellWidth, cellWidth / m_aspectRatio};
}

QRect CardGrid::rectFor(int index, int width) const
{
    const int columns = columnsFor(width);
    const QSizeF cell = cellFor(width);
    const int row = index / columns;
    const int column = index % columns;
    const double x = column * (cell.width() + m_spacing);
    const double y = row * (cell.height() + m_spacing);
    return {int(std::floor(x)), int(std::floor(y)), int(std::floor(cell.width())), int(std::floor(cell.height()))};
}

int CardGrid::contentHeight(int width) const
{
    const int columns = columnsFor(width);
    // Rounds up, so 10 cards over 4 columns make 3 rows; no cards means no rows and a height of 0.
    const int rows = (count() + columns - 1) / columns;
    if (rows == 0) {
        return 0;
    }
    const QSizeF cell = cellFor(width);
    return int(std::ceil(rows * cell.height() + (rows - 1) * m_spacing));
}

std::pair<int, int> CardGrid::rangeFor(int top, int bottom, int width) const
{
    const int columns = columnsFor(width);
    const double rowStep = cellFor(width).height() + m_spacing;
    // Example: with a 178.5 row step, top 300 and bottom 700 give rows 1 to 3, so indices 4 to 15
    // at 4 columns. The range covers whole rows, so its end can pass the last card.
    const int firstRow = qMax(0, int(std::floor(top / rowStep)));
    const int lastRow = qMax(firstRow, int(std::floor(bottom / rowStep)));
    return {firstRow * columns, (lastRow + 1) * columns - 1};
}
