#pragma once
// One Material icon as a widget, redrawn on theme changes. Without a colour
// it uses the theme's muted colour. Give it an accessible name when the icon
// alone carries meaning.
#include <QColor>
#include <QString>
#include <QWidget>

#include "core/theme/icons.h"

class IconView : public QWidget
{
    Q_OBJECT
public:
    explicit IconView(const QString& name = QString(), int size = 24, const QColor& color = QColor(),
                      QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const;
    void setIconStyle(IconStyle style);
    void setColor(const QColor& color);
    void setIconSize(int size);
    // A rounded tile behind the icon in the icon colour at `alpha` (0 = none)
    // with the given corner radius; the tile fills the widget.
    void setTile(int tileSize, qreal alpha, int radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    IconStyle m_style = IconStyle::Round;
    int m_size = 24;
    int m_tileSize = 0;
    qreal m_tileAlpha = 0.0;
    int m_tileRadius = 12;
};
