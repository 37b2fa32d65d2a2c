#pragma once
// A rounded surface that groups content: surface colour, radius 16 and a
// 1-unit border in the border colour. A clickable card reacts to the mouse
// and to Space/Enter and reads as a button to assistive technology.
#include <QColor>
#include <QFrame>

class QVBoxLayout;

class Card : public QFrame
{
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    // Inner space between the border and the content (default 16).
    void setPadding(int padding);
    int padding() const;
    // Content goes here; a card starts with a vertical layout of its own.
    QVBoxLayout* contentLayout() const;

    void setClickable(bool clickable);
    bool isClickable() const;

    // Overrides of the themed colours; an invalid colour restores the theme's.
    void setBackgroundColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setRadius(int radius);
    int radius() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QVBoxLayout* m_layout = nullptr;
    QColor m_background;
    QColor m_border;
    int m_radius = 16;
    bool m_clickable = false;
    bool m_hovered = false;
    bool m_pressed = false;
};
