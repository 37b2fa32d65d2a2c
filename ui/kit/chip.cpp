/*
 * Draws a checkable, rounded label button and arranges many of them in a row where at most one is
 * checked. Chip paints its own fill, border, hover tint, focus ring, optional icon and text, and
 * its size follows from the font. ChipRow keeps the chips in a list and places them inside a
 * scroll area, in either a single scrolling line or a wrapping FlowLayout. Whenever the mode or
 * spacing changes, the inner holder is rebuilt. Selection goes through setCurrentIndex, which
 * re-syncs every chip's checked state and emits only when the index moves.
 */
#include "ui/kit/chip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/theme/icons.h"
#include "ui/kit/kit_style.h"

namespace
{
// Pixel geometry: a chip's size hint is ChipHeight tall and its text width plus ChipPadX on each
// side, plus IconSize and a 6-pixel gap when an icon is set.
constexpr int ChipRadius = 10;
constexpr int ChipPadX = 14;
constexpr int ChipHeight = 36;
constexpr int IconSize = 18;

// A layout that puts its items in rows, wrapping when the width runs out.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent, int spacing)
        : QLayout(parent)
        , m_gap(spacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // Deletes only the layout items; the widgets they wrap stay with their parent.
    ~FlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }
    void setGap(int gap)
    {
        m_gap = gap;
        invalidate();
    }
    // The layout owns the item from here, and the destructor frees it.
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // Returns nullptr when out of range, which ends the destructor's loop once the list is
        // empty.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement pass without moving anything, so the height matches what setGeometry
    // will produce.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // This is the largest minimum of any item, so the layout is never narrower than its widest
    // chip.
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem* item : m_items) {
            size = size.expandedTo(item->minimumSize());
        }
        return size;
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    // Places items left to right and returns the height used. For example, with a 200-wide rect,
    // 80x36 items and a gap of 8, the first item goes at x 0 and the second at 88. The third would
    // end at 256, so it wraps to x 0, y 44, and 80 is returned.
    int place(const QRect& rect, bool apply) const
    {
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            // lineHeight > 0 means a line already holds an item, so an item wider than the whole
            // rect is still placed on its own line instead of opening an empty one.
            if (x + hint.width() > rect.right() + 1 && lineHeight > 0) {
                x = rect.x();
                y += lineHeight + m_gap;
                lineHeight = 0;
            }
            if (apply) {
                item->setGeometry(QRect(QPoint(x, y), hint));
            }
            x += hint.width() + m_gap;
            lineHeight = qMax(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> m_items;
    int m_gap;
};

} // namespace

Chip::Chip(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    // A checkable button flips its own state before clicked is emitted; ChipRow::onChipClicked and
    // setCurrentIndex depend on that order.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Kit::font(14, 500));
    // The font is fetched again on each theme change, as the theme can alter it.
    Kit::onThemeChanged(this, [this] {
        setFont(Kit::font(14, 500));
        update();
    });
}

void Chip::setSelectedColor(const QColor& color)
{
    m_selectedColor = color;
    update();
}

QColor Chip::selectedColor() const
{
    return m_selectedColor.isValid() ? m_selectedColor : Kit::theme().scheme().primary;
}

QColor Chip::selectedLabelColor() const
{
    return Kit::theme().onFill(selectedColor());
}

