// The errands of the counter besides a sale, driven with keys only from the
// section where they start: a return of one piece from the sales history, a
// delivery of one size from the suppliers, and a debt paid from the customers.
// Each ends with what the shop's file holds.
#include "core/db/areas/data_areas.h"
#include "support/db_fixture.h"
#include "support/demo_customers.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/page_stack.h"
#include "ui/screens/buying/purchase_screen.h"
#include "ui/screens/buying/suppliers_screen.h"
#include "ui/screens/customers/customers_screen.h"
#include "ui/screens/customers/debt_payment_dialog.h"
#include "ui/screens/sales/return_screen.h"
#include "ui/screens/sales/sales_screen.h"
#include "ui/screens/selling/product_picker_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <memory>

namespace
{

QWidget* focused()
{
    return QApplication::focusWidget();
}

QString focusName()
{
    return focused() ? focused()->objectName() : QString();
}

// Whether the keyboard is in the control named `name` (a field's editor).
bool focusIn(const QString& name)
{
    for (QWidget* w = focused(); w; w = w->parentWidget()) {
        if (w->objectName() == name)
            return true;
    }
    return false;
}

} // namespace

class TestKeyboardFlows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;

    void showSection(QWidget* screen)
    {
        m_harness->show(screen);
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
    }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(focused());
        QTest::keyClick(focused(), Qt::Key(key), modifiers);
    }

    static void type(const QString& text)
    {
        QVERIFY(focused());
        QTest::keyClicks(focused(), text);
    }

    // Tab until the control named `name` has the keyboard, as a user looks
    // for it: it must be reached within a few stops.
    static void tabTo(const QString& name)
    {
        for (int i = 0; i < 12 && focusName() != name; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focusName(), name);
    }

    // The widget of type T the keyboard is in, if any.
    template <typename T>
    static T* around()
    {
        for (QWidget* w = focused(); w; w = w->parentWidget()) {
            if (auto* found = qobject_cast<T*>(w))
                return found;
        }
        return nullptr;
    }

    template <typename T>
    T* top()
    {
        return qobject_cast<T*>(PageStack::topPage(m_harness->window()));
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }
    void cleanup() { m_harness.reset(); }

    // Sales history → the invoice's return → one piece of the size M back.
    void returnOfOnePiece()
    {
        const qint64 product = shop::addProduct(QStringLiteral("Shirt"), 120, 60, 0, {{QStringLiteral("M"), 5}});
        const SaleItem line = shop::line(product, 2, 120, shop::variantId(product, QStringLiteral("M")),
                                         QStringLiteral("M"), QStringLiteral("Shirt"));
        const qint64 saleId =
            awaitResult(DataAreas::shared().sales.insertSale(shop::sale(240), {line}, std::nullopt, 0.0));

        auto* sales = new SalesScreen(ScreenHarness::context());
        showSection(sales);
        QTRY_VERIFY(focusIn(QStringLiteral("salesSearch")));
        type(QString::number(saleId));
        QTRY_VERIFY(sales->findChild<QWidget*>(QStringLiteral("returnButton")));
        press(Qt::Key_Down);
        tabTo(QStringLiteral("returnButton"));
        press(Qt::Key_Return);

        QTRY_VERIFY(top<ReturnScreen>());
        ReturnScreen* page = top<ReturnScreen>();
        QTRY_VERIFY(page->draft().isLoaded());
        QTRY_VERIFY(page->isAncestorOf(focused()));
        QTRY_COMPARE(focusName(), QStringLiteral("plusButton"));
        press(Qt::Key_Plus);
        QCOMPARE(page->draft().selected(0), 1);
        tabTo(QStringLiteral("confirmReturnButton"));
        press(Qt::Key_Return);
        // The return is asked for once more.
        QTRY_VERIFY(focusIn(QStringLiteral("confirmDialog")));
        tabTo(QStringLiteral("confirmButton"));
        press(Qt::Key_Return);

        QTRY_COMPARE(shop::count(QStringLiteral("returns")), 1);
        QCOMPARE(shop::variantQty(product, QStringLiteral("M")), 4);
        QCOMPARE(shop::productQty(product), 4);
        QTRY_COMPARE(PageStack::depth(m_harness->window()), 0);
    }

    // Suppliers → receive → the product picked by typing → its size L → four pieces.
    void deliveryOfOneSize()
    {
        const qint64 product =
            shop::addProduct(QStringLiteral("Shirt"), 120, 60, 0, {{QStringLiteral("M"), 3}, {QStringLiteral("L"), 2}});
        shop::exec(
            QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('Delta', '2025-01-01T00:00:00.000')"));

        auto* suppliers = new SuppliersScreen(ScreenHarness::context());
        showSection(suppliers);
        QTRY_VERIFY(suppliers->findChild<QWidget*>(QStringLiteral("cardReceiveButton")));
        QTRY_VERIFY(focused() && suppliers->isAncestorOf(focused()));
        press(Qt::Key_Down);
        tabTo(QStringLiteral("cardReceiveButton"));
        press(Qt::Key_Return);

        QTRY_VERIFY(top<PurchaseScreen>());
        QTRY_COMPARE(focusName(), QStringLiteral("addProductButton"));
        press(Qt::Key_Return);
        QTRY_VERIFY(focusIn(QStringLiteral("productPicker")));
        auto* picker = around<ProductPickerDialog>();
        QVERIFY(picker);
        type(QStringLiteral("Shirt"));
        QTRY_VERIFY(!picker->isSearching() && !picker->rows().isEmpty());
        press(Qt::Key_Down);
        QCOMPARE(focusName(), QStringLiteral("productRow"));
        press(Qt::Key_Return);
        // The sizes of the product: Down to L, the second.
        QTRY_VERIFY(focusIn(QStringLiteral("variantPicker")));
        for (int i = 0; i < 3 && !focused()->accessibleName().startsWith(QLatin1Char('L')); ++i)
            press(Qt::Key_Down);
        QVERIFY(focused()->accessibleName().startsWith(QLatin1Char('L')));
        press(Qt::Key_Return);

        QTRY_VERIFY(focusIn(QStringLiteral("quantityField")));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("4"));
        tabTo(QStringLiteral("confirmPurchaseButton"));
        press(Qt::Key_Return);

        QTRY_COMPARE(shop::count(QStringLiteral("purchases")), 1);
        QCOMPARE(shop::variantQty(product, QStringLiteral("L")), 6);
        QCOMPARE(shop::variantQty(product, QStringLiteral("M")), 3);
        QCOMPARE(shop::productQty(product), 9);
    }

    // Customers → the owing customer found by typing → "سداد" → 49.50 paid.
    void debtPayment()
    {
        const demo::Customers customers = demo::fillDemoCustomers();
        auto* screen = new CustomersScreen(ScreenHarness::context());
        showSection(screen);
        QTRY_VERIFY(focused() && screen->isAncestorOf(focused()));
        type(QStringLiteral("Ahmed"));
        QTRY_COMPARE(screen->findChildren<QWidget*>(QStringLiteral("payLink")).size(), 1);
        press(Qt::Key_Down);
        tabTo(QStringLiteral("payLink"));
        press(Qt::Key_Return);

        QTRY_VERIFY(around<DebtPaymentDialog>());
        type(QStringLiteral("49.50"));
        press(Qt::Key_Return);

        QTRY_COMPARE(shop::scalar(QStringLiteral("SELECT COALESCE(SUM(remaining), 0) FROM debts "
                                                 "WHERE customer_id = ?"),
                                  {customers.owing})
                         .toDouble(),
                     100.0);
    }
};

QTEST_MAIN(TestKeyboardFlows)
#include "test_keyboard_flows.moc"
