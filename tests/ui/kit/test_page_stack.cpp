// Pages pushed over a window: the result the opener awaits, stacking, and what
// lies beneath while a page is open.
#include "core/theme/fonts.h"
#include "support/test_env.h"
#include "ui/kit/page_stack.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <functional>

// Both types become QTest data columns in pageEndsWithResult, which needs them registered as
// metatypes.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::function<void(Page*)>)

namespace
{

// A window laid out as the application's: its content sits in its layout.
struct Window
{
    // The content fills the window with zero margins, as the application's own windows do. A page
    // pushed over it should cover the whole window and hide the content.
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new QLabel(QStringLiteral("content"));
        layout->addWidget(content);
        window.resize(800, 600);
        window.show();
    }

    QWidget window;
    QLabel* content = nullptr;
};

// The back control is found by its object name. The result is null if a page has no child of that
// name.
QAbstractButton* backButton(Page* page)
{
    return page->findChild<QAbstractButton*>(QStringLiteral("page_back"));
}

} // namespace

class TestPageStack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // Any failure to load the fonts stops the whole case, with the reason taken from `error`.
        QVERIFY2(Fonts::load(&error), qPrintable(error));
    }

    void pageEndsWithResult_data()
    {
        // Each row is one way of ending a page, paired with what the task from PageStack::push
        // yields. finish gives its flag, finish() alone gives true, and leaving any other way
        // gives an empty optional.
        QTest::addColumn<std::function<void(Page*)>>("close");
        QTest::addColumn<std::optional<bool>>("expected");

        QTest::newRow("finish") << std::function<void(Page*)>([](Page* p) { p->finish(); })
                                << std::optional<bool>(true);
        QTest::newRow("finish false") << std::function<void(Page*)>([](Page* p) { p->finish(false); })
                                      << std::optional<bool>(false);
        QTest::newRow("back control") << std::function<void(Page*)>([](Page* p) { backButton(p)->click(); })
                                      << std::optional<bool>();
        QTest::newRow("escape") << std::function<void(Page*)>([](Page* p) { QTest::keyClick(p, Qt::Key_Escape); })
                                << std::optional<bool>();
        // Escape typed into a child of the body must still end the page. The field is found by the
        // name pageEndsWithResult gives it.
        QTest::newRow("escape from a field in the body") << std::function<void(Page*)>([](Page* p) {
            auto* field = p->body()->findChild<QWidget*>(QStringLiteral("field"));
            QTest::keyClick(field, Qt::Key_Escape);
        }) << std::optional<bool>();
        // Deleting the page outright must still complete the opener's task, not leave it waiting.
        QTest::newRow("destroyed") << std::function<void(Page*)>([](Page* p) { delete p; }) << std::optional<bool>();
        QTest::newRow("second finish ignored") << std::function<void(Page*)>([](Page* p) {
            // Only the first finish counts. The later finish(true) and goBack are ignored, so the
            // result stays false.
            p->finish(false);
            p->finish(true);
            p->goBack();
        }) << std::optional<bool>(false);
        // A page whose work is stored reports it however it is left.
        QTest::newRow("back result on the back control") << std::function<void(Page*)>([](Page* p) {
            // setBackResult replaces the empty result of leaving with a stored value. The next two
            // rows apply it to Escape and deletion.
            p->setBackResult(true);
            backButton(p)->click();
        }) << std::optional<bool>(true);
        QTest::newRow("back result on escape") << std::function<void(Page*)>([](Page* p) {
            p->setBackResult(true);
            QTest::keyClick(p, Qt::Key_Escape);
        }) << std::optional<bool>(true);
        QTest::newRow("back result when destroyed") << std::function<void(Page*)>([](Page* p) {
            p->setBackResult(true);
            delete p;
        }) << std::optional<bool>(true);
        // While going back is blocked, neither the control nor Escape ends the
        // page; once allowed again, they do.
        QTest::newRow("blocked back") << std::function<void(Page*)>([](Page* p) {
            // A failing QVERIFY inside this lambda returns from the lambda only, but the failure
            // is still recorded. The final Escape ends the page with the back result, false.
            p->setBackEnabled(false);
            QVERIFY(!backButton(p)->isEnabled());
            backButton(p)->click();
            QTest::keyClick(p, Qt::Key_Escape);
            p->goBack();
            QVERIFY(!p->isFinished());
            p->setBackResult(false);
            p->setBackEnabled(true);
            QTest::keyClick(p, Qt::Key_Escape);
        }) << std::optional<bool>(false);
    }

    void pageEndsWithResult()
    {
        QFETCH(std::function<void(Page*)>, close);
        QFETCH(std::optional<bool>, expected);

        // The body holds a line edit named "field", which one data row looks up. guard tells
        // whether the page has been deleted once it ends.
        Window w;
        auto* page = new Page(QStringLiteral("title"));
        auto* body = new QWidget;
        auto* field = new QLineEdit(body);
        field->setObjectName(QStringLiteral("field"));
        page->setBody(body);
        QPointer<Page> guard(page);

        auto task = PageStack::push(w.content, page);
        QCOMPARE(PageStack::topPage(w.content), page);
        // While open, the page covers the whole window and the content beneath it is hidden.
        QCOMPARE(page->geometry(), w.window.rect());
        QVERIFY(page->isVisible());
        QVERIFY(!w.content->isVisible());

        close(page);
        // waitFor runs the event loop until the task completes.
        const std::optional<bool> result = QCoro::waitFor(std::move(task));
        QCOMPARE(result, expected);
        // The page may be deleted only on a later turn of the event loop, so the check retries
        // until guard is null.
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(PageStack::topPage(w.content), nullptr);
        QVERIFY(w.content->isVisible());
    }

    void pagesStack()
    {
        Window w;
        auto* lower = new Page(QStringLiteral("lower"));
        auto lowerTask = PageStack::push(w.content, lower);

        // A page pushes another from inside itself.
        auto* upper = new Page(QStringLiteral("upper"));
        // Pushing onto a page, rather than onto the content, adds to the same stack, so topPage
        // and depth seen from the content count both pages.
        auto upperTask = PageStack::push(lower, upper);
        QCOMPARE(PageStack::topPage(w.content), upper);
        QCOMPARE(PageStack::depth(w.content), 2);
        QVERIFY(!lower->isVisible());

        upper->finish(true);
        QCOMPARE(QCoro::waitFor(std::move(upperTask)), std::optional<bool>(true));
        // When the upper page ends, the lower one shows again, but the content stays hidden under
        // it.
        QCOMPARE(PageStack::topPage(w.content), lower);
        QVERIFY(lower->isVisible());
        QVERIFY(!w.content->isVisible());

        backButton(lower)->click();
        QCOMPARE(QCoro::waitFor(std::move(lowerTask)), std::optional<bool>());
        QCOMPARE(PageStack::depth(w.content), 0);
        QVERIFY(w.content->isVisible());
    }

    // When a page ends, the keyboard goes back to the control that had it
    // before the page opened, beneath a shell or beneath another page.
    void focusReturnsToWhereItWas()
    {
        // The window must be active before a widget in it can take keyboard focus. Without that,
        // the focus checks below would see nothing to restore.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* content = new QWidget;
        auto* contentLayout = new QVBoxLayout(content);
        auto* first = new QLineEdit;
        auto* second = new QLineEdit;
        contentLayout->addWidget(first);
        contentLayout->addWidget(second);
        layout->addWidget(content);
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        // Focus changes arrive through events, hence QTRY_COMPARE here and in the waits below.
        QTRY_COMPARE(QApplication::focusWidget(), second);

        auto* lower = new Page(QStringLiteral("lower"));
        auto* lowerBody = new QWidget;
        auto* lowerField = new QLineEdit(lowerBody);
        lower->setBody(lowerBody);
        auto lowerTask = PageStack::push(content, lower);
        lowerField->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), lowerField);

        auto* upper = new Page(QStringLiteral("upper"));
        auto upperTask = PageStack::push(lower, upper);
        // The upper page takes focus into itself, or onto itself when it has no focusable child.
        QTRY_VERIFY(upper->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == upper);
        upper->finish(true);
        QCoro::waitFor(std::move(upperTask));
        // Each ending hands focus back one level: first to the lower page's field, then to
        // `second` in the content.
        QTRY_COMPARE(QApplication::focusWidget(), lowerField);

        lower->goBack();
        QCoro::waitFor(std::move(lowerTask));
        QTRY_COMPARE(QApplication::focusWidget(), second);
    }

    void lowerPageEndingFirstKeepsContentHidden()
    {
        Window w;
        auto* lower = new Page(QStringLiteral("lower"));
        auto lowerTask = PageStack::push(w.content, lower);
        auto* upper = new Page(QStringLiteral("upper"));
        auto upperTask = PageStack::push(lower, upper);

        // The lower page may end while the upper one is still open. Its task completes, but the
        // content stays hidden until the stack is empty.
        lower->finish(true);
        QCOMPARE(QCoro::waitFor(std::move(lowerTask)), std::optional<bool>(true));
        QCOMPARE(PageStack::topPage(w.content), upper);
        QVERIFY(!w.content->isVisible());

        upper->finish(true);
        QCOMPARE(QCoro::waitFor(std::move(upperTask)), std::optional<bool>(true));
        QVERIFY(w.content->isVisible());
    }

    void pageFollowsWindowSize()
    {
        Window w;
        auto* page = new Page(QStringLiteral("title"));
        auto task = PageStack::push(w.content, page);
        // The page follows the window's resize. The check retries, since the new size reaches the
        // page through events.
        w.window.resize(1024, 700);
        QTRY_COMPARE(page->geometry(), QRect(0, 0, 1024, 700));
        // The task is completed before `w` goes out of scope.
        page->finish();
        QCoro::waitFor(std::move(task));
    }

    void titleBarReachesAccessibility()
    {
        Window w;
        auto* page = new Page(QStringLiteral("title"));
        auto task = PageStack::push(w.content, page);
        // The title changes after the push, so the label is checked for the new text, not the one
        // given at construction.
        page->setTitle(QStringLiteral("renamed"));

        QAccessibleInterface* back = QAccessible::queryAccessibleInterface(backButton(page));
        QVERIFY(back);
        QCOMPARE(back->role(), QAccessible::Button);
        // The back control is a plain button to assistive tools, named with the Arabic word the
        // page gives it.
        QCOMPARE(back->text(QAccessible::Name), QStringLiteral("رجوع"));
        auto* title = page->findChild<QLabel*>(QStringLiteral("page_title"));
        QCOMPARE(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name), QStringLiteral("renamed"));

        // Pressing through the accessibility action acts like a click on back, so the task ends
        // with an empty result.
        back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<bool>());
    }
};

QTEST_MAIN(TestPageStack)
#include "test_page_stack.moc"
