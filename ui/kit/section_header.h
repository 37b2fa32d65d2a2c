#pragma once
// A screen's header: a title in the headline style, a subtitle under it, and
// trailing widgets (buttons, pills, search boxes) at the far end.
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class TextLabel;

class SectionHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString& title, const QString& subtitle = QString(), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QLabel* titleLabel() const;
    QLabel* subtitleLabel() const;
    // Widgets right after the title block (e.g. count pills).
    void addLeading(QWidget* widget);
    // Widgets at the far end, in the order added.
    void addAction(QWidget* widget);

private:
    TextLabel* m_title = nullptr;
    TextLabel* m_subtitle = nullptr;
    QHBoxLayout* m_leading = nullptr;
    QHBoxLayout* m_actions = nullptr;
};
