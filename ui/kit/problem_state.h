#pragma once
// ProblemState: what a screen shows in place of its content when the shop's
// file cannot be used. ProblemState(kind) shows the kind's title and what to
// do, with a retry button (signal retryRequested()). titleFor / adviceFor give
// the texts; readOnlyNotice() is the message for a file that cannot be written.
// It prints nothing: the screen writes the technical detail to standard error.
#include <QString>
#include <QWidget>

#include "core/db/data_problem.h"

class TextLabel;
class KitButton;
class IconView;

class ProblemState : public QWidget
{
    Q_OBJECT
public:
    explicit ProblemState(DataProblem problem = DataProblem::Other, QWidget* parent = nullptr);

    void setProblem(DataProblem problem);
    DataProblem problem() const;
    KitButton* retryButton() const;

    // The words shown for a kind: its title and what the user can do.
    static QString titleFor(DataProblem problem);
    static QString adviceFor(DataProblem problem);
    // The message (not a state) for a file that can be read but not written.
    static QString readOnlyNotice();

Q_SIGNALS:
    void retryRequested();

private:
    void applyTheme();

    DataProblem m_problem = DataProblem::Other;
    IconView* m_icon = nullptr;
    TextLabel* m_title = nullptr;
    TextLabel* m_advice = nullptr;
    KitButton* m_retry = nullptr;
};
