#pragma once
// An on/off switch with a painted track and thumb. Its text is not drawn (the
// row beside it carries the visible label) but names it for assistive
// technology, which reads it as a check box.
#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(const QString& accessibleLabel = QString(), QWidget* parent = nullptr);

    // Track colour when on; invalid means the theme's scheme primary.
    void setTrackColor(const QColor& color);
    QColor trackColor() const;
    // The thumb colour when on: the colour that reads on the track.
    QColor thumbColor() const;

    QSize sizeHint() const override;

protected:
    // Return and Enter press it as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void animateTo(bool on);

    QColor m_trackColor;
    QVariantAnimation* m_animation = nullptr;
    qreal m_position = 0.0; // 0 = off, 1 = on
};
