#pragma once
// Pages pushed over the shell: checkout, receipt, forms, histories and the
// settings screen. A page covers the whole window (below a band the window
// keeps in sight), has a title bar with a back
// control, and ends with a result that the opener awaits.
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QHBoxLayout;
class TextLabel;
class QToolButton;
class QVBoxLayout;

class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(const QString& title, QWidget* parent = nullptr);
    ~Page() override;

    // Content below the title bar; the page takes ownership and replaces any
    // earlier body.
    void setBody(QWidget* body);
    QWidget* body() const;
    // Trailing widgets of the title bar, in the order added.
    void addAction(QWidget* action);
    void setTitle(const QString& title);
    QString title() const;
    // Closes the page with `result`. Only the first call counts.
    void finish(bool result = true);
    // Closes the page as the back control and Escape do: without a result
    // unless setBackResult() chose one. Does nothing while going back is
    // blocked.
    void goBack();
    bool isFinished() const;
    // Blocks (false) or allows the back control and Escape, for example while
    // the page stores something that must not be left half done.
    void setBackEnabled(bool enabled);
    bool isBackEnabled() const;
    // What going back ends the page with (nullopt by default); a page whose
    // work is already stored makes every way out report it.
    void setBackResult(std::optional<bool> result);

Q_SIGNALS:
    // Emitted once: with the result of finish(), or the back result (nullopt
    // unless set) when the page was left by the back control, Escape, or
    // destroyed before it finished.
    void finished(std::optional<bool> result);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void end(std::optional<bool> result);
    void applyTheme();

    QWidget* m_titleBar = nullptr;
    QToolButton* m_backButton = nullptr;
    TextLabel* m_titleLabel = nullptr;
    QHBoxLayout* m_actionsLayout = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    bool m_finished = false;
    bool m_backEnabled = true;
    std::optional<bool> m_backResult;
};

namespace PageStack
{
// Shows `page` over everything in `from`'s window and completes when it is
// closed. Takes ownership of the page (deleted after it closes). Completes at
// once with nullopt when `from` is null.
QCoro::Task<std::optional<bool>> push(QWidget* from, Page* page);
// The page on top in the window of `anyWidgetInWindow`; nullptr when none.
QWidget* topPage(QWidget* anyWidgetInWindow);
// Number of pages open in that window.
int depth(QWidget* anyWidgetInWindow);
// Pages of `window` leave its top `height` pixels in sight (a band that
// marks every screen); 0 gives them back. A widget there must be a direct
// child of the window outside its layout, which pages hide.
void keepTopClear(QWidget* window, int height);
} // namespace PageStack
