#pragma once
// The kit's push buttons: filled (scheme primary, on-primary text), outlined
// (border colour, primary text), text (scheme primary text) and danger (red,
// for confirming destructive actions). Radius 12, padding 20 x 14, text 15 at
// weight 600. A busy button is disabled and shows a small spinning indicator
// in place of its icon.
#include <QColor>
#include <QPushButton>
#include <QString>

class QTimer;

class KitButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Variant
    {
        Filled,
        Outlined,
        Text,
        Danger,
    };

    explicit KitButton(const QString& text = QString(), Variant variant = Variant::Filled, QWidget* parent = nullptr);
    KitButton(const QString& text, const QString& iconName, Variant variant = Variant::Filled,
              QWidget* parent = nullptr);

    void setVariant(Variant variant);
    Variant variant() const;
    // Leading Material icon by name; empty for none.
    void setIconName(const QString& name);
    QString iconName() const;
    // Overrides the filled background (or the outlined/text colour); invalid
    // restores the theme's.
    void setColor(const QColor& color);
    QColor color() const;
    // The colour of the text and icon under the look in force (on a fill:
    // the colour that reads on it).
    QColor contentColor() const;
    // Smaller padding for dense rows (12 x 8, text 13).
    void setDense(bool dense);

    // While busy the button is disabled and a spinner replaces its icon.
    void setBusy(bool busy);
    bool isBusy() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Return and Enter press a focused button as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor baseColor() const;

    Variant m_variant = Variant::Filled;
    QString m_iconName;
    QColor m_color;
    QTimer* m_spinTimer = nullptr;
    int m_spinAngle = 0;
    bool m_busy = false;
    bool m_enabledBeforeBusy = true;
    bool m_focusBeforeBusy = false;
    bool m_dense = false;
    bool m_hovered = false;
};
