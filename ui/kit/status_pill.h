#pragma once
// A small rounded badge: an optional leading icon and a short text in a
// colour, on the same colour at about 12 % opacity (stock levels, payment
// method, "returned" marks, counts).
#include <QColor>
#include <QLabel>
#include <QString>

class StatusPill : public QLabel
{
    Q_OBJECT
public:
    explicit StatusPill(const QString& text = QString(), const QColor& color = QColor(), QWidget* parent = nullptr);

    // Text colour; the background is the same colour at 12 % unless set apart.
    void setColor(const QColor& color);
    QColor color() const;
    void setBackgroundColor(const QColor& color);
    // Leading Material icon by name; empty for none.
    void setIconName(const QString& name);
    QString iconName() const;
    // Bold text (default false) and a smaller size for dense rows.
    void setBold(bool bold);
    void setDense(bool dense);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    QColor m_color;
    QColor m_background;
    QString m_iconName;
    bool m_bold = false;
    bool m_dense = false;
};
