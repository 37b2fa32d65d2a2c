#pragma once
// A round button holding one Material icon (edit, delete, clear, plus, minus,
// back). Its tooltip also names it for assistive technology.
#include <QColor>
#include <QString>
#include <QToolButton>

class IconButton : public QToolButton
{
    Q_OBJECT
public:
    explicit IconButton(const QString& iconName, const QString& tooltip = QString(), QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const;
    // Icon colour; invalid means the theme's muted colour.
    void setColor(const QColor& color);
    // Diameter of the button (default 36) and of the glyph (default 20).
    void setSizes(int diameter, int iconSize);
    // A tinted round background in the icon colour at 12 % (default off).
    void setTinted(bool tinted);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Enter presses a focused button as Space does, rather than reaching the
    // row or page around it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_iconName;
    QColor m_color;
    int m_diameter = 36;
    int m_iconSize = 20;
    bool m_tinted = false;
    bool m_hovered = false;
};

// A box to tick, drawn with the kit's icons: an empty box, or a ticked one in
// the accent colour. Space and Enter toggle it.
class CheckButton : public IconButton
{
    Q_OBJECT
public:
    explicit CheckButton(const QString& tooltip = QString(), QWidget* parent = nullptr);

private:
    void refreshLook();
};
