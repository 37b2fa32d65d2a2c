// The return page on screen: the pieces each line can still give back, what a
// confirmed return stores (stock, refund, debt, the message), the cap at the
// sale's total, the ways out that store nothing, one return per press, two
// pages on one sale, a failing store that keeps the choices, and the keys.
#include "core/base/helpers.h"
#include "core/db/areas/data_areas.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/text_label.h"
#include "ui/screens/sales/return_screen.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// Drives a ReturnScreen for one stored sale and checks what it shows and what it writes back to
// the shop database. Each test gets a fresh ScreenHarness from init(), stores a sale with sell(),
// and opens the page with open(), which waits until the page has read how many pieces can still
// come back. Confirm dialogs are answered ahead of time with Dialogs::setNextAnswer or handled by
// an opened hook. Results are read from the database and from the page's finished signal, whose
// std::optional<bool> payload must be registered as a metatype here so the spy can hand it back
// through value<>().
Q_DECLARE_METATYPE(std::optional<bool>)

namespace
{

// Expected button text once at least one piece is chosen; the dialog's confirm button and the
// button's accessible name are expected to use the same words.
const QString kConfirm = QStringLiteral("تأكيد الإرجاع");
// Expected button text while nothing is chosen, when the button is also disabled.
const QString kChoose = QStringLiteral("اختر كمية للإرجاع");
// Start of the success message; a pay-back sentence is appended when the refund exceeds the
// customer's debt.
const QString kStored = QStringLiteral("تم تسجيل المرتجع وإرجاع الكمية للمخزون");

// Formats with the currency from the settings, so expected texts match what the page formats
// whatever that setting is.
QString amount(double value)
{
    return helpers::formatCurrency(value, SettingsService::instance().get(settings::kCurrency));
}

} // namespace

