// Behaviour of the shared widget kit: dialogs answer only as pressed, messages
// leave on time, busy buttons refuse clicks, fields show their validation,
// grids and lists build only what is in view, and every widget can be found
// and pressed through the accessibility layer.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "core/theme/fonts.h"
#include "core/theme/theme.h"
#include "support/test_env.h"
#include "ui/kit/avatar.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/card_grid.h"
#include "ui/kit/chip.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/date_picker_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/row_focus.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/states.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"

namespace
{

// Each value is one way of ending the confirm dialog in confirmAnswersYesOnlyOnItsButton. Only
// Confirm is expected to give true; every other value must give false.
enum class DialogAction
{
    Confirm,
    Cancel,
    Escape,
    Close,
    // Ends the dialog without touching it: the widget the dialog was opened from is deleted while
    // the dialog is still open.
    DestroyParent,
};

// A plain label as the item of grids and lists, named after its index.
QWidget* indexLabel(int index)
{
    // The label is created without a parent. Grids and lists that call this factory get a widget
    // whose text and object name both carry the index, so a built item can be traced back to its
    // position.
    auto* label = new QLabel(QString::number(index));
    label->setObjectName(QStringLiteral("item%1").arg(index));
    return label;
}

// The first interface under `root` with this name and role.
QAccessibleInterface* findAccessible(QAccessibleInterface* root, const QString& name, QAccessible::Role role)
{
    // A null root ends that branch, so a child() call that gives back null cannot crash the
    // recursion.
    if (!root) {
        return nullptr;
    }
    // A match needs both the accessible name and the role. The search is depth-first and checks a
    // node before its children, so the first match in that order wins, even if a later widget also
    // matches.
    if (root->text(QAccessible::Name) == name && root->role() == role) {
        return root;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = findAccessible(root->child(i), name, role)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// These metatype declarations let DialogAction and TextColor be used as QTest data columns and
// read with QFETCH.
Q_DECLARE_METATYPE(DialogAction)
Q_DECLARE_METATYPE(TextColor)

class TestKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. If it fails, Qt runs no test function at all, so a missing font
    // set stops the whole run here.
    void initTestCase();
    // Runs after every test function and after every data row, so state left by one test does not
    // reach the next.
    void cleanup();

    void enterPressesAFocusedIconButtonNotTheCardAroundIt();
    void confirmAnswersYesOnlyOnItsButton_data();
    void confirmAnswersYesOnlyOnItsButton();
    void confirmButtonsReadAsGiven();
    void nextAnswerSkipsTheWindow();
    void datePickerReturnsTheChosenDayOrNothing();
    void fileDialogAnswersFromTheSeam();

    void messageBarLeavesAfterFourSeconds();
    void newMessageReplacesTheShownOne();
    void messageBarStaysAbovePagesOpenedLater();

    void busyButtonIsDisabledAndSpins();
    void busyEndRestoresTheEarlierEnabledState();
    void busyButtonKeepsTheFocusFromTheNextControl();

    void validationMessageShowsAndClears();
    void validatorDecidesTheMessage_data();
    void typedTextAndMessageStartAtTheLabelEdge_data();
    void typedTextAndMessageStartAtTheLabelEdge();
    void validatorDecidesTheMessage();

    void chipRowKeepsOneSelection();

    void cardGridKeepsMaxWidthAndAspect_data();
    void cardGridKeepsMaxWidthAndAspect();
    void cardGridBuildsOnlyVisibleCards();

    void lazyListBuildsOnlyVisibleRows();
    void lazyListPlacesRowsOfDifferentHeights();

    void searchIsTakenOnceTypingRests();
    void rowKeysWalkStopsLinesAndBack();

    void avatarTakesTheFirstWholeCharacter_data();
    void avatarTakesTheFirstWholeCharacter();

    void widgetsAreFoundByTheirVisibleText_data();
    void widgetsAreFoundByTheirVisibleText();
    void clickableCardIsPressedThroughAccessibility();
    void textLabelFollowsTheLook_data();
    void textLabelFollowsTheLook();
    void elidedLabelCutsOnlyWhatItShows();

private:
    // Supplies file paths; fileDialogAnswersFromTheSeam uses it to build the answer it queues.
    TestEnv m_env;
};

void TestKit::initTestCase()
{
    QString error;
    // The load error text is passed into the failure message, so a font problem shows its cause in
    // the test log.
    QVERIFY2(Fonts::load(&error), qPrintable(error));
    // Starts in the light look with the default accent. Tests that read currentTheme() assume this
    // look, and textLabelFollowsTheLook switches back to it before it returns.
    setCurrentTheme(AppTheme::build(AppTheme::defaultAccent(), false));
}

void TestKit::cleanup()
{
    // Clears the opened hooks and any queued answers, so a hook or answer left over from one test
    // cannot answer a dialog in the next.
    Dialogs::resetTestHooks();
    FileDialogs::resetTestHooks();
    // Closes every top-level window left open. The heap window in confirmAnswersYesOnlyOnItsButton
    // has WA_DeleteOnClose, so closing it here also deletes it.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        w->close();
    }
}

// A row that opens on Enter holds buttons of its own: Enter on one of them
// presses that button only.
void TestKit::enterPressesAFocusedIconButtonNotTheCardAroundIt()
{
    Card card;
    card.setClickable(true);
    auto* button = new IconButton(QStringLiteral("assignment_return"), QStringLiteral("إرجاع"));
    card.contentLayout()->addWidget(button);
    card.show();
    QSignalSpy cardClicks(&card, &Card::clicked);
    QSignalSpy buttonClicks(button, &QAbstractButton::clicked);

    // The keys go straight to the button. Both the main Return key and the keypad Enter key (sent
    // with the keypad modifier) must press it.
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    // Two button clicks and no card click show that Enter handled by the inner button does not
    // also reach the clickable card around it.
    QCOMPARE(buttonClicks.count(), 2);
    QCOMPARE(cardClicks.count(), 0);

    // Sent to the card itself, the same key opens the card once.
    QTest::keyClick(&card, Qt::Key_Return);
    QCOMPARE(cardClicks.count(), 1);
}

void TestKit::confirmAnswersYesOnlyOnItsButton_data()
{
    QTest::addColumn<DialogAction>("action");
    QTest::addColumn<bool>("expected");
    QTest::newRow("confirming button") << DialogAction::Confirm << true;
    QTest::newRow("cancel button") << DialogAction::Cancel << false;
    QTest::newRow("escape key") << DialogAction::Escape << false;
    QTest::newRow("window closed") << DialogAction::Close << false;
    QTest::newRow("opener destroyed") << DialogAction::DestroyParent << false;
}

// Runs once per DialogAction row. The opened hook acts on the real dialog, and the test compares
// the answer of confirm() with the row's expected value.
void TestKit::confirmAnswersYesOnlyOnItsButton()
{
    QFETCH(DialogAction, action);
    QFETCH(bool, expected);

    // The window lives on the heap with WA_DeleteOnClose so that cleanup's close also frees it.
    // The opener is its child, so DestroyParent can delete the opener while the dialog it opened
    // is still showing.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* opener = new QWidget(window);
    window->resize(600, 400);
    window->show();
    // The QPointer becomes null if the opener is deleted. A null data() then makes the later
    // delete a no-op.
    QPointer<QWidget> openerGuard = opener;

    bool hookRan = false;
    // The hook captures hookRan by reference. The inner lambda captures by value, so the action,
    // the dialog guard and the opener guard stay valid after the hook returns.
    Dialogs::setOpenedHook([&](QDialog* dialog) {
        hookRan = true;
        QPointer<QDialog> guard = dialog;
        // The action is deferred to the next event-loop pass. The hook returns first and the
        // dialog is fully shown before it is clicked, closed or orphaned.
        QTimer::singleShot(0, [=] {
            // The dialog may already be gone when the timer fires. In that case there is nothing
            // left to act on.
            if (!guard) {
                return;
            }
            switch (action) {
            case DialogAction::Confirm:
                // The dialog's buttons are found by object name. The dialog must keep the names
                // confirmButton and cancelButton for these clicks to land.
                QTest::mouseClick(guard->findChild<QAbstractButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
                break;
            case DialogAction::Cancel:
                QTest::mouseClick(guard->findChild<QAbstractButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
                break;
            case DialogAction::Escape:
                QTest::keyClick(guard.data(), Qt::Key_Escape);
                break;
            case DialogAction::Close:
                guard->close();
                break;
            case DialogAction::DestroyParent:
                delete openerGuard.data();
                break;
            }
        });
    });

    // QCoro::waitFor spins an event loop until the confirm task finishes. That loop is what lets
    // the zero-delay timer above fire.
    const bool answer = QCoro::waitFor(
        confirm(opener, QStringLiteral("حذف العميل"), QStringLiteral("هل أنت متأكد؟"), QStringLiteral("حذف")));
    // hookRan proves a real dialog was shown, rather than the answer coming from a queued answer.
    QVERIFY(hookRan);
    QCOMPARE(answer, expected);
}

void TestKit::confirmButtonsReadAsGiven()
{
    QWidget window;
    window.show();
    QString cancelText;
    QString confirmText;
    // Starts as Filled, so the Danger comparison can only pass if the dialog itself set the
    // variant.
    KitButton::Variant confirmVariant = KitButton::Variant::Filled;
    Dialogs::setOpenedHook([&](QDialog* dialog) {
        auto* cancel = dialog->findChild<KitButton*>(QStringLiteral("cancelButton"));
        auto* ok = dialog->findChild<KitButton*>(QStringLiteral("confirmButton"));
        cancelText = cancel->text();
        confirmText = ok->text();
        confirmVariant = ok->variant();
        // Rejecting inside the hook ends the dialog at once, so waitFor returns without any
        // further input.
        dialog->reject();
    });
    QCoro::waitFor(
        confirm(&window, QStringLiteral("تأكيد الإرجاع"), QStringLiteral("نص"), QStringLiteral("تأكيد الإرجاع")));
    QCOMPARE(cancelText, QStringLiteral("إلغاء"));
    QCOMPARE(confirmText, QStringLiteral("تأكيد الإرجاع"));
    QCOMPARE(confirmVariant, KitButton::Variant::Danger);
}

void TestKit::nextAnswerSkipsTheWindow()
{
    QWidget window;
    bool opened = false;
    Dialogs::setOpenedHook([&](QDialog* dialog) {
        opened = true;
        dialog->reject();
    });
    // Queued answers are used in the order they were set: the first confirm() gets Confirmed
    // (true) and the second gets Cancelled (false).
    Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
    Dialogs::setNextAnswer(ConfirmDialog::Cancelled);
    QCOMPARE(QCoro::waitFor(confirm(&window, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"))), true);
    QCOMPARE(QCoro::waitFor(confirm(&window, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"))), false);
    // The hook never ran, so neither call opened a dialog; the window is not even shown.
    QVERIFY(!opened);
}

void TestKit::datePickerReturnsTheChosenDayOrNothing()
{
    QWidget window;
    window.show();
    const QDate first(2020, 1, 1);
    const QDate last(2025, 6, 30);

    // The initial day outside the range is moved into it; a chosen day comes back.
    Dialogs::setOpenedHook([](QDialog* dialog) {
        auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        // The requested initial day lies after the end of the range, so the calendar must open on
        // the range's last day.
        QCOMPARE(calendar->selectedDate(), QDate(2025, 6, 30));
        calendar->setSelectedDate(QDate(2024, 2, 29));
        // The day chosen above is confirmed, and pickDate must return exactly that day.
        dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->click();
    });
    auto picked = QCoro::waitFor(pickDate(&window, QStringLiteral("اختر الشهر"), QDate(2026, 1, 1), first, last));
    QCOMPARE(picked, std::optional<QDate>(QDate(2024, 2, 29)));

    // Escape cancels, and pickDate then returns an empty optional rather than any day.
    Dialogs::setOpenedHook([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    picked = QCoro::waitFor(pickDate(&window, QStringLiteral("اختر الشهر"), QDate(2024, 1, 1), first, last));
    QVERIFY(!picked.has_value());
}

void TestKit::fileDialogAnswersFromTheSeam()
{
    QWidget window;
    // Two answers are queued and used in order: the path answers saveFile, and the empty string
    // answers openFile.
    FileDialogs::setNextAnswer(m_env.path(QStringLiteral("backup.db")));
    FileDialogs::setNextAnswer(QString());
    QCOMPARE(QCoro::waitFor(FileDialogs::saveFile(&window, QStringLiteral("حفظ الملف"),
                                                  QStringLiteral("sorvan_backup.db"), QStringLiteral("Files (*.db)"))),
             m_env.path(QStringLiteral("backup.db")));
    QCOMPARE(QCoro::waitFor(FileDialogs::openFile(&window, QStringLiteral("اختر ملف النسخة الاحتياطية"),
                                                  QStringLiteral("Files (*.db)"))),
             QString());
}

void TestKit::messageBarLeavesAfterFourSeconds()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The message is shown from a child widget, but MessageBar::current finds it on the top-level
    // window. The bar therefore belongs to the window that holds the widget.
    auto* inner = new QWidget(&window);
    showMessage(inner, QStringLiteral("تم تسجيل السداد"));
    QPointer<MessageBar> bar = MessageBar::current(&window);
    QVERIFY(bar);
    QCOMPARE(bar->text(), QStringLiteral("تم تسجيل السداد"));
    QVERIFY(bar->isVisible());
    // Floating at the bottom of the window, clear of its edges.
    QVERIFY(bar->geometry().bottom() < window.height());
    QVERIFY(bar->geometry().bottom() > window.height() - 60);
    QVERIFY(bar->x() > 0);

    // Timed from the moment it shows (a coarse timer may round up a little),
    // gone when its time is up.
    QVERIFY(bar->remainingMs() > MessageBar::DurationMs - 500);
    QVERIFY(bar->remainingMs() <= MessageBar::DurationMs + 250);
    QElapsedTimer shown;
    shown.start();
    // Polls until the bar is gone, giving up DurationMs+1500 ms after this point.
    QTRY_VERIFY_WITH_TIMEOUT(MessageBar::current(&window) == nullptr, MessageBar::DurationMs + 1500);
    // Together with the bounds above, this proves the bar left neither early nor very late.
    QVERIFY(shown.elapsed() >= MessageBar::DurationMs - 500);
}

void TestKit::newMessageReplacesTheShownOne()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    showMessage(&window, QStringLiteral("الأولى"));
    // Waits until the first message has run for more than 300 ms. That way a restarted timer can
    // be told apart from one that kept running.
    QTRY_VERIFY(MessageBar::current(&window)->remainingMs() < MessageBar::DurationMs - 300);
    showMessage(&window, QStringLiteral("الثانية"));
    // Exactly one MessageBar child remains, so the second message replaced the first instead of
    // stacking on top of it.
    QCOMPARE(window.findChildren<MessageBar*>().size(), 1);
    QCOMPARE(MessageBar::current(&window)->text(), QStringLiteral("الثانية"));
    // The new message gets its own four seconds.
    QVERIFY(MessageBar::current(&window)->remainingMs() > MessageBar::DurationMs - 200);
}

void TestKit::messageBarStaysAbovePagesOpenedLater()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    showMessage(&window, QStringLiteral("تم الحفظ"));
    // The page is created after the message and covers the whole window. Without a raise, the
    // later sibling would cover the bar.
    auto* page = new QWidget(&window);
    page->setGeometry(window.rect());
    page->show();
    MessageBar* bar = MessageBar::current(&window);
    QVERIFY(bar);
    // A raised widget becomes the last object in its parent's children list. QTRY_COMPARE waits
    // until the bar is raised there, which puts it on top.
    QTRY_COMPARE(window.children().constLast(), static_cast<QObject*>(bar));
    // The widget under the bar's centre must be the bar or one of its children, so clicks there
    // reach the bar and not the page.
    QWidget* hit = window.childAt(bar->geometry().center());
    QVERIFY(hit == bar || bar->isAncestorOf(hit));
}

void TestKit::busyButtonIsDisabledAndSpins()
{
    KitButton button(QStringLiteral("حفظ التعديلات"), QStringLiteral("save"));
    button.resize(button.sizeHint());
    button.show();
    // A snapshot of the idle button, kept to compare with busy frames.
    const QImage idle = button.grab().toImage();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    // Busy turns the button disabled, so the mouse click below must not emit clicked.
    button.setBusy(true);
    QVERIFY(button.isBusy());
    QVERIFY(!button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);

    // The indicator replaces the icon and keeps turning.
    const QImage busy1 = button.grab().toImage();
    // The first busy frame must differ from the idle one, and QTRY_VERIFY waits for a later frame
    // to differ again, which shows the indicator is moving.
    QVERIFY(busy1 != idle);
    QTRY_VERIFY(button.grab().toImage() != busy1);

    // Ending busy enables the button again, so a click counts once more.
    button.setBusy(false);
    QVERIFY(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
}

void TestKit::busyEndRestoresTheEarlierEnabledState()
{
    KitButton button(QStringLiteral("أضف منتجات للسلة"));
    button.setEnabled(false);
    button.setBusy(true);
    button.setBusy(false);
    // The button was disabled before it went busy, and ending busy must not enable it; the earlier
    // state is kept, not forced to enabled.
    QVERIFY(!button.isEnabled());
}

// Pressed from the keyboard, a button that turns busy must not pass its focus
// on: the next Space would press the control after it.
void TestKit::busyButtonKeepsTheFocusFromTheNextControl()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new KitButton(QStringLiteral("طباعة صفحة اختبار"));
    auto* next = new KitButton(QStringLiteral("نسخ"));
    layout->addWidget(button);
    layout->addWidget(next);
    window.show();
    // Focus only moves inside an active window. Activation is requested and waited for before
    // setFocus is relied on.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QSignalSpy nextClicks(next, &QAbstractButton::clicked);

    // Disabling a focused widget normally hands focus to the next one in the chain. The check is
    // that next does not receive it.
    button->setBusy(true);
    QVERIFY(!next->hasFocus());
    // Space goes to whatever holds focus, if anything does. A click on next here would mean focus
    // had moved to it.
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClick(focused, Qt::Key_Space);
    QCOMPARE(nextClicks.count(), 0);

    button->setBusy(false);
    // With no focus change in between, focus comes back to the button when busy ends.
    QVERIFY(button->hasFocus());

    // Focus the user moved meanwhile stays where the user put it.
    button->setBusy(true);
    // Focus moved by hand while the button is busy must stay where it was put after busy ends.
    next->setFocus();
    button->setBusy(false);
    QVERIFY(next->hasFocus());
}

void TestKit::validationMessageShowsAndClears()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new TextField(QStringLiteral("اسم العميل *"), QStringLiteral("person"));
    layout->addWidget(field);
    window.show();
    // Assumes the first QLabel that findChild returns under the field is the validation message.
    auto* message = field->findChild<QLabel*>();
    QVERIFY(message);
    // The height before any message is shown is the baseline the later checks compare against.
    const int idleHeight = field->sizeHint().height();

    field->setValidationMessage(QStringLiteral("أدخل اسم العميل"));
    QCOMPARE(field->validationMessage(), QStringLiteral("أدخل اسم العميل"));
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), QStringLiteral("أدخل اسم العميل"));
    // The message is drawn in the theme's danger colour.
    QCOMPARE(message->palette().color(QPalette::WindowText), currentTheme().danger());
    QVERIFY(field->sizeHint().height() > idleHeight);
    // Under the box, not over it.
    QVERIFY(message->geometry().top() >= field->editor()->parentWidget()->geometry().bottom());

    // An empty message hides the label and brings the size hint back to exactly the idle height.
    field->setValidationMessage(QString());
    QVERIFY(!message->isVisible());
    QCOMPARE(field->sizeHint().height(), idleHeight);
}

void TestKit::typedTextAndMessageStartAtTheLabelEdge_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("lines");
    // The rows cover single-line fields with and without an icon, and a three-line field. Only the
    // three-line field uses the plain-text editor branch below.
    QTest::newRow("one line with icon") << QStringLiteral("person") << 1;
    QTest::newRow("one line without icon") << QString() << 1;
    QTest::newRow("several lines with icon") << QStringLiteral("notes") << 3;
}

void TestKit::typedTextAndMessageStartAtTheLabelEdge()
{
    QFETCH(QString, icon);
    QFETCH(int, lines);
    QWidget window;
    // The window is wide, so text pushed to the far side of the box would fail the check against
    // half the field's width.
    window.resize(900, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* field = new TextField(QStringLiteral("اسم العميل *"), icon);
    field->setLines(lines);
    layout->addWidget(field);
    layout->addStretch(1);
    window.show();
    // Waits until the window is on screen, so the cursor and label geometry are real.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Arabic text runs right to left, yet its visual start is the box's left
    // edge, where the label and the icon are, not the far side of a wide box.
    const QString arabic = QStringLiteral("محمد علي");
    field->setText(arabic);
    int textLeft = 0;
    int textRight = 0;
    // lineEdit() is non-null for a single-line field. Otherwise the field's plain-text editor is
    // measured.
    if (QLineEdit* line = field->lineEdit()) {
        // In right-to-left text the logical end is drawn at the left. The cursor at the end
        // therefore marks the text's left edge, and the cursor at 0 marks its right edge, both
        // mapped to field coordinates.
        line->setCursorPosition(arabic.size());
        textLeft = line->mapTo(field, line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()).x();
        line->setCursorPosition(0);
        textRight = line->mapTo(field, line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()).x();
    } else {
        QPlainTextEdit* plain = field->plainTextEdit();
        // The same measurement for the plain-text editor. cursorRect is in viewport coordinates,
        // so it is mapped from the viewport.
        QTextCursor cursor(plain->document());
        cursor.movePosition(QTextCursor::End);
        textLeft = plain->viewport()->mapTo(field, plain->cursorRect(cursor).center()).x();
        cursor.movePosition(QTextCursor::Start);
        textRight = plain->viewport()->mapTo(field, plain->cursorRect(cursor).center()).x();
    }
    const int editorLeft = field->editor()->mapTo(field, QPoint(0, 0)).x();
    // The text must begin within 8 px of the editor's left edge.
    QVERIFY2(textLeft - editorLeft <= 8,
             qPrintable(QStringLiteral("text starts at %1, editor at %2").arg(textLeft).arg(editorLeft)));
    // A right edge greater than the left edge confirms the cursor ends were read in right-to-left
    // order.
    QVERIFY(textRight > textLeft);
    // The whole text sits in the left half of the field.
    QVERIFY(textRight < field->width() / 2);

    // The message under the box starts under the text too.
    field->setValidationMessage(QStringLiteral("أدخل اسم العميل"));
    // Lets the layout settle, so the message has its final geometry and visibility before it is
    // grabbed.
    QApplication::processEvents();
    auto* message = field->findChild<QLabel*>();
    QVERIFY(message && message->isVisible());
    const QImage picture = message->grab().toImage();
    // The background colour is taken from the label's top-right pixel, which the test expects to
    // be blank because the text starts at the left.
    const QRgb background = picture.pixel(picture.width() - 1, 0);
    int inkLeft = -1;
    // Scans columns from the left. The first column holding any pixel that differs from the
    // background gives inkLeft, and the outer loop stops once it is found.
    for (int x = 0; x < picture.width() && inkLeft < 0; ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixel(x, y) != background) {
                inkLeft = x;
                break;
            }
        }
    }
    QVERIFY(inkLeft >= 0);
    // The first inked column, mapped to field coordinates, must lie within 8 px of where the typed
    // text starts.
    const int messageLeft = message->mapTo(field, QPoint(inkLeft, 0)).x();
    QVERIFY2(qAbs(messageLeft - textLeft) <= 8,
             qPrintable(QStringLiteral("message starts at %1, text at %2").arg(messageLeft).arg(textLeft)));
}

void TestKit::validatorDecidesTheMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("spaces only") << QStringLiteral("   ") << false;
    QTest::newRow("a name") << QStringLiteral("أحمد علي") << true;
}

void TestKit::validatorDecidesTheMessage()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    TextField field(QStringLiteral("اسم العميل *"));
    // The validator returns a message when the text is empty after trimming; an empty string means
    // the text is valid.
    field.setValidator(
        [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("أدخل اسم العميل") : QString(); });
    // A stale message is set first, so the next step can show whether setText alone replaces it.
    field.setValidationMessage(QStringLiteral("قديمة"));
    field.setText(text);
    // Typing alone does not validate.
    QCOMPARE(field.validationMessage(), QStringLiteral("قديمة"));
    // validate() runs the validator, stores its message and returns true only when that message is
    // empty.
    QCOMPARE(field.validate(), valid);
    QCOMPARE(field.validationMessage(), valid ? QString() : QStringLiteral("أدخل اسم العميل"));
}

void TestKit::chipRowKeepsOneSelection()
{
    ChipRow row;
    row.setItems({QStringLiteral("الكل"), QStringLiteral("رجالي"), QStringLiteral("أطفال")});
    row.show();
    QSignalSpy changed(&row, &ChipRow::currentIndexChanged);
    // After setItems without an index, the first chip is selected.
    QCOMPARE(row.currentIndex(), 0);

    QTest::mouseClick(row.chip(2), Qt::LeftButton);
    QCOMPARE(row.currentIndex(), 2);
    QCOMPARE(row.currentText(), QStringLiteral("أطفال"));
    QVERIFY(row.chip(2)->isChecked());
    QVERIFY(!row.chip(0)->isChecked());
    QCOMPARE(changed.count(), 1);

    // Clicking the selected chip keeps it selected and reports nothing.
    QTest::mouseClick(row.chip(2), Qt::LeftButton);
    QVERIFY(row.chip(2)->isChecked());
    QCOMPARE(row.currentIndex(), 2);
    // A second click on the selected chip neither unchecks it nor emits another change.
    QCOMPARE(changed.count(), 1);

    // Rebuilding the row moves the selection to the given chip.
    row.setItems({QStringLiteral("الكل"), QStringLiteral("نساء")}, 0);
    QCOMPARE(row.currentIndex(), 0);
    QCOMPARE(row.count(), 2);
}

void TestKit::cardGridKeepsMaxWidthAndAspect_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cardWidth");
    // The rows fit this rule: the fewest columns n for which floor((width-14(n-1))/n) does not
    // exceed maxWidth. For 1000 and 200: four columns give 239.5, five give 188. For 415: two
    // columns give 200.5, so three give 129.
    QTest::newRow("products, wide") << 1000 << 200 << 0.72 << 5 << 188;
    QTest::newRow("products, exactly two at max") << 414 << 200 << 0.72 << 2 << 200;
    QTest::newRow("products, one pixel more") << 415 << 200 << 0.72 << 3 << 129;
    QTest::newRow("narrower than one card") << 150 << 200 << 0.72 << 1 << 150;
    QTest::newRow("customers") << 1200 << 380 << 1.9 << 4 << 289;
}