void Chip::setIconName(const QString& name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const
{
    const QFontMetrics fm(font());
    // For a 60-pixel label the hint is 88x36, or 112x36 with an icon.
    int w = fm.horizontalAdvance(text()) + 2 * ChipPadX;
    if (!m_iconName.isEmpty()) {
        w += IconSize + 6;
    }
    return {w, ChipHeight};
}

QSize Chip::minimumSizeHint() const
{
    return sizeHint();
}

void Chip::paintEvent(QPaintEvent*)
{
    const auto& pal = Kit::theme().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1-pixel border on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor bg = pal.surface;
    QColor border = pal.border;
    QColor fg = pal.textSecondary;
    if (isChecked()) {
        bg = selectedColor();
        border = bg;
        fg = Kit::theme().onFill(bg);
    }
    if (!isEnabled()) {
        fg = pal.textMuted;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(bg);
    p.drawRoundedRect(r, ChipRadius, ChipRadius);
    // The tint is the selected colour at 8% alpha, shown only on unchecked, enabled chips.
    if (m_hovered && !isChecked() && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::withAlpha(selectedColor(), 0.08));
        p.drawRoundedRect(r, ChipRadius, ChipRadius);
    }
    // On a checked chip the ring sits further inside and is given the fill colour.
    if (hasFocus()) {
        if (isChecked())
            Kit::paintFocusRing(p, QRectF(rect()).adjusted(3, 3, -3, -3), ChipRadius - 2, bg);
        else
            Kit::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), ChipRadius);
    }

    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    const int contentWidth = textWidth + (m_iconName.isEmpty() ? 0 : IconSize + 6);
    // Content is centred when the chip is wider than its hint, and never starts closer than
    // ChipPadX to the left edge.
    int x = qMax(ChipPadX, (width() - contentWidth) / 2);
    if (!m_iconName.isEmpty()) {
        Icons::paint(p, QRectF(x, (height() - IconSize) / 2.0, IconSize, IconSize), m_iconName, IconStyle::Round, fg);
        x += IconSize + 6;
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void Chip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

ChipRow::ChipRow(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The chips are the stops; the strip scrolls to the focused one itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // A resizable widget takes the viewport's width, which is the width the FlowLayout wraps to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    // This builds the first holder, so m_inner exists before any addChip call.
    relayout();
}

void ChipRow::relayout()
{
    // Rebuilds the inner holder with the layout that the scroll mode needs.
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    if (m_scrollable) {
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 4);
        row->setSpacing(m_spacing);
        for (Chip* chip : std::as_const(m_chips)) {
            row->addWidget(chip);
        }
        // The stretch keeps the chips packed to the left, and addChip inserts before it.
        row->addStretch(1);
    } else {
        auto* flow = new FlowLayout(inner, m_spacing);
        for (Chip* chip : std::as_const(m_chips)) {
            flow->addWidget(chip);
        }
    }
    // The chips are moved into the new holder before the old one is deleted; otherwise they would
    // be destroyed with it.
    for (Chip* chip : std::as_const(m_chips)) {
        chip->setParent(inner);
        chip->show();
    }
    // takeWidget releases the old holder from the scroll area, so it is deleted here only after
    // the new one is installed.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(inner);
    m_inner = inner;
    delete old;
    if (m_scrollable) {
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The height fits one chip line and the bottom margin, plus the scrollbar, so the bar does
        // not cover the chips.
        m_scroll->setFixedHeight(ChipHeight + 6 + m_scroll->horizontalScrollBar()->sizeHint().height());
        m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // These two calls undo the fixed height set in scrolling mode, so the wrapped rows can
        // grow.
        m_scroll->setMinimumHeight(0);
        m_scroll->setMaximumHeight(QWIDGETSIZE_MAX);
        m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void ChipRow::setItems(const QStringList& labels, int current)
{
    // If a selection existed, clear emits -1, and a valid current then emits again. An
    // out-of-range current stays -1 and does not emit a second time.
    clear();
    for (const QString& label : labels) {
        addChip(label);
    }
    setCurrentIndex(current);
}

Chip* ChipRow::addChip(const QString& label)
{
    // Parenting to m_inner keeps the chip inside the scroll area even before the layout takes it.
    auto* chip = new Chip(label, m_inner);
    chip->setSelectedColor(m_selectedColor);
    connect(chip, &QAbstractButton::clicked, this, [this, chip] { onChipClicked(chip); });
    m_chips.append(chip);
    if (m_scrollable) {
        auto* row = static_cast<QHBoxLayout*>(m_inner->layout());
        // count() - 1 is the position of the trailing stretch.
        row->insertWidget(row->count() - 1, chip);
    } else {
        m_inner->layout()->addWidget(chip);
    }
    chip->show();
    return chip;
}

void ChipRow::clear()
{
    const bool hadSelection = m_current >= 0;
    // The chips are deleted first, so relayout builds an empty holder.
    qDeleteAll(m_chips);
    m_chips.clear();
    m_current = -1;
    relayout();
    if (hadSelection) {
        Q_EMIT currentIndexChanged(-1);
    }
}

int ChipRow::count() const
{
    return int(m_chips.size());
}

Chip* ChipRow::chip(int index) const
{
    // QList::value gives nullptr for an index out of range.
    return m_chips.value(index);
}

QStringList ChipRow::labels() const
{
    QStringList list;
    for (const Chip* chip : m_chips) {
        list << chip->text();
    }
    return list;
}

int ChipRow::currentIndex() const
{
    return m_current;
}

void ChipRow::setCurrentIndex(int index)
{
    // Any index out of range means no selection.
    if (index < 0 || index >= m_chips.size()) {
        index = -1;
    }
    // The checked states are re-synced before the early return, which undoes the toggle a click
    // makes on the chip that is already current.
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setChecked(i == index);
    }
    if (index == m_current) {
        return;
    }
    m_current = index;
    if (index >= 0) {
        // The 8-pixel horizontal margin keeps the chip clear of the strip's edge.
        m_scroll->ensureWidgetVisible(m_chips[index], 8, 0);
    }
    Q_EMIT currentIndexChanged(index);
}

QString ChipRow::currentText() const
{
    return m_current >= 0 ? m_chips[m_current]->text() : QString();
}

void ChipRow::setScrollable(bool scrollable)
{
    if (m_scrollable != scrollable) {
        m_scrollable = scrollable;
        relayout();
    }
}

void ChipRow::setAllowNone(bool allow)
{
    // Only stored; it is read on the next click of the current chip.
    m_allowNone = allow;
}

void ChipRow::setSelectedColor(const QColor& color)
{
    m_selectedColor = color;
    // An invalid colour passes through, so each chip falls back to the theme.
    for (Chip* chip : std::as_const(m_chips)) {
        chip->setSelectedColor(color);
    }
}

void ChipRow::setSpacing(int spacing)
{
    // Rebuilds even when the value is unchanged.
    m_spacing = spacing;
    relayout();
}

void ChipRow::onChipClicked(Chip* chip)
{
    // By now the click has already unchecked the current chip. Clearing either keeps it that way
    // and emits -1, or the chip is checked again with no signal.
    const int index = int(m_chips.indexOf(chip));
    if (index == m_current) {
        if (m_allowNone) {
            setCurrentIndex(-1);
        } else {
            chip->setChecked(true); // a click on the selected chip keeps it selected
        }
        return;
    }
    setCurrentIndex(index);
}

void Chip::keyPressEvent(QKeyEvent* event)
{
    // Keys that Kit::pressOnEnter does not handle go to the button's usual handling.
    if (!Kit::pressOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}