// Each private slot is one Qt Test case, run in order between init() and cleanup().
class TestReturnScreen : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every test, so no page or message carries over from one case to the next.
    std::unique_ptr<ScreenHarness> m_harness;
    qint64 m_product = 0;
    // Set only when sell() is given a debt of zero or more; otherwise it keeps its last value and
    // the sale has no customer.
    qint64 m_customer = 0;
    Sale m_sale;
    // Read back from the store after the sale, so each line carries the id that return rows point
    // at through sale_item_id.
    QList<SaleItem> m_lines;

    // Stores a sale of `quantity` pieces at `price` (of the size M when
    // `variant`), with `discount` off its total; a customer owes `debt` of it
    // when `debt` >= 0. With `lineCount` the same line is sold that often.
    void sell(double price, int quantity, bool variant = false, double discount = 0, double debt = -1,
              int lineCount = 1)
    {
        // Without a size the product starts with 10 in stock, which is why selling 2 leaves 8 in
        // waysOutStoreNothing.
        m_product = variant ? shop::addProduct(QStringLiteral("Shirt"), price, 1, 0, {{QStringLiteral("M"), 10}})
                            : shop::addProduct(QStringLiteral("Shirt"), price, 1, 10);
        std::optional<qint64> customer;
        if (debt >= 0)
            customer = m_customer = shop::addCustomer(QStringLiteral("Nour"));
        const std::optional<qint64> variantId =
            variant ? std::optional<qint64>(shop::variantId(m_product, QStringLiteral("M"))) : std::nullopt;
        const SaleItem line = shop::line(m_product, quantity, price, variantId,
                                         variant ? QStringLiteral("M") : QString(), QStringLiteral("Shirt"));
        // The total is the sold value minus the discount: sell(100, 2, false, 20) stores 200 - 20
        // = 180, and sell(100, 2, false, 100) stores 100, the total that the refund is capped at.
        Sale sale = shop::sale(price * quantity * lineCount - discount, customer);
        sale.discount = discount;
        const QList<SaleItem> lines(lineCount, line);
        // A customerless sale passes -1 as debt, clamped here to 0.
        m_sale = awaitResult(DataAreas::shared().sales.storeSale(sale, lines, customer, std::max(debt, 0.0)));
        m_lines = awaitResult(DataAreas::shared().sales.getSaleItems(*m_sale.id));
    }

    // Stores an earlier return of `pieces` of the first line at its unit price.
    void returnBefore(int pieces)
    {
        // Only the first line gets an earlier return, and its refund is the undiscounted unit
        // price times the pieces.
        const SaleItem& line = m_lines.first();
        awaitResult(DataAreas::shared().sales.storeReturn(
            shop::returnOf(*m_sale.id, line.unitPrice * pieces, m_sale.customerId), {shop::returnLine(line, pieces)}));
    }

    ReturnScreen* open()
    {
        auto* page = new ReturnScreen(ScreenHarness::context(), m_sale, m_lines);
        m_harness->show(page);
        // The window must be active for focus, Tab and key clicks in the keyboard test to reach
        // the page.
        QApplication::setActiveWindow(m_harness->window());
        if (!QTest::qWaitForWindowActive(m_harness->window()))
            qWarning("the test window is not active");
        // The returned pieces are read asynchronously; a timeout only warns, so the checks that
        // follow fail with their own message.
        if (!QTest::qWaitFor([page] { return page->draft().isLoaded(); }, 5000))
            qWarning("the returned pieces were never read");
        return page;
    }

    // Returns the first match by object name, so on a two-line page it finds just one of the
    // controls.
    template <typename T = QWidget>
    static T* child(QWidget* root, const char* name)
    {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
    static QString textOf(QWidget* root, const char* name) { return child<TextLabel>(root, name)->text(); }
    static KitButton* confirmButton(QWidget* page) { return child<KitButton>(page, "confirmReturnButton"); }
    static IconButton* plus(QWidget* page) { return child<IconButton>(page, "plusButton"); }
    static IconButton* minus(QWidget* page) { return child<IconButton>(page, "minusButton"); }
    // Extra presses past the returnable count change nothing, which the first data row relies on.
    static void press(QWidget* button, int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }

    int returns() { return shop::count(QStringLiteral("returns")); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        // Resetting the harness first removes the pages of this case before the next case opens
        // its own.
        m_harness.reset();
        m_lines.clear();
    }

    void linesShowWhatCanStillComeBack_data()
    {
        QTest::addColumn<int>("sold");
        QTest::addColumn<int>("returnedBefore");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("returnable");
        QTest::addColumn<int>("selected");

        // 3 sold minus 1 returned leaves 2; five presses on plus stop at 2 and disable plus.
        QTest::newRow("3 sold, 1 returned: plus stops at 2") << 3 << 1 << 5 << 2 << 2;
        QTest::newRow("never returned") << 3 << 0 << 1 << 3 << 1;
        // Nothing is returnable, so plus starts disabled, its press does nothing and the selection
        // stays 0.
        QTest::newRow("fully returned: nothing to choose") << 2 << 2 << 1 << 0 << 0;
    }

    void linesShowWhatCanStillComeBack()
    {
        QFETCH(int, sold);
        QFETCH(int, returnedBefore);
        QFETCH(int, presses);
        QFETCH(int, returnable);
        QFETCH(int, selected);
        sell(50, sold, true);
        if (returnedBefore > 0)
            returnBefore(returnedBefore);
        ReturnScreen* page = open();

        QCOMPARE(page->title(), QStringLiteral("إرجاع فاتورة ") + shop::receiptLabelOf(*m_sale.id));
        QCOMPARE(textOf(page, "lineName"), QStringLiteral("Shirt"));
        QCOMPARE(textOf(page, "lineVariant"), QStringLiteral("M - Black"));
        QCOMPARE(textOf(page, "linePieces"),
                 QStringLiteral("المُباع: ") + QString::number(sold) + QStringLiteral(" • قابل للإرجاع: ")
                     + QString::number(returnable));
        QCOMPARE(textOf(page, "linePrice"), amount(50));
        QCOMPARE(minus(page)->isEnabled(), false);
        // Minus is always off at first because nothing is chosen yet; plus is on only while
        // something can still come back.
        QCOMPARE(plus(page)->isEnabled(), returnable > 0);
        QCOMPARE(confirmButton(page)->text(), kChoose);
        QVERIFY(!confirmButton(page)->isEnabled());

        press(plus(page), presses);
        QCOMPARE(textOf(page, "lineSelected"), QString::number(selected));
        QCOMPARE(plus(page)->isEnabled(), selected < returnable);
        QCOMPARE(minus(page)->isEnabled(), selected > 0);
        QCOMPARE(textOf(page, "refundTotal"), amount(50.0 * selected));
        QCOMPARE(confirmButton(page)->text(), selected > 0 ? kConfirm : kChoose);
        QCOMPARE(confirmButton(page)->isEnabled(), selected > 0);
        // The confirm button carries an icon only once a piece is chosen.
        QCOMPARE(confirmButton(page)->iconName().isEmpty(), selected == 0);
    }

    void confirmStoresTheReturn_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("sold");
        QTest::addColumn<bool>("variant");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("debt"); // < 0: a sale without customer
        QTest::addColumn<int>("pieces");
        QTest::addColumn<double>("refund");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<double>("debtAfter");
        QTest::addColumn<double>("payBack"); // 0: no pay-back sentence

        QTest::newRow("2 x 50 gives 100, stock back on product and variant")
            << 50.0 << 2 << true << 0.0 << -1.0 << 2 << 100.0 << false << 0.0 << 0.0;
        // The total is 200 - 20 = 180, but one piece still refunds its full unit price of 100, not
        // a discounted share.
        QTest::newRow("10% discount: still the unit price")
            << 100.0 << 2 << false << 20.0 << -1.0 << 1 << 100.0 << false << 0.0 << 0.0;
        // The total is 200 - 100 = 100; two pieces at 100 would refund 200, so the refund shows
        // 100 and the cap note appears.
        QTest::newRow("half off: capped at the sale's total")
            << 100.0 << 2 << false << 100.0 << -1.0 << 2 << 100.0 << true << 0.0 << 0.0;
        // A zero-priced line still enables confirm once chosen and stores a return of 0.
        QTest::newRow("a free line can come back")
            << 0.0 << 1 << false << 0.0 << -1.0 << 1 << 0.0 << false << 0.0 << 0.0;
        // A refund of 100 against a debt of 80 clears the debt and leaves 100 - 80 = 20 to pay
        // back.
        QTest::newRow("debt 80, return 100: debt 0, 20 paid back")
            << 50.0 << 2 << false << 0.0 << 80.0 << 2 << 100.0 << false << 0.0 << 20.0;
        // A refund of 50 lowers the debt of 80 to 30 and leaves nothing to pay back.
        QTest::newRow("debt 80, return 50: debt 30, nothing paid back")
            << 50.0 << 2 << false << 0.0 << 80.0 << 1 << 50.0 << false << 30.0 << 0.0;
    }

    void confirmStoresTheReturn()
    {
        QFETCH(double, price);
        QFETCH(int, sold);
        QFETCH(bool, variant);
        QFETCH(double, discount);
        QFETCH(double, debt);
        QFETCH(int, pieces);
        QFETCH(double, refund);
        QFETCH(bool, capped);
        QFETCH(double, debtAfter);
        QFETCH(double, payBack);
        sell(price, sold, variant, discount, debt);
        const int productBefore = shop::productQty(m_product);
        ReturnScreen* page = open();
        // The spy is attached before confirming, so the single finished emission is caught.
        QSignalSpy finished(page, &Page::finished);

        press(plus(page), pieces);
        QCOMPARE(textOf(page, "refundTotal"), amount(refund));
        QCOMPARE(child(page, "capNote")->isVisible(), capped);
        if (capped)
            QCOMPARE(textOf(page, "capNote"), QStringLiteral("المبلغ محدود بإجمالي الفاتورة"));
        QVERIFY(confirmButton(page)->isEnabled());
        // Pre-answers the confirm dialog that the button opens.
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QTest::mouseClick(confirmButton(page), Qt::LeftButton);

        QTRY_COMPARE(finished.size(), 1);
        // A stored return ends the page with true.
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
        QString message = kStored;
        if (payBack > 0)
            message += QStringLiteral("، ويُرد للعميل ") + amount(payBack);
        QCOMPARE(m_harness->message(), message);

        const QList<QVariantMap> stored = shop::rows(QStringLiteral("SELECT * FROM returns"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].value(QStringLiteral("sale_id")).toLongLong(), *m_sale.id);
        // The stored total is the capped refund, e.g. 100 in the cap row rather than 2 x 100.
        QCOMPARE(stored[0].value(QStringLiteral("total_amount")).toDouble(), refund);
        QCOMPARE(stored[0].value(QStringLiteral("customer_id")), debt >= 0 ? QVariant(m_customer) : QVariant());
        const QList<QVariantMap> items = shop::rows(QStringLiteral("SELECT * FROM return_items"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].value(QStringLiteral("sale_item_id")).toLongLong(), *m_lines.first().id);
        QCOMPARE(items[0].value(QStringLiteral("quantity")).toInt(), pieces);
        // Return lines store the undiscounted unit price the sale line had.
        QCOMPARE(items[0].value(QStringLiteral("unit_price")).toDouble(), price);
        QCOMPARE(shop::productQty(m_product), productBefore + pieces);
        // The size started at 10, lost the sold pieces and got the returned ones back.
        if (variant)
            QCOMPARE(shop::variantQty(m_product, QStringLiteral("M")), 10 - sold + pieces);
        if (debt >= 0)
            QCOMPARE(shop::scalar(QStringLiteral("SELECT remaining FROM debts")).toDouble(), debtAfter);
        else
            QCOMPARE(shop::count(QStringLiteral("debts")), 0);
    }

    void waysOutStoreNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("back control") << QStringLiteral("back");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("cancel in the dialog") << QStringLiteral("cancel");
        QTest::newRow("dialog closed") << QStringLiteral("close");
    }

    void waysOutStoreNothing()
    {
        QFETCH(QString, way);
        sell(50, 2);
        ReturnScreen* page = open();
        QSignalSpy finished(page, &Page::finished);
        press(plus(page), 1);
        if (way == QStringLiteral("back")) {
            QTest::mouseClick(child(page, "page_back"), Qt::LeftButton);
        } else if (way == QStringLiteral("escape")) {
            QTest::keyClick(plus(page), Qt::Key_Escape);
        } else {
            // The hook runs when the confirm dialog opens: one way clicks its cancel button, the
            // other rejects it as a window close would.
            Dialogs::setOpenedHook([way](QDialog* dialog) {
                if (way == QStringLiteral("cancel"))
                    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("cancelButton")), Qt::LeftButton);
                else
                    dialog->reject();
            });
            QTest::mouseClick(confirmButton(page), Qt::LeftButton);
            // Lets the dialog's result be handled before the page is checked.
            settle();
            // The page stays with its choice.
            QCOMPARE(finished.size(), 0);
            QCOMPARE(textOf(page, "lineSelected"), QStringLiteral("1"));
            QVERIFY(confirmButton(page)->isEnabled());
            // After a refused dialog the page is still open, so it is left through goBack to reach
            // the same final checks as the other ways.
            page->goBack();
        }
        QTRY_COMPARE(finished.size(), 1);
        // Leaving without storing ends the page with an empty optional, not false.
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::optional<bool>());
        QCOMPARE(returns(), 0);
        // 10 in stock minus the 2 sold; the chosen piece never came back.
        QCOMPARE(shop::productQty(m_product), 8);
    }

    void onePressStoresOneReturn()
    {
        sell(50, 3);
        ReturnScreen* page = open();
        QSignalSpy finished(page, &Page::finished);
        press(plus(page), 2);
        // Four answers are queued so that any second confirmation slipping through would be
        // accepted and show up as a second return.
        for (int i = 0; i < 4; ++i)
            Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QTest::mouseClick(confirmButton(page), Qt::LeftButton);

        // While the return is stored nothing confirms, changes or leaves.
        QVERIFY(page->isStoring());
        QVERIFY(!page->isBackEnabled());
        QVERIFY(confirmButton(page)->isBusy());
        QVERIFY(!confirmButton(page)->isEnabled());
        QVERIFY(!plus(page)->isEnabled());
        QVERIFY(!minus(page)->isEnabled());
        // Each of these would confirm again or leave the page if the busy state did not block it.
        QTest::mouseClick(confirmButton(page), Qt::LeftButton);
        QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::mouseClick(child(page, "page_back"), Qt::LeftButton);
        page->confirm();

        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
        // Lets any late work finish before the stored rows are counted.
        settle();
        QCOMPARE(returns(), 1);
        // 10 - 3 sold + 2 returned.
        QCOMPARE(shop::productQty(m_product), 9);
    }

    void aSecondPageOnTheSaleIsRefused()
    {
        sell(50, 2, true);
        ReturnScreen* first = open();
        // Both pages were built from the same sale and lines, so both think 2 pieces can come
        // back.
        ReturnScreen* second = open();
        press(plus(first), 2);
        press(plus(second), 2);

        // The ended page is deleted later: watch its signal, not the page.
        QSignalSpy firstFinished(first, &Page::finished);
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QTest::mouseClick(confirmButton(first), Qt::LeftButton);
        QTRY_COMPARE(firstFinished.size(), 1);
        QCOMPARE(returns(), 1);

        QSignalSpy finished(second, &Page::finished);
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QTest::mouseClick(confirmButton(second), Qt::LeftButton);
        // The store refuses the second page's return because the first one already took the
        // remaining pieces.
        QTRY_COMPARE(m_harness->message(), QStringLiteral("فشل الإرجاع: تجاوزت الكمية المتبقية للإرجاع"));
        QVERIFY(!second->isStoring());
        QVERIFY(second->isBackEnabled());
        // The limits are read again: nothing is left to give back.
        QTRY_COMPARE(textOf(second, "linePieces"), QStringLiteral("المُباع: 2 • قابل للإرجاع: 0"));
        QCOMPARE(textOf(second, "lineSelected"), QStringLiteral("0"));
        QCOMPARE(confirmButton(second)->text(), kChoose);
        QVERIFY(!confirmButton(second)->isEnabled());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(returns(), 1);
        // Only the first page's 2 pieces returned to stock, bringing it back to its starting 10.
        QCOMPARE(shop::productQty(m_product), 10);
        QCOMPARE(shop::variantQty(m_product, QStringLiteral("M")), 10);
    }

    void aFailedStoreKeepsTheChoices()
    {
        sell(50, 3);
        ReturnScreen* page = open();
        QSignalSpy finished(page, &Page::finished);
        press(plus(page), 2);
        // Makes the next insert into return_items fail once, partway through storing the return.
        shop::failOnInsert(QStringLiteral("return_items"), 1);
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QTest::mouseClick(confirmButton(page), Qt::LeftButton);

        QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("فشل الإرجاع: ")));
        QVERIFY(!page->isStoring());
        QVERIFY(page->isBackEnabled());
        QCOMPARE(textOf(page, "lineSelected"), QStringLiteral("2"));
        QVERIFY(confirmButton(page)->isEnabled());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(returns(), 0);
        // Still 10 - 3 = 7 and no return row, so the failed attempt left no partial return behind.
        QCOMPARE(shop::productQty(m_product), 7);

        // Once the trouble is gone the same choice is stored.
        shop::clearFailures(QStringLiteral("return_items"));
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QTest::mouseClick(confirmButton(page), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(returns(), 1);
        // The kept choice of 2 is stored on the second try: 7 + 2 = 9.
        QCOMPARE(shop::productQty(m_product), 9);
    }

    void aFailedReadShowsTheProblemWithRetry()
    {
        sell(50, 2);
        // With the table renamed, reading the already returned pieces fails.
        shop::exec(QStringLiteral("ALTER TABLE return_items RENAME TO return_items_away"));
        // Built directly rather than through open(), which would wait for a load that cannot
        // succeed.
        auto* page = new ReturnScreen(ScreenHarness::context(), m_sale, m_lines);
        m_harness->show(page);
        QTRY_VERIFY(page->problemState());
        QVERIFY(!page->draft().isLoaded());
        QVERIFY(!confirmButton(page)->isEnabled());

        shop::exec(QStringLiteral("ALTER TABLE return_items_away RENAME TO return_items"));
        // Retry reads again after the table is back under its name.
        QTest::mouseClick(page->problemState()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(page->draft().isLoaded());
        // The problem state is removed once the read succeeds, and the content is shown instead.
        QVERIFY(!page->problemState());
        QVERIFY(child(page, "returnContent")->isVisible());
        QVERIFY(plus(page)->isEnabled());
    }

    void keysAndAccessibleNames()
    {
        // Two lines, so Tab has somewhere to go past the first.
        sell(50, 3, false, 0, -1, 2);
        ReturnScreen* page = open();
        // Both lines have their own plus and minus buttons; index 0 and 1 are taken to follow line
        // order.
        const QList<IconButton*> pluses = findAll<IconButton>(page, QStringLiteral("plusButton"));
        const QList<IconButton*> minuses = findAll<IconButton>(page, QStringLiteral("minusButton"));
        QCOMPARE(pluses.size(), 2);

        // Tab reaches every control that is on.
        pluses[0]->setFocus();
        QTest::keyClick(pluses[0], Qt::Key_Tab);
        // Tab skips the first line's minus because it is disabled with nothing chosen, landing on
        // the second line's plus.
        QCOMPARE(QApplication::focusWidget(), pluses[1]);

        // + and - work on the line that holds the focus.
        QTest::keyClick(pluses[1], Qt::Key_Plus);
        QTest::keyClick(pluses[1], Qt::Key_Plus);
        // Only the focused line, index 1, changed; the first stays at 0.
        QCOMPARE(page->draft().selected(1), 2);
        QCOMPARE(page->draft().selected(0), 0);
        // Sent to whatever holds the focus now, showing that minus acts on the focused line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
        QCOMPARE(page->draft().selected(1), 1);
        QVERIFY(pluses[1]->toolTip().contains(QLatin1Char('+')));
        QVERIFY(minuses[1]->toolTip().contains(QLatin1Char('-')));

        // Ctrl+Enter asks with the dialog's own words.
        QStringList shown;
        Dialogs::setOpenedHook([&shown](QDialog* dialog) {
            shown << dialog->accessibleName();
            for (auto* label : dialog->findChildren<TextLabel*>())
                shown << label->text();
            auto* yes = dialog->findChild<KitButton*>(QStringLiteral("confirmButton"));
            auto* no = dialog->findChild<KitButton*>(QStringLiteral("cancelButton"));
            shown << no->text() << yes->text();
            // Records a marker when the dialog's confirm button is not the Danger variant, so the
            // check below fails.
            if (yes->variant() != KitButton::Variant::Danger)
                shown << QStringLiteral("not red");
            // Cancelling keeps the test from storing a return.
            QTest::mouseClick(no, Qt::LeftButton);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(shown.contains(QStringLiteral("إلغاء")));
        QVERIFY(shown.contains(kConfirm));
        QVERIFY(shown.contains(QStringLiteral("سيتم إرجاع الكمية للمخزون وتسجيل عملية المرتجع. هل أنت متأكد؟")));
        QVERIFY(!shown.contains(QStringLiteral("not red")));
        QCOMPARE(returns(), 0);

        // Assistive technology reads every control by its words.
        auto name = [](QWidget* widget) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name(pluses[0]), QStringLiteral("زيادة"));
        QCOMPARE(name(minuses[0]), QStringLiteral("إنقاص"));
        QCOMPARE(name(confirmButton(page)), kConfirm);
        // After +, + and - one piece at 50 is chosen, and the refund label is read out as its
        // amount.
        QCOMPARE(name(child(page, "refundTotal")), amount(50));
    }

    void looks()
    {
        // The same cap setup as the capped data row (total 200 - 100 = 100), so the cap note is in
        // the screenshot.
        sell(100, 2, true, 100);
        ReturnScreen* page = open();
        m_harness->screenshot(QStringLiteral("return_nothing_chosen_light"));
        press(plus(page), 2);
        QVERIFY(child(page, "capNote")->isVisible());
        m_harness->screenshot(QStringLiteral("return_light"));
        ScreenHarness::applyLook(true);
        m_harness->screenshot(QStringLiteral("return_dark"));
        QCOMPARE(child<TextLabel>(page, "lineVariant")->shownColor(), QColor(0x8B, 0x7B, 0xFF));
        // Switches back to the light look, and the label's colour is checked again to show it
        // follows the change.
        ScreenHarness::applyLook(false);
        QCOMPARE(child<TextLabel>(page, "lineVariant")->shownColor(), QColor(0x6C, 0x5C, 0xE7));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReturnScreen)
#include "test_return_screen.moc"
