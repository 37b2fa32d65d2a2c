#pragma once
// A circle (or rounded square) with the first character of a name, or an icon,
// on a tint of a colour.
#include <QColor>
#include <QLabel>
#include <QString>

class Avatar : public QLabel
{
    Q_OBJECT
public:
    explicit Avatar(const QString& name = QString(), int size = 44, QWidget* parent = nullptr);

    // Shows the first user-perceived character of `name`, or "?" when it is empty.
    void setName(const QString& name);
    // Shows an icon instead of a letter; empty returns to the letter.
    void setIconName(const QString& name);
    // Colour of the letter; the background is the same at 15 %. Invalid = scheme primary.
    void setColor(const QColor& color);
    void setSquare(bool square);
    void setAvatarSize(int size);

    // The first user-perceived character (a letter with its marks), or "?".
    static QString initialOf(const QString& name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QColor m_color;
    int m_size = 44;
    bool m_square = false;
};
