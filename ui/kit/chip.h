#pragma once
// Choice chips: a checkable rounded label (surface, border, radius 10) and a
// row of them with one selected at a time (categories, quick discounts,
// payment methods, filter tabs).
#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QStringList>

class QHBoxLayout;

class Chip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Chip(const QString& text = QString(), QWidget* parent = nullptr);

    // Colour of the selected chip; invalid means the theme's scheme primary.
    void setSelectedColor(const QColor& color);
    QColor selectedColor() const;
    // The label colour when selected: the colour that reads on the selected fill.
    QColor selectedLabelColor() const;
    // Leading Material icon by name; empty for none.
    void setIconName(const QString& name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Return and Enter press it as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_selectedColor;
    QString m_iconName;
    bool m_hovered = false;
};

class ChipRow : public QWidget
{
    Q_OBJECT
public:
    explicit ChipRow(QWidget* parent = nullptr);

    // Replaces the chips; the selection moves to `current` (-1 for none).
    void setItems(const QStringList& labels, int current = 0);
    Chip* addChip(const QString& label);
    void clear();
    int count() const;
    Chip* chip(int index) const;
    QStringList labels() const;

    // -1 when nothing is selected. Setting it does not emit when unchanged.
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString currentText() const;

    // A row that does not fit scrolls horizontally (default true); otherwise
    // the chips wrap onto further lines.
    void setScrollable(bool scrollable);
    // Lets the user click the selected chip again to clear the selection.
    void setAllowNone(bool allow);
    void setSelectedColor(const QColor& color);
    void setSpacing(int spacing);

Q_SIGNALS:
    // Emitted when the user (or setCurrentIndex) changes the selection.
    void currentIndexChanged(int index);

private:
    void relayout();
    void onChipClicked(Chip* chip);

    QList<Chip*> m_chips;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_inner = nullptr;
    QColor m_selectedColor;
    int m_current = -1;
    int m_spacing = 8;
    bool m_scrollable = true;
    bool m_allowNone = false;
};
