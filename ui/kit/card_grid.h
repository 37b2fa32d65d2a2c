#pragma once
// A scrolling grid of same-sized cards: as many columns as needed so that no
// card is wider than the maximum width, every card as wide as the others and
// as high as its width divided by the aspect ratio. Only the visible cards are
// built, so a grid of tens of thousands of products opens at once.
#include "ui/kit/virtual_scroll.h"

#include <QSize>

class CardGrid : public VirtualScroll
{
    Q_OBJECT
public:
    explicit CardGrid(QWidget* parent = nullptr);

    void setMaxCardWidth(int width); // default 200
    void setAspectRatio(double ratio); // width / height, default 1
    void setSpacing(int spacing); // between cards both ways, default 14

    int maxCardWidth() const;
    double aspectRatio() const;
    int spacing() const;
    // Columns and card size for the current width.
    int columnCount() const;
    int itemsPerLine() const override { return columnCount(); }
    QSize cardSize() const;

protected:
    QRect rectFor(int index, int width) const override;
    int contentHeight(int width) const override;
    std::pair<int, int> rangeFor(int top, int bottom, int width) const override;

private:
    int columnsFor(int width) const;
    QSizeF cellFor(int width) const;

    int m_maxCardWidth = 200;
    double m_aspectRatio = 1.0;
    int m_spacing = 14;
};