void TestKit::cardGridKeepsMaxWidthAndAspect()
{
    QFETCH(int, width);
    QFETCH(int, maxWidth);
    QFETCH(double, aspect);
    QFETCH(int, columns);
    QFETCH(int, cardWidth);

    CardGrid grid;
    // With no scroll bar, the viewport is the full grid width, so the column sums below can be
    // checked against width.
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setMaxCardWidth(maxWidth);
    grid.setAspectRatio(aspect);
    grid.setSpacing(14);
    grid.setFactory(indexLabel);
    grid.setCount(40);
    grid.resize(width, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(grid.columnCount(), columns);
    QCOMPARE(grid.cardSize().width(), cardWidth);
    // For example, 188/0.72 is 261.1, truncated to 261. The tolerance of 1 allows the grid to
    // round either way.
    const int expectedHeight = int(cardWidth / aspect);
    QVERIFY(qAbs(grid.cardSize().height() - expectedHeight) <= 1);
    const QList<int> built = grid.builtIndexes();
    QVERIFY(!built.isEmpty());
    for (int index : built) {
        const QRect r = grid.itemWidget(index)->geometry();
        QCOMPARE(r.size(), grid.cardSize());
        QVERIFY(r.width() <= maxWidth);
        // Column and row follow the index, cards 14 apart.
        QVERIFY(qAbs(r.x() - (index % columns) * (cardWidth + 14)) <= columns);
    }
    // The row fills the width: the last column ends at the right edge.
    if (columns > 1 && built.size() >= columns) {
        // right() is the last pixel inside the card, so right()+1 is the card's outer edge, which
        // must meet the grid width within the same tolerance.
        QVERIFY(qAbs(grid.itemWidget(columns - 1)->geometry().right() + 1 - width) <= columns);
    }
}

void TestKit::cardGridBuildsOnlyVisibleCards()
{
    CardGrid grid;
    grid.setMaxCardWidth(200);
    grid.setAspectRatio(0.72);
    int factoryCalls = 0;
    grid.setFactory([&](int index) {
        ++factoryCalls;
        return indexLabel(index);
    });
    grid.resize(1000, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The count is set after the grid is on screen, so building is measured against the real
    // viewport.
    grid.setCount(20000);

    // For 188-wide cards (261 tall): 700/275 is 2, plus 1 gives 3 visible rows. The bound is then
    // (3*2+2)*5 = 40 cards, allowing a buffer around the view.
    const int visibleRows = 700 / (grid.cardSize().height() + 14) + 1;
    const int bound = (visibleRows * 2 + 2) * grid.columnCount();
    QVERIFY2(grid.builtIndexes().size() <= bound, qPrintable(QString::number(grid.builtIndexes().size())));
    QVERIFY(factoryCalls <= bound);
    QVERIFY(grid.itemWidget(0));
    QVERIFY(!grid.itemWidget(19999));

    // Scrolling to the end builds the last card and drops the first. The built count stays under
    // the bound, so cards that leave the view are released.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QVERIFY(grid.itemWidget(19999));
    QVERIFY(!grid.itemWidget(0));
    QVERIFY(grid.builtIndexes().size() <= bound);
    // The last card closes the content and sits in view.
    QVERIFY(qAbs(grid.itemRect(19999).bottom() + 1 - grid.totalHeight()) <= 2);
    QVERIFY(grid.viewport()->rect().intersects(grid.itemWidget(19999)->geometry()));
}

void TestKit::lazyListBuildsOnlyVisibleRows()
{
    LazyList list;
    list.setRowHeight(60);
    list.setSpacing(10);
    list.setFactory(indexLabel);
    list.resize(500, 700);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setCount(100000);

    // Each row takes 70 px (60 plus spacing 10), with no spacing after the last one: 100000*70-10
    // = 6999990.
    QCOMPARE(list.totalHeight(), 100000 * 70 - 10);
    // Division binds before the addition: 1400/70 = 20, plus 3 gives 23 rows at most.
    const int bound = 2 * 700 / 70 + 3;
    QVERIFY(list.builtIndexes().size() <= bound);
    QCOMPARE(list.builtIndexes().constFirst(), 0);

    list.ensureIndexVisible(50000);
    QVERIFY(list.itemWidget(50000));
    // itemRect is in content coordinates: row 50000 starts at 3500000, spans the viewport width
    // and is 60 tall.
    QCOMPARE(list.itemRect(50000), QRect(0, 50000 * 70, list.viewport()->width(), 60));
    // The widget's geometry is in viewport coordinates, and the whole row must lie inside the
    // visible area.
    QVERIFY(list.viewport()->rect().contains(list.itemWidget(50000)->geometry()));
    QVERIFY(!list.itemWidget(0));
    QVERIFY(list.builtIndexes().size() <= bound);

    // A new count drops every built row and builds the ones now in view.
    list.setCount(3);
    // Three rows fit in view, so exactly rows 0, 1 and 2 are built, in ascending order.
    QCOMPARE(list.builtIndexes(), QList<int>({0, 1, 2}));
}

void TestKit::lazyListPlacesRowsOfDifferentHeights()
{
    LazyList list;
    list.setSpacing(0);
    // Even rows are 40 tall and odd rows 80. With spacing 0, each pair of rows takes 120 px.
    list.setRowHeightFunction([](int index) { return index % 2 == 0 ? 40 : 80; });
    list.setFactory(indexLabel);
    list.resize(400, 600);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setCount(10001);

    // Rows 0 to 10000 give 5001 even rows and 5000 odd rows: 200040 + 400000 = 600040.
    QCOMPARE(list.totalHeight(), 5001 * 40 + 5000 * 80);
    // Row 1001 starts after 500 full pairs (60000 px) plus even row 1000 (40 px), so at 60040. The
    // check below reaches the same value as 501*40 + 500*80.
    list.verticalScrollBar()->setValue(1001 / 2 * 120 + 40); // top of row 1001
    QWidget* row = list.itemWidget(1001);
    QVERIFY(row);
    QCOMPARE(list.itemRect(1001).top(), 501 * 40 + 500 * 80);
    QCOMPARE(row->geometry().height(), 80);
    // The scroll value equals the row's top, so the row's widget starts at the top of the
    // viewport.
    QCOMPARE(row->geometry().top(), 0);
    // About ten rows of mixed heights fill 600 px, so under 40 built rows means far-off rows are
    // not built.
    QVERIFY(list.builtIndexes().size() < 40);
}

void TestKit::searchIsTakenOnceTypingRests()
{
    SearchField field;
    // The delay is parented to the field. Its short pause lets the QTRY waits below end quickly.
    auto* delay = new SearchDelay(&field, 40);
    QSignalSpy edited(delay, &SearchDelay::edited);
    // Reads the text argument of the most recent edited signal.
    const auto last = [&edited] { return edited.last().at(0).toString(); };

    // Keys typed within one pause ask once, for the last text.
    field.setText(QStringLiteral("a"));
    field.setText(QStringLiteral("ab"));
    // Right after typing, the search is pending and nothing has been emitted yet.
    QVERIFY(delay->isPending());
    QCOMPARE(edited.count(), 0);
    // Waits for the pause to run out, after which exactly one signal carries the latest text.
    QTRY_COMPARE(edited.count(), 1);
    QCOMPARE(last(), QStringLiteral("ab"));

    // Spaces around the text are no new search.
    field.setText(QStringLiteral(" ab  "));
    QTRY_VERIFY(!delay->isPending());
    QCOMPARE(edited.count(), 1);

    // Enter asks at once, without the pause.
    field.setText(QStringLiteral("abc"));
    // Return on the field's line edit emits at once and clears the pending state.
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    QCOMPARE(edited.count(), 2);
    QCOMPARE(last(), QStringLiteral("abc"));
    QVERIFY(!delay->isPending());

    // A tab chosen during the pause takes the text so far without a signal.
    field.setText(QStringLiteral("abcd "));
    // takeNow returns true while a search is pending and ends it, leaving the trimmed text in
    // text(). A second call finds nothing pending and returns false, and no signal follows.
    QVERIFY(delay->takeNow());
    QCOMPARE(delay->text(), QStringLiteral("abcd"));
    QVERIFY(!delay->takeNow());
    QTRY_VERIFY(!delay->isPending());
    QCOMPARE(edited.count(), 2);
}

void TestKit::rowKeysWalkStopsLinesAndBack()
{
    // Three cards a line; card 4 takes no focus (sold out). Each card that
    // takes focus holds one button.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* search = new QLineEdit(&window);
    auto* grid = new CardGrid(&window);
    layout->addWidget(search);
    layout->addWidget(grid, 1);
    grid->setMaxCardWidth(100);
    grid->setAspectRatio(1);
    // Card 4 is returned before it gets a click action, a focus policy or a button, so it takes no
    // focus.
    grid->setFactory([](int index) -> QWidget* {
        auto* card = new Card;
        card->setObjectName(QStringLiteral("card%1").arg(index));
        if (index == 4)
            return card;
        card->setClickable(true);
        card->setFocusPolicy(Qt::StrongFocus);
        auto* button = new KitButton(QStringLiteral("زر"), KitButton::Variant::Text, card);
        button->setObjectName(QStringLiteral("button%1").arg(index));
        card->contentLayout()->addWidget(button);
        return card;
    });
    // The second argument always answers true here. The window is given as the third argument.
    auto* focus = RowFocus::forView(
        grid, [] { return true; }, &window);
    // The search field is the way into and out of the grid: Down there enters the first card, and
    // Up or Backtab from the first card returns to it.
    focus->setSearch(search);
    window.resize(330, 500);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setCount(9);
    // With 100 px cards in a 330 px window, the grid holds three cards per line.
    QCOMPARE(grid->itemsPerLine(), 3);
    search->setFocus();

    // Sends a key to the focused widget and returns the object name of the widget holding focus
    // afterwards. The search field has no name, so an empty string means focus is back in it.
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        return QApplication::focusWidget()->objectName();
    };
    QCOMPARE(press(Qt::Key_Down), QStringLiteral("card0"));
    QCOMPARE(press(Qt::Key_Tab), QStringLiteral("button0"));
    QCOMPARE(press(Qt::Key_Tab), QStringLiteral("card1"));
    // Down goes a line; card 4 takes no focus, the one after it does.
    QCOMPARE(press(Qt::Key_Down), QStringLiteral("card5"));
    QCOMPARE(press(Qt::Key_Up), QStringLiteral("card2"));
    QCOMPARE(press(Qt::Key_Tab), QStringLiteral("button2"));
    QCOMPARE(press(Qt::Key_Tab), QStringLiteral("card3"));
    QCOMPARE(press(Qt::Key_Tab), QStringLiteral("button3"));
    // Tab from button3 steps over the unfocusable card 4 to card5, and Backtab goes back to
    // button3.
    QCOMPARE(press(Qt::Key_Tab), QStringLiteral("card5"));
    QCOMPARE(press(Qt::Key_Backtab), QStringLiteral("button3"));
    // Up from button3 moves a line up from its card's line and lands on card0.
    QCOMPARE(press(Qt::Key_Up), QStringLiteral("card0"));
    QCOMPARE(press(Qt::Key_Up), QString());
    QVERIFY(search->hasFocus());
    QCOMPARE(press(Qt::Key_Tab), QStringLiteral("card0"));
    QCOMPARE(press(Qt::Key_Backtab), QString());
    QVERIFY(search->hasFocus());
}

void TestKit::avatarTakesTheFirstWholeCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    QTest::newRow("arabic") << QStringLiteral("سارة") << QStringLiteral("س");
    // The name starts with a letter followed by a combining mark, and the initial keeps both, not
    // just the first code unit.
    QTest::newRow("letter with its mark") << QStringLiteral("أَحمد") << QStringLiteral("أَ");
    // An empty name gives a question mark.
    QTest::newRow("empty") << QString() << QStringLiteral("?");
}

