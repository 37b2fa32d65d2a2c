#pragma once
// What a list shows while it loads (a centred progress indicator) and when it
// has nothing to show (a large icon, a title, a subtitle and, before anything
// was added, the first step with a button that takes it).
#include <QString>
#include <QWidget>

#include <functional>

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

// What a screen of a new shop says to do first ("أضف منتجك الأول"), and
// what its button does.
struct FirstStep
{
    QString icon;
    QString title;
    QString subtitle;
    QString action;
    QString actionIcon;
    std::function<void()> run;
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
    QString subtitle() const;
    // The first step this state shows in place of its own texts while
    // showFirstStep(true); its button (named "firstStepButton") runs it.
    void setFirstStep(FirstStep step);
    // The first step with its button, or the state's own icon and texts.
    void showFirstStep(bool shown);
    bool isFirstStepShown() const;
    // Null until a first step is set.
    KitButton* action() const;

private:
    void applyTheme();
    void showTexts();

    IconView* m_icon = nullptr;
    TextLabel* m_title = nullptr;
    TextLabel* m_subtitle = nullptr;
    KitButton* m_action = nullptr;
    QString m_ownIcon;
    QString m_ownTitle;
    QString m_ownSubtitle;
    FirstStep m_step;
    bool m_stepShown = false;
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
