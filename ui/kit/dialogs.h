#pragma once
// Modal dialogs without nested event loops: a dialog is opened with open()
// and its result awaited. Tests answer dialogs through the hooks below, so no
// test ever blocks on a window.
#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

#include "ui/kit/buttons.h"

class TextLabel;
class QVBoxLayout;
class QHBoxLayout;

// The kit's dialog: a surface with corners of radius 20, a title in the
// title-large style, a content area and a row of buttons at the end. Run
// through Dialogs::run it stands inside its opener's window on a scrim; Tab
// then goes round its own fields and buttons only.
class KitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KitDialog(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QVBoxLayout* contentLayout() const;
    // Adds a button to the button row; pressing it closes the dialog with `resultCode`.
    // Pass resultCode < 0 to add a button that does not close the dialog.
    KitButton* addButton(const QString& text, KitButton::Variant variant, int resultCode);
    QHBoxLayout* buttonLayout() const;
    // Width of the dialog's surface (the height follows the content).
    void setContentWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The dialog's own widgets that Tab reaches, in focus order.
    QList<QWidget*> focusChain() const;
    void applyTheme();

    TextLabel* m_title = nullptr;
    QVBoxLayout* m_content = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

namespace Dialogs
{

// Opens `dialog` and completes with its result code once it is finished. A
// KitDialog with a parent stands on a scrim inside the parent's window (see
// scrim.h); other dialogs are opened modal to their window with open(). The
// result is QDialog::Rejected when the dialog is closed or destroyed without
// one. The dialog is not deleted; callers usually own it through a
// unique_ptr or give it WA_DeleteOnClose.
QCoro::Task<int> run(QDialog* dialog);

// Opens `dialog` the same way but ignores the test hooks; for dialogs that
// have seams of their own (the file dialogs).
QCoro::Task<int> runUnhooked(QDialog* dialog);

// Test seam: called with every dialog run() opens, right after it is shown.
// A test answers there (click a button, call done()). Pass {} to remove.
void setOpenedHook(std::function<void(QDialog*)> hook);
// Test seam: the next run() completes with `result` at once without showing
// its dialog. Answers queue up in call order.
void setNextAnswer(int result);
// Forgets queued answers and the hook.
void resetTestHooks();

} // namespace Dialogs
