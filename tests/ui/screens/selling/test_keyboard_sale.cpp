// Whole sales without the mouse, by key events alone: three scans paid in
// cash; a product found by name with its size chosen; a card reached by the
// arrow keys; a sale on account to a customer found by typing in checkout.
// Each ends with the receipt closed and the till ready for the next
// customer.
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/search_field.h"
#include "ui/kit/text_field.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/pos_screen.h"
#include "ui/screens/selling/receipt_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

// Each private slot is one whole sale driven by key events, and QtTest calls init before and
// cleanup after every slot, so each test starts with a fresh harness window and stock table rows
// built by the test itself.
class TestKeyboardSale : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so no window, page or focus survives from one test
    // to the next.
    std::unique_ptr<ScreenHarness> m_harness;

    // Returns null when the stack is empty or its top page is of another type, which lets
    // QTRY_VERIFY(top<T>()) poll until that page has been pushed.
    template <typename T>
    T* top()
    {
        return qobject_cast<T*>(PageStack::topPage(m_harness->window()));
    }

    // Keys go to whatever widget holds focus, as a real keyboard would, so every step also checks
    // that focus is where the screens put it.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    // Set only by openTill and cleared in cleanup; tests copy it into a local after checking it is
    // not null.
    PosScreen* m_pos = nullptr;

    // The window must be active before key events reach the focused widget, and the till must
    // finish loading before the cart and barcode field are used.
    void openTill()
    {
        auto* pos = new PosScreen(ScreenHarness::context());
        m_harness->show(pos);
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        QTRY_VERIFY(!pos->isLoading());
        m_pos = pos;
    }

    // Identifies focused entries that have no object name of their own, such as the size choices
    // "M - Black"; empty when nothing has focus.
    static QString focusedName()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->accessibleName() : QString();
    }

    // Used when every product card shares one object name and only the kind of widget matters.
    static QString focusedObject()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // Key events for each letter, as the keyboard's layout (Arabic or not) sends them.
    static void type(const QString& text)
    {
        for (QChar letter : text) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            // ASCII letters go through keyClick; any other letter, such as Arabic or Arabic-Indic
            // digits, is sent as Key_unknown carrying its text, so the field still receives the
            // character.
            if (letter.unicode() < 128)
                QTest::keyClick(focus, letter.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        }
    }

    // F12, the amount typed (or the exact total by F8), Enter; then Enter on
    // the receipt. Leaves the till with an empty cart.
    void checkOutPaying(PosScreen* pos, const QString& paid)
    {
        press(Qt::Key_F12);
        QTRY_VERIFY(top<CheckoutScreen>());
        CheckoutScreen* checkout = top<CheckoutScreen>();
        auto* paidField = checkout->findChild<TextField*>(QStringLiteral("paidField"));
        // Typing before focus reaches the paid field would send the amount to the till instead.
        QTRY_COMPARE(QApplication::focusWidget(), paidField->lineEdit());
        if (paid.isEmpty())
            press(Qt::Key_F8);
        else
            type(paid);
        press(Qt::Key_Return);
        QTRY_VERIFY(top<ReceiptScreen>());
        // Waits until focus is inside the receipt so the next Return closes it rather than
        // reaching the checkout.
        QTRY_VERIFY(top<ReceiptScreen>()->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return);
        // Depth 0 means the checkout and receipt pages are both gone and the till is on top again.
        QTRY_COMPARE(PageStack::depth(m_harness->window()), 0);
        QTRY_COMPARE(pos->cart().lineCount(), 0);
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }
    void cleanup()
    {
        m_pos = nullptr;
        m_harness.reset();
    }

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
            // Every product is sold once in this test, so each quantity is expected to end at 4.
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

        // After each scan and Return the cart grows by one line and focus must come back to the
        // barcode field, ready for the next scan.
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
        // F8 fills in the exact total: 100 + 50 + 25 = 175, shown with two decimals.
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
        // The stored method is the cash label, since the whole total was paid in the paid field.
        QCOMPARE(shop::scalar(QStringLiteral("SELECT payment_method FROM sales")).toString(), QStringLiteral("نقدي"));
        QCOMPARE(shop::count(QStringLiteral("sale_items")), 3);
        for (qint64 id : ids)
            QCOMPARE(shop::productQty(id), 4);
    }

    void aProductFoundByNameWithItsSizeChosen()
    {
        shop::addProduct(QStringLiteral("بلوزة قطن"), 120, 60, 10);
        // Only this product has sizes, M with 2 and L with 3, so it is the one that asks for a
        // size.
        const qint64 dress = shop::addProduct(QStringLiteral("فستان سهرة"), 900, 500, 0,
                                              {{QStringLiteral("M"), 2}, {QStringLiteral("L"), 3}});
        openTill();
        PosScreen* pos = m_pos;
        QVERIFY(pos);
        QTRY_COMPARE(QApplication::focusWidget(), pos->barcodeField()->lineEdit());

        press(Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget(), pos->searchField()->lineEdit());
        type(QStringLiteral("سهرة"));
        press(Qt::Key_Return);
        // One product matches: its sizes are asked, the first in stock focused.
        QTRY_COMPARE(focusedName(), QStringLiteral("M - Black"));
        // Down moves from the first size to the next, so the L line is the one added.
        press(Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("L - Black"));
        press(Qt::Key_Return);
        QTRY_COMPARE(pos->cart().lineCount(), 1);
        QCOMPARE(pos->cart().lines().constFirst().size, QStringLiteral("L"));
        QCOMPARE(pos->cart().lines().constFirst().variantId,
                 std::optional<qint64>(shop::variantId(dress, QStringLiteral("L"))));

        checkOutPaying(pos, QString());
        // Only L is sold: 3 − 1 = 2, while M stays at its starting 2.
        QCOMPARE(shop::variantQty(dress, QStringLiteral("L")), 2);
        QCOMPARE(shop::variantQty(dress, QStringLiteral("M")), 2);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT total_amount FROM sales")).toDouble(), 900.0);
    }

    void aCardReachedByTheArrowKeys()
    {
        // Each case lists the arrow keys pressed after Enter lands on the first card, and the
        // product expected in the cart; keys is also the failure message.
        const struct
        {
            const char* keys;
            QList<Qt::Key> moves;
            const char* added;
        } cases[] = {
            {"Enter only", {}, "بلوزة 1"},
            {"Right", {Qt::Key_Right}, "بلوزة 2"},
            {"Right, Right, Left", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, "بلوزة 2"},
            {"Left at the first stays", {Qt::Key_Left}, "بلوزة 1"},
        };
        for (int i = 1; i <= 3; ++i)
            shop::addProduct(QStringLiteral("بلوزة %1").arg(i), 100 * i, 50, 5);
        openTill();
        PosScreen* pos = m_pos;
        QVERIFY(pos);
        // One till serves all cases, so each case empties the cart with Ctrl+Delete and ends at
        // the search field before the next case searches again.
        for (const auto& c : cases) {
            press(Qt::Key_F3);
            type(QStringLiteral("بلوزة"));
            // All three products contain the typed word, so Enter must go to the cards instead of
            // adding a product directly.
            QTRY_COMPARE(pos->shownProducts().size(), 3);
            // Several match: Enter goes to the first card.
            press(Qt::Key_Return);
            QTRY_COMPARE(focusedObject(), QStringLiteral("productCard"));
            for (Qt::Key key : c.moves)
                press(key);
            press(Qt::Key_Return);
            QTRY_COMPARE(pos->cart().lineCount(), 1);
            QVERIFY2(pos->cart().lines().constFirst().productName == QString::fromUtf8(c.added), c.keys);
            press(Qt::Key_Delete, Qt::ControlModifier);
            QTRY_COMPARE(pos->cart().lineCount(), 0);
            press(Qt::Key_F3);
            press(Qt::Key_Delete);
        }
    }

    void aSaleOnAccountToACustomerFoundByTyping()
    {
        const qint64 id = shop::addProduct(QStringLiteral("جاكيت جلد"), 750, 400, 4);
        shop::rows(QStringLiteral("UPDATE products SET barcode = '2001' WHERE id = ?"), {id});
        // A second customer whose name lacks the typed text, so the search has to pick the right
        // one.
        shop::addCustomer(QStringLiteral("أحمد علي"));
        const qint64 sara = shop::addCustomer(QStringLiteral("سارة محمود"));
        // A small window is needed for the in-sight checks below to test the layout.
        m_harness->window()->resize(1024, 700);
        openTill();
        PosScreen* pos = m_pos;
        QVERIFY(pos);
        QTRY_COMPARE(QApplication::focusWidget(), pos->barcodeField()->lineEdit());
        type(QStringLiteral("2001"));
        press(Qt::Key_Return);
        QTRY_COMPARE(pos->cart().lineCount(), 1);

        press(Qt::Key_F12);
        QTRY_VERIFY(top<CheckoutScreen>());
        CheckoutScreen* checkout = top<CheckoutScreen>();
        auto* paid = checkout->findChild<TextField*>(QStringLiteral("paidField"));
        QTRY_COMPARE(QApplication::focusWidget(), paid->lineEdit());
        // F3 inside checkout reaches the customer search, not the till's product search.
        press(Qt::Key_F3);
        type(QStringLiteral("سارة"));
        // The match shows in the choice as it is typed, without opening it.
        auto* choice = checkout->findChild<DropDown*>(QStringLiteral("customerChoice"));
        QTRY_COMPARE(choice->currentText(), QStringLiteral("سارة محمود"));
        // What is typed and what it picked stay in sight on a small window.
        QTRY_VERIFY(wholeInSight(checkout->findChild<QWidget*>(QStringLiteral("customerSearch")), m_harness->window()));
        QVERIFY(wholeInSight(choice, m_harness->window()));
        // Return accepts the picked customer and sends focus back to the paid field.
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), paid->lineEdit());
        // Two hundred is typed in Arabic-Indic digits, taking the non-ASCII path of type().
        type(QStringLiteral("٢٠٠"));
        QTRY_VERIFY(checkout->findChild<QWidget*>(QStringLiteral("paymentRow"))->isVisible());
        press(Qt::Key_Return);
        QTRY_VERIFY(top<ReceiptScreen>());
        QTRY_VERIFY(top<ReceiptScreen>()->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return);
        QTRY_COMPARE(PageStack::depth(m_harness->window()), 0);

        QCOMPARE(shop::scalar(QStringLiteral("SELECT customer_id FROM sales")).toLongLong(), sara);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT amount_paid FROM sales")).toDouble(), 200.0);
        // The jacket costs 750 and 200 was paid, so 750 − 200 = 550 is recorded as the customer's
        // debt.
        QCOMPARE(shop::scalar(QStringLiteral("SELECT SUM(amount) FROM debts WHERE customer_id = ?"), {sara}).toDouble(),
                 550.0);
        // One jacket sold: stock 4 − 1 = 3.
        QCOMPARE(shop::productQty(id), 3);
    }
};

// QTEST_MAIN builds the QApplication that the focus and key helpers rely on, then runs every
// private slot.
QTEST_MAIN(TestKeyboardSale)
#include "test_keyboard_sale.moc"
