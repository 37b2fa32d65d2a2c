#pragma once
// Base of the kit's long lists and grids: a scroll area whose content is only
// as many widgets as are visible. Items are numbered 0..count-1; a factory
// builds the widget of an item when it scrolls into view, and widgets that
// leave the view (with some margin) are deleted. Items sit directly on the
// viewport, so the content may be taller than any one widget can be.
#include <QHash>
#include <QList>
#include <QRect>
#include <QScrollArea>

#include <functional>
#include <utility>

class VirtualScroll : public QScrollArea
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(int index)>;

    explicit VirtualScroll(QWidget* parent = nullptr);

    // Sets the builder of item widgets; the grid takes ownership of what it returns.
    void setFactory(Factory factory);
    // Number of items; rebuilds every visible item.
    void setCount(int count);
    int count() const;
    // Rebuilds every visible item (after the data behind them changed).
    void reload();

    // Inner margins around all items (default 0).
    void setContentMargins(int left, int top, int right, int bottom);

    // The built widget of an item, or nullptr when it is not built.
    QWidget* itemWidget(int index) const;
    // Indexes of the built items, ascending.
    QList<int> builtIndexes() const;
    // The rectangle of an item in content coordinates (0 = top of the content).
    QRect itemRect(int index) const;
    // Height of the whole content, margins included.
    int totalHeight() const;
    // Scrolls so that the item is visible.
    void ensureIndexVisible(int index);
    // The index of the built item that is `widget` or holds it; -1 for none.
    int indexOf(const QWidget* widget) const;
    // How many items stand side by side: the step of Up and Down.
    virtual int itemsPerLine() const { return 1; }

Q_SIGNALS:
    void itemBuilt(int index, QWidget* widget);

protected:
    // Subclasses place items: the rectangle of an item for a content width,
    // the total content height, and the items that meet [top, bottom).
    virtual QRect rectFor(int index, int width) const = 0;
    virtual int contentHeight(int width) const = 0;
    virtual std::pair<int, int> rangeFor(int top, int bottom, int width) const = 0;
    // Called before placement when the width or the count changed.
    virtual void prepare(int width) { Q_UNUSED(width); }
    const Factory& factory() const { return m_factory; }
    int innerWidth() const;
    // Re-places items after a change of geometry rules.
    void relayout();

    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void clearItems();
    void updateVisible();
    void placeBuilt();
    void updateRange();

    Factory m_factory;
    QHash<int, QWidget*> m_items;
    int m_count = 0;
    int m_margins[4] = {0, 0, 0, 0};
    int m_lastWidth = -1;
    bool m_updating = false;
};
