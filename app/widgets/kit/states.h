#pragma once
// What a list shows while it loads (a centred progress indicator) and when it
// has nothing to show (a large icon, a title, a subtitle and an optional action).
#include <QString>
#include <QWidget>

class TextLabel;
class KitButton;
class IconView;
class Spinner;

class LoadingState : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingState(QWidget* parent = nullptr);
    Spinner* spinner() const;

private:
    Spinner* m_spinner = nullptr;
};

class EmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(const QString& iconName, const QString& title, const QString& subtitle = QString(),
                        QWidget* parent = nullptr);

    void setIconName(const QString& name);
    void setTitle(const QString& title);
    QString title() const;
    void setSubtitle(const QString& subtitle);
    // Adds (or replaces) the action button under the texts; returns it.
    KitButton* setAction(const QString& text, const QString& iconName = QString());
    KitButton* action() const;

private:
    void applyTheme();

    IconView* m_icon = nullptr;
    TextLabel* m_title = nullptr;
    TextLabel* m_subtitle = nullptr;
    KitButton* m_action = nullptr;
};
