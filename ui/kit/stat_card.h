#pragma once
// A figure card: an icon on a tinted tile, a label, a big value, and an
// optional note under it (dashboard, reports, customer history).
#include <QColor>
#include <QString>

#include "ui/kit/card.h"

class TextLabel;
class IconView;

class StatCard : public Card
{
    Q_OBJECT
public:
    StatCard(const QString& iconName, const QString& label, const QString& value, const QColor& color,
             QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;
    void setLabel(const QString& label);
    void setNote(const QString& note);
    void setColor(const QColor& color);

private:
    void applyTheme();

    IconView* m_icon = nullptr;
    TextLabel* m_label = nullptr;
    TextLabel* m_value = nullptr;
    TextLabel* m_note = nullptr;
    QColor m_color;
};
