#pragma once
// What a list shows while it loads (a centred progress indicator) and when it
// has nothing to show (a large icon, a title, a subtitle and an optional action).
#include <QString>
#include <QWidget>

class QStackedWidget;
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

// Which of a list's views shows: the problem after a failed load, the loading
// state while the first load runs, the empty state when nothing is shown,
// else the list.
enum class LoadView
{
    Problem,
    Loading,
    Empty,
    List,
};

struct LoadViews
{
    QWidget* problem;
    QWidget* loading;
    QWidget* empty;
    QWidget* list;
};

// Puts the view that fits on top of `stack` and says which one it is.
LoadView showLoadView(QStackedWidget* stack, const LoadViews& views, bool failed, bool loading, bool empty);
