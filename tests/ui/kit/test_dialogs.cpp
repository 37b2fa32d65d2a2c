// Dialogs stand inside their window: a scrim over the whole window takes the
// page's mouse input while a dialog is open, Tab stays in the dialog, and the
// page gets its input and focus back once the dialog is answered. All dialogs
// lay their rows out alike; an invoice's line amounts end where its total does.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "support/test_env.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/scrim.h"
#include "ui/kit/text_label.h"
#include "ui/screens/customers/customer_history_screen.h"

// Both tests open a dialog through the kit and inspect it from Dialogs' opened hook while it is
// still showing.
class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test.
    void cleanup();

    void dialogStandsOnAScrimInsideItsWindow();
    void invoiceAmountsLineUpWithTheTotal();

private:
    TestEnv m_env;
};

void TestDialogs::cleanup()
{
    // Clears the opened hook, so a hook set by one test cannot fire in the next.
    Dialogs::resetTestHooks();
}

void TestDialogs::dialogStandsOnAScrimInsideItsWindow()
{
    QWidget window;
    window.resize(700, 500);
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* pageButton = new QPushButton(QStringLiteral("page"), &window);
    // The tall button gives a point near its bottom that lies far from the centred dialog, so a
    // click there lands on the scrim and not on the dialog.
    pageButton->setMinimumHeight(300);
    column->addWidget(field);
    column->addWidget(pageButton);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus is placed on the field first, so the test can check later that it comes back to the
    // field.
    field->setFocus();
    QSignalSpy pageClicks(pageButton, &QAbstractButton::clicked);
    // A point of the page button far from the centred dialog.
    const QPoint onPage = pageButton->mapTo(&window, QPoint(10, pageButton->height() - 10));

    // These start values fail the checks below if the hook never runs or finds no scrim.
    bool isChild = false;
    bool topLevel = true;
    QRect scrimArea;
    QRect scrimAfterResize;
    bool dialogInside = false;
    QWidget* hit = nullptr;
    int clicksThroughScrim = -1;
    bool focusStayed = true;
    // The hook runs while the dialog is open; it makes every measurement and then answers the
    // dialog with Escape.
    Dialogs::setOpenedHook([&](QDialog* dialog) {
        isChild = !dialog->isWindow() && window.isAncestorOf(dialog);
        topLevel = QApplication::topLevelWidgets().contains(dialog);
        auto* scrim = qobject_cast<Scrim*>(dialog->parentWidget());
        if (!scrim)
            return;
        scrimArea = scrim->isVisible() ? scrim->geometry() : QRect();
        dialogInside = scrim->rect().contains(dialog->geometry());
        // childAt tells which widget owns the point; it must be the scrim, not the page button.
        hit = window.childAt(onPage);
        // The click goes through the window handle, so it follows normal event delivery to
        // whichever widget is at that point.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onPage);
        clicksThroughScrim = int(pageClicks.count());
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Tab);
            // After every Tab, the window's focus widget must still be inside the dialog.
            focusStayed = focusStayed && dialog->isAncestorOf(window.focusWidget());
        }
        // The window is resized while the dialog is open, to check that the scrim grows with the
        // window.
        window.resize(900, 640);
        scrimAfterResize = scrim->geometry();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // waitFor spins the event loop until the confirm task ends; the hook fires inside that loop.
    const bool answer = QCoro::waitFor(
        confirm(pageButton, QStringLiteral("حذف العميل"), QStringLiteral("هل أنت متأكد؟"), QStringLiteral("حذف")));

    // Escape rejects the dialog, so confirm returns false.
    QVERIFY(!answer);
    QVERIFY(isChild);
    QVERIFY(!topLevel);
    QCOMPARE(scrimArea, QRect(QPoint(0, 0), QSize(700, 500)));
    QCOMPARE(scrimAfterResize, QRect(QPoint(0, 0), QSize(900, 640)));
    QVERIFY(dialogInside);
    QVERIFY(qobject_cast<Scrim*>(hit));
    QCOMPARE(clicksThroughScrim, 0);
    QVERIFY(focusStayed);

    // Answered: the scrim goes with the dialog, the page has its focus and input back.
    QTRY_VERIFY(!window.findChild<Scrim*>());
    QCOMPARE(window.focusWidget(), field);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onPage);
    // One click now, because the click made while the dialog was open never reached the button.
    QCOMPARE(pageClicks.count(), 1);
}

void TestDialogs::invoiceAmountsLineUpWithTheTotal()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    Sale sale;
    sale.id = 7;
    // The total matches the lines: 2 × 120.25 + 1050 = 1290.5.
    sale.totalAmount = 1290.5;
    SaleItem shirt;
    shirt.productName = QStringLiteral("قميص قطن");
    shirt.quantity = 2;
    shirt.unitPrice = 120.25;
    SaleItem coat;
    coat.productName = QStringLiteral("معطف");
    coat.quantity = 1;
    coat.unitPrice = 1050;
    QPointer<InvoiceDetailsDialog> dialog =
        new InvoiceDetailsDialog(sale, {shirt, coat}, QStringLiteral("ج.م"), &window);
    QRect total;
    QList<QRect> amounts;
    Dialogs::setOpenedHook([&](QDialog* opened) {
        // Where the text ends, in the dialog's coordinates.
        auto right = [opened](QLabel* label) {
            const QRect box(label->mapTo(opened, QPoint(0, 0)), label->size());
            const int width = label->fontMetrics().horizontalAdvance(label->text());
            // A right-aligned label's text ends at its box's right edge. Any other label's text
            // starts at the left of the box, so it ends one text advance further on.
            return label->alignment() & Qt::AlignRight ? box : QRect(box.topLeft(), QSize(width, box.height()));
        };
        total = right(opened->findChild<QLabel*>(QStringLiteral("invoiceTotal")));
        for (QLabel* amount : opened->findChildren<QLabel*>(QStringLiteral("lineAmount")))
            amounts.append(right(amount));
        opened->reject();
    });
    // run returns once the hook has rejected the dialog.
    QCoro::waitFor(Dialogs::run(dialog));
    QCOMPARE(amounts.size(), 2);
    for (const QRect& amount : amounts) {
        // Every line amount must end at the same x as the total.
        QCOMPARE(amount.right(), total.right());
    }
    // If the dialog was already deleted, the QPointer gives null, and deleting null does nothing.
    delete dialog.data();
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
