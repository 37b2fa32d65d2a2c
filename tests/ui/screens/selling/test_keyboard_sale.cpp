// A whole sale without the mouse: three scans into the barcode box, checkout,
// the exact total paid in cash, the receipt closed, and the till ready for the
// next customer with an empty cart and the barcode box focused.
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_field.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/pos_screen.h"
#include "ui/screens/selling/receipt_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

class TestKeyboardSale : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;

    template <typename T>
    T* top()
    {
        return qobject_cast<T*>(PageStack::topPage(m_harness->window()));
    }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }
    void cleanup() { m_harness.reset(); }

    void threeScansPaidInCash()
    {
        const struct
        {
            const char* name;
            const char* barcode;
            double price;
        } goods[] = {{"Shirt", "1001", 100}, {"Scarf", "1002", 50}, {"Socks", "1003", 25}};
        QList<qint64> ids;
        for (const auto& item : goods) {
            const qint64 id = shop::addProduct(QString::fromLatin1(item.name), item.price, 10, 5);
            shop::rows(QStringLiteral("UPDATE products SET barcode = ? WHERE id = ?"),
                       {QString::fromLatin1(item.barcode), id});
            ids << id;
        }

        auto* pos = new PosScreen(ScreenHarness::context());
        m_harness->show(pos);
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        QTRY_VERIFY(!pos->isLoading());
        QWidget* barcode = pos->barcodeField()->lineEdit();
        QTRY_COMPARE(QApplication::focusWidget(), barcode);

        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(goods[i].barcode));
            press(Qt::Key_Return);
            QTRY_COMPARE(pos->cart().lineCount(), i + 1);
            QTRY_COMPARE(QApplication::focusWidget(), barcode);
        }

        press(Qt::Key_F12);
        QTRY_VERIFY(top<CheckoutScreen>());
        CheckoutScreen* checkout = top<CheckoutScreen>();
        QTRY_COMPARE(QApplication::focusWidget(),
                     checkout->findChild<TextField*>(QStringLiteral("paidField"))->lineEdit());
        press(Qt::Key_F8);
        QCOMPARE(checkout->findChild<TextField*>(QStringLiteral("paidField"))->text(), QStringLiteral("175.00"));
        press(Qt::Key_Return);

        QTRY_VERIFY(top<ReceiptScreen>());
        ReceiptScreen* receipt = top<ReceiptScreen>();
        QTRY_VERIFY(receipt->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return);

        QTRY_COMPARE(PageStack::depth(m_harness->window()), 0);
        QTRY_COMPARE(pos->cart().lineCount(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), barcode);

        QCOMPARE(shop::count(QStringLiteral("sales")), 1);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT total_amount FROM sales")).toDouble(), 175.0);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT payment_method FROM sales")).toString(), QStringLiteral("نقدي"));
        QCOMPARE(shop::count(QStringLiteral("sale_items")), 3);
        for (qint64 id : ids)
            QCOMPARE(shop::productQty(id), 4);
    }
};

QTEST_MAIN(TestKeyboardSale)
#include "test_keyboard_sale.moc"
