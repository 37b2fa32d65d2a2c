#pragma once
// The first view of the run, shown while start-up completes: the product's
// badge and name breathing on a dark gradient above an indeterminate bar.
#include <QWidget>

class QVariantAnimation;

class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

    // The driver's position, 0 … 1, running there and back every 1100 ms.
    qreal controllerValue() const;
    // Derived values: the column's scale (0.92 … 1.08) and opacity (0.55 … 1).
    qreal scale() const;
    qreal fade() const;

    // Both curves of the breathing column, for a driver position t in 0 … 1.
    static qreal scaleAt(qreal t);
    static qreal fadeAt(qreal t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintColumn(QPainter& painter);
    void paintProgress(QPainter& painter, const QRectF& rect);

    QVariantAnimation* m_controller = nullptr; // 0 … 2 over 2200 ms, folded to 0 … 1 … 0
    QVariantAnimation* m_progress = nullptr; // the indeterminate bar's own 1800 ms cycle
};
