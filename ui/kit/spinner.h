#pragma once
// A circular indeterminate progress indicator, in the fixed accent unless
// given a colour. It spins only while visible.
#include <QColor>
#include <QWidget>

class QTimer;

class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int diameter = 36, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setDiameter(int diameter);
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QTimer* m_timer = nullptr;
    int m_diameter = 36;
    int m_angle = 0;
};