void TestKit::avatarTakesTheFirstWholeCharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QCOMPARE(Avatar::initialOf(name), initial);
}

void TestKit::widgetsAreFoundByTheirVisibleText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("pressable");
    QTest::newRow("filled button") << QStringLiteral("حفظ") << int(QAccessible::Button) << true;
    // Chips and switches report the CheckBox role, while a clickable card reports Button.
    QTest::newRow("chip") << QStringLiteral("رجالي") << int(QAccessible::CheckBox) << true;
    QTest::newRow("switch") << QStringLiteral("المظهر") << int(QAccessible::CheckBox) << true;
    QTest::newRow("text field") << QStringLiteral("اسم العميل *") << int(QAccessible::EditableText) << false;
    // A drop-down reads as its chosen entry; its label names it through the buddy relation.
    QTest::newRow("drop-down") << QStringLiteral("بدون عميل") << int(QAccessible::ComboBox) << false;
    QTest::newRow("status pill") << QStringLiteral("مخزون منخفض") << int(QAccessible::StaticText) << false;
    QTest::newRow("clickable card") << QStringLiteral("قميص رجالي") << int(QAccessible::Button) << true;
    QTest::newRow("icon button") << QStringLiteral("حذف") << int(QAccessible::Button) << true;
    QTest::newRow("empty state") << QStringLiteral("لا توجد منتجات") << int(QAccessible::StaticText) << false;
    // The avatar is found by its initial, which initialOf gives for the name used in the window
    // below.
    QTest::newRow("avatar") << QStringLiteral("س") << int(QAccessible::StaticText) << false;
}

void TestKit::widgetsAreFoundByTheirVisibleText()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(bool, pressable);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new KitButton(QStringLiteral("حفظ"), QStringLiteral("save")));
    auto* chips = new ChipRow;
    chips->setItems({QStringLiteral("الكل"), QStringLiteral("رجالي")});
    layout->addWidget(chips);
    layout->addWidget(new Switch(QStringLiteral("المظهر")));
    layout->addWidget(new TextField(QStringLiteral("اسم العميل *"), QStringLiteral("person")));
    auto* dropDown = new DropDown(QStringLiteral("العميل (اختياري)"));
    dropDown->addItem(QStringLiteral("بدون عميل"));
    layout->addWidget(dropDown);
    layout->addWidget(new StatusPill(QStringLiteral("مخزون منخفض"), currentTheme().lowStock()));
    auto* card = new Card;
    card->setClickable(true);
    card->contentLayout()->addWidget(new QLabel(QStringLiteral("قميص رجالي")));
    layout->addWidget(card);
    layout->addWidget(new IconButton(QStringLiteral("delete"), QStringLiteral("حذف")));
    layout->addWidget(new EmptyState(QStringLiteral("inventory_2"), QStringLiteral("لا توجد منتجات")));
    layout->addWidget(new Avatar(QStringLiteral("سارة")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Searches the window's whole accessibility tree for the first node with this name and role.
    QAccessibleInterface* found =
        findAccessible(QAccessible::queryAccessibleInterface(&window), name, QAccessible::Role(role));
    QVERIFY2(found, qPrintable(name));
    // A pressable widget must offer either the press or the toggle action.
    if (pressable) {
        QAccessibleActionInterface* actions = found->actionInterface();
        QVERIFY(actions);
        const QStringList names = actions->actionNames();
        QVERIFY(names.contains(QAccessibleActionInterface::pressAction())
                || names.contains(QAccessibleActionInterface::toggleAction()));
    }
}

void TestKit::clickableCardIsPressedThroughAccessibility()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new Card;
    card->setClickable(true);
    card->contentLayout()->addWidget(new QLabel(QStringLiteral("فستان")));
    layout->addWidget(card);
    auto* toggle = new Switch(QStringLiteral("المظهر"));
    layout->addWidget(toggle);
    window.show();
    QSignalSpy clicked(card, &Card::clicked);

    QAccessibleInterface* cardIface = QAccessible::queryAccessibleInterface(card);
    // Pressing through the accessibility action emits the card's clicked signal once.
    cardIface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
    // A card that is not clickable offers no press.
    card->setClickable(false);
    // After setClickable(false), the same interface no longer lists the press action, so the list
    // follows the card's current state.
    QVERIFY(!cardIface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    QAccessibleInterface* switchIface = QAccessible::queryAccessibleInterface(toggle);
    // The toggle action checks the switch, and the interface's state reports it as checked.
    switchIface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(toggle->isChecked());
    QVERIFY(switchIface->state().checked);
}

void TestKit::textLabelFollowsTheLook_data()
{
    QTest::addColumn<TextColor>("color");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    // Both looks are built up front so each row can name its expected colour in the light and dark
    // looks. The last row uses colours fixed per look, independent of the theme.
    const AppTheme light = AppTheme::build(AppTheme::defaultAccent(), false);
    const AppTheme dark = AppTheme::build(AppTheme::defaultAccent(), true);
    QTest::newRow("muted text") << TextColor(TextColor::Role::TextMuted) << light.palette().textMuted
                                << dark.palette().textMuted;
    QTest::newRow("accent") << TextColor(TextColor::Role::Primary) << light.scheme().primary << dark.scheme().primary;
    QTest::newRow("danger") << TextColor(TextColor::Role::Danger) << light.danger() << dark.danger();
    QTest::newRow("fixed per look") << TextColor::fixed(Qt::black, Qt::yellow) << QColor(Qt::black)
                                    << QColor(Qt::yellow);
}

// The label takes its colour and font from the look in force, and again when
// the look changes, without its owner doing anything.
void TestKit::textLabelFollowsTheLook()
{
    QFETCH(TextColor, color);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new TextLabel(QStringLiteral("الإجمالي"), TextStyle::HeadlineSmall, color, &window);
    layout->addWidget(label);
    window.show();
    // initTestCase left the light look in force, so the first colour must match the light value.
    QCOMPARE(label->palette().color(QPalette::WindowText), light);
    QCOMPARE(label->font().pixelSize(), currentTheme().font(TextStyle::HeadlineSmall).pixelSize());

    // Changing the theme alone must change the label's shown colour, palette and font weight.
    setCurrentTheme(AppTheme::build(AppTheme::defaultAccent(), true));
    QCOMPARE(label->shownColor(), dark);
    QCOMPARE(label->palette().color(QPalette::WindowText), dark);
    QCOMPARE(label->font().weight(), currentTheme().font(TextStyle::HeadlineSmall).weight());
    // Switching back to light also leaves the theme as initTestCase set it for the tests after
    // this one.
    setCurrentTheme(AppTheme::build(AppTheme::defaultAccent(), false));
    QCOMPARE(label->palette().color(QPalette::WindowText), light);
}

void TestKit::elidedLabelCutsOnlyWhatItShows()
{
    QWidget window;
    window.resize(400, 60);
    auto* layout = new QHBoxLayout(&window);
    const QString name = QStringLiteral("محمد عبد الرحمن إبراهيم السيد الشاذلي");
    auto* label = new TextLabel(name, TextStyle::TitleMedium, TextColor::Role::TextPrimary, &window);
    label->setElided(true);
    layout->addWidget(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A long text never widens its row.
    QCOMPARE(label->minimumSizeHint().width(), 0);
    QCOMPARE(label->shownText(), name);

    // QTRY_VERIFY waits until the layout has resized the label to the narrower window.
    window.resize(120, 60);
    QTRY_VERIFY(label->width() <= 120);
    QVERIFY(label->shownText() != name);
    // The shown text is cut and ends with an ellipsis, while text() still holds the full name.
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(label->text(), name);
}

// QTEST_MAIN supplies main() with the QApplication the widgets need. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestKit)
#include "test_kit.moc"
