// The till driven as a cashier would, with the mouse, the keyboard and a
// scanner, against a real temporary database.
#include "core/db/database_service.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/card_grid.h"
#include "ui/kit/chip.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_field.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/pos_screen.h"
#include "ui/screens/selling/variant_picker_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace
{

// Message-bar texts the tests compare with m_harness->message() word for word, so any change to
// the screen's wording has to be made here as well.
const QString kOutOfStock = QStringLiteral("هذا المنتج غير متوفر حالياً");
const QString kNotEnough = QStringLiteral("لا يوجد مخزون كافٍ");
const QString kNoBarcode = QStringLiteral("لا يوجد منتج بهذا الباركود");

// A product with its barcode and category set.
qint64 product(const QString& name, int quantity, const QString& barcode = {}, const QString& category = {},
               const QList<std::pair<QString, int>>& sizes = {}, double price = 100)
{
    // The cost is half the price, so the default price of 100 gives a cost of 50. The size list
    // goes to shop::addProduct as given, and the tests pair a non-empty list with quantity 0 so
    // that stock sits only in the sizes.
    const qint64 id = shop::addProduct(name, price, price / 2, quantity, sizes);
    // Barcode and category are written by a separate update after the insert, so every product
    // built here has both columns set to what was passed, the defaults included.
    shop::rows(QStringLiteral("UPDATE products SET barcode = ?, category = ? WHERE id = ?"), {barcode, category, id});
    return id;
}

} // namespace

// Each test slot inserts its own products and then opens a new PosScreen. init and cleanup give
// every slot a new harness, so no product, cart or dialog hook carries over from one test to the
// next.
class TestPosScreen : public QObject
{
    Q_OBJECT

private:
    // Owns the window and the temporary database; resetting it in cleanup tears both down.
    std::unique_ptr<ScreenHarness> m_harness;
    // A QPointer so that it turns null, instead of dangling, once the harness window destroys the
    // screen.
    QPointer<PosScreen> m_screen;

    // Must run after the products are inserted, because the screen reads them while it loads. It
    // waits for the window to become active and for the first load to end.
    void openScreen()
    {
        m_screen = new PosScreen(ScreenHarness::context());
        m_harness->show(m_screen);
        QApplication::setActiveWindow(m_harness->window());
        // The later focus checks (hasFocus, focusWidget) only hold once the window is the active
        // one.
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        // QTRY_VERIFY keeps processing events while it polls, so an asynchronous first read can
        // finish.
        QTRY_VERIFY(!m_screen->isLoading());
    }

    // Names of the products the screen holds, in its own order; used to check search, category and
    // paging results.
    QStringList shownNames() const
    {
        QStringList names;
        for (const Product& p : m_screen->shownProducts())
            names << p.name;
        return names;
    }

    // Looks only among cards the grid has built, matching by accessible name. It returns null for
    // a product with no built card, so callers check the result.
    Card* cardOf(const QString& name)
    {
        CardGrid* grid = m_screen->grid();
        for (int index : grid->builtIndexes()) {
            auto* card = qobject_cast<Card*>(grid->itemWidget(index));
            if (card && card->accessibleName() == name)
                return card;
        }
        return nullptr;
    }

    void tap(const QString& name)
    {
        Card* card = cardOf(name);
        QVERIFY2(card, qPrintable(name));
        // Clicks the card's centre. An unbuilt card has already failed the QVERIFY2 above, with
        // the product's name in the message.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    }

    // "name:quantity" per cart line, with the variant's size when it has one.
    QStringList cartLines() const
    {
        QStringList lines;
        // Example: a line of Sized in size S with quantity 1 reads "Sized/S:1"; a line with no
        // size reads "Plain:3".
        for (const SaleItem& line : m_screen->cart().lines())
            lines << line.productName + (line.size.isEmpty() ? QString() : QLatin1Char('/') + line.size)
                    + QLatin1Char(':') + QString::number(line.quantity);
        return lines;
    }

    void scan(const QString& code)
    {
        // Works like a scanner: it focuses the box, sets the whole code at once, then presses
        // Return to start the lookup. keyboardOnly covers codes typed one key at a time.
        QLineEdit* box = m_screen->barcodeField()->lineEdit();
        box->setFocus();
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    void typeSearch(const QString& text)
    {
        QLineEdit* line = m_screen->searchField()->lineEdit();
        // Cleared first so the new text replaces the old search instead of adding to it; then
        // typed key by key.
        line->clear();
        QTest::keyClicks(line, text);
    }

    // Waits until the grid shows what the search box and category ask for.
    void waitForQuery()
    {
        // The screen's filter can lag behind the search field. Waiting until the two match makes
        // sure the new query was taken before the load is awaited.
        QTRY_COMPARE(m_screen->filter().search, m_screen->searchField()->text());
        settle();
        // Checked after settle() so that a load started by the query has had the chance to begin;
        // otherwise this could pass on the state from before the query.
        QTRY_VERIFY(!m_screen->isLoading());
    }

    void chooseCategory(const QString& label)
    {
        ChipRow* row = m_screen->categoryRow();
        // indexOf returns -1 for an unknown label, which the QVERIFY2 below turns into a failure
        // naming the label.
        const int index = static_cast<int>(row->labels().indexOf(label));
        QVERIFY2(index >= 0, qPrintable(label));
        QTest::mouseClick(row->chip(index), Qt::LeftButton);
    }

    QWidget* rowButton(int line, const QString& name)
    {
        QWidget* row = m_screen->cartRow(line);
        // Null when the cart has no row at that index or the row has no child with that object
        // name.
        return row ? row->findChild<QWidget*>(name) : nullptr;
    }

    QString stockBadgeOf(const QString& name)
    {
        Card* card = cardOf(name);
        auto* badge = card ? card->findChild<StatusPill*>(QStringLiteral("stockBadge")) : nullptr;
        // An empty string when the card or its badge is missing, so a comparison fails instead of
        // crashing.
        return badge ? badge->text() : QString();
    }

    // Answers the next variant picker with the row of `size`; none cancels.
    void answerPicker(const QString& size)
    {
        // The hook stays in place for every dialog opened through Dialogs until cleanup resets it;
        // dialogs that are not variant pickers are left alone.
        Dialogs::setOpenedHook([size](QDialog* dialog) {
            auto* picker = qobject_cast<VariantPickerDialog*>(dialog);
            if (!picker)
                return;
            for (Card* row : picker->rows()) {
                // A prefix match on each row's accessible name. An empty size matches no row, so
                // the picker is rejected.
                if (row->accessibleName().startsWith(size) && !size.isEmpty()) {
                    // Emitting clicked picks the row as a click would, without needing its
                    // geometry.
                    Q_EMIT row->clicked();
                    return;
                }
            }
            picker->reject();
        });
    }

    // Null whenever the window's top page is not a checkout screen, which is how the tests tell
    // that checkout has been left.
    CheckoutScreen* checkoutPage() { return qobject_cast<CheckoutScreen*>(PageStack::topPage(m_harness->window())); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        // Hooks are reset first so a picker answer left over from this test cannot answer a dialog
        // in the next one. The screen pointer is cleared before the harness and its window are
        // destroyed.
        Dialogs::resetTestHooks();
        m_screen = nullptr;
        m_harness.reset();
    }

    void scan_data()
    {
        // Each row gives the scanned code, the cart expected afterwards, and, when it is not
        // empty, the message expected in place of a cart change.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("message");
        // Alpha (1234) comes before Beta (123) by name.
        QTest::newRow("exact barcode wins over name order")
            << QStringLiteral("123") << QStringList{QStringLiteral("Beta:1")} << QString();
        // The leading spaces and the tab are trimmed, so the code still finds Beta exactly.
        QTest::newRow("spaces around are trimmed")
            << QStringLiteral("  123 \t") << QStringList{QStringLiteral("Beta:1")} << QString();
        // 567 is no product's full barcode but lies inside Gamma's 5678, so the first search
        // result is added.
        QTest::newRow("no exact code: first result")
            << QStringLiteral("567") << QStringList{QStringLiteral("Gamma:1")} << QString();
        QTest::newRow("nothing matches") << QStringLiteral("999") << QStringList{} << kNoBarcode;
        // The % has to be taken as a plain character, not as a LIKE wildcard, so the code matches
        // neither 1234 nor 123.
        QTest::newRow("wildcards are literal") << QStringLiteral("12%") << QStringList{} << kNoBarcode;
        // Zero's barcode is found, so the refusal comes from the stock check with kOutOfStock
        // rather than kNoBarcode.
        QTest::newRow("sold out still reaches the stock check")
            << QStringLiteral("000") << QStringList{} << kOutOfStock;
    }

    void scan()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, cart);
        QFETCH(QString, message);
        // The barcodes share prefixes so that exact, partial and wildcard matches can be told
        // apart.
        product(QStringLiteral("Alpha"), 5, QStringLiteral("1234"));
        product(QStringLiteral("Beta"), 5, QStringLiteral("123"));
        product(QStringLiteral("Gamma"), 5, QStringLiteral("5678"));
        product(QStringLiteral("Zero"), 0, QStringLiteral("000"));
        openScreen();
        scan(code);
        // Waits on whatever should change: the cart for a hit, the message for a miss.
        if (message.isEmpty())
            QTRY_COMPARE(cartLines(), cart);
        else
            QTRY_COMPARE(m_harness->message(), message);
        // Checked again outside the wait, so a miss is also shown to leave the cart empty. In
        // every case the box is emptied and gets the focus back for the next scan.
        QCOMPARE(cartLines(), cart);
        QVERIFY(m_screen->barcodeField()->text().isEmpty());
        QTRY_VERIFY(m_screen->barcodeField()->lineEdit()->hasFocus());
    }

    void tapsRaiseLinesUpToTheStock()
    {
        product(QStringLiteral("Plain"), 3, {}, QStringLiteral("قمصان"));
        product(QStringLiteral("Sized"), 0, {}, {}, {{QStringLiteral("S"), 2}, {QStringLiteral("M"), 1}});
        product(QStringLiteral("Zero"), 0);
        openScreen();

        // The sold-out card is veiled and does not respond.
        Card* zero = cardOf(QStringLiteral("Zero"));
        QVERIFY(zero && !zero->isClickable());
        QVERIFY(zero->findChild<QWidget*>(QStringLiteral("soldOutVeil")));
        QCOMPARE(zero->findChild<TextLabel*>(QStringLiteral("soldOutText"))->text(), QStringLiteral("نفد المخزون"));
        tap(QStringLiteral("Zero"));
        // There is nothing to wait for after a refused tap, so pending events are run before the
        // cart is checked.
        settle();
        QVERIFY(m_screen->cart().isEmpty());
        QCOMPARE(m_screen->checkoutButton()->text(), QStringLiteral("أضف منتجات للسلة"));
        QVERIFY(!m_screen->checkoutButton()->isEnabled());

        tap(QStringLiteral("Plain"));
        QTRY_COMPARE(cartLines(), QStringList{QStringLiteral("Plain:1")});
        tap(QStringLiteral("Plain"));
        QTRY_COMPARE(cartLines(), QStringList{QStringLiteral("Plain:2")});
        QTest::mouseClick(rowButton(0, QStringLiteral("plusButton")), Qt::LeftButton);
        QTRY_COMPARE(cartLines(), QStringList{QStringLiteral("Plain:3")});
        // The fourth piece, by a tap and by the plus button.
        tap(QStringLiteral("Plain"));
        QTRY_COMPARE(m_harness->message(), kNotEnough);
        MessageBar* bar = MessageBar::current(m_harness->window());
        // Dismissed so that the next wait sees a new message from the plus button, not the one the
        // tap left on screen.
        bar->dismiss();
        QTest::mouseClick(rowButton(0, QStringLiteral("plusButton")), Qt::LeftButton);
        QTRY_COMPARE(m_harness->message(), kNotEnough);
        // Both refusals leave the quantity at the stock of 3.
        QCOMPARE(cartLines(), QStringList{QStringLiteral("Plain:3")});

        // Two sizes of one product are two lines; the new line is selected.
        answerPicker(QStringLiteral("S"));
        tap(QStringLiteral("Sized"));
        QTRY_COMPARE(cartLines().size(), 2);
        answerPicker(QStringLiteral("M"));
        tap(QStringLiteral("Sized"));
        QTRY_COMPARE(
            cartLines(),
            (QStringList{QStringLiteral("Plain:3"), QStringLiteral("Sized/S:1"), QStringLiteral("Sized/M:1")}));
        // Index 2 is the Sized/M line that was just added.
        QCOMPARE(m_screen->selectedLine(), 2);
        QVERIFY(m_screen->cartRow(2)->property("selected").toBool());
        // The badge counts lines, not pieces.
        QCOMPARE(m_screen->findChild<StatusPill*>(QStringLiteral("cartCount"))->text(), QStringLiteral("3"));
        // The total is 3 × 100 + 1 × 100 + 1 × 100 = 500. Only the first six characters are
        // compared, so whatever follows the figure is ignored.
        QCOMPARE(m_screen->findChild<TextLabel*>(QStringLiteral("cartTotal"))->text().left(6),
                 QStringLiteral("500.00"));
        QCOMPARE(m_screen->checkoutButton()->text(), QStringLiteral("متابعة إنهاء البيع"));
        QVERIFY(m_screen->checkoutButton()->isEnabled());
        // The row's buttons are reachable by what they do.
        QCOMPARE(rowButton(0, QStringLiteral("removeButton"))->accessibleName(), QStringLiteral("حذف"));

        // Minus at 1 removes the line; remove drops a line whatever its quantity.
        QTest::mouseClick(rowButton(2, QStringLiteral("minusButton")), Qt::LeftButton);
        // The M line at index 2 held 1, so minus removes the line instead of leaving it at 0.
        QCOMPARE(cartLines(), (QStringList{QStringLiteral("Plain:3"), QStringLiteral("Sized/S:1")}));
        QTest::mouseClick(rowButton(0, QStringLiteral("minusButton")), Qt::LeftButton);
        QCOMPARE(cartLines(), (QStringList{QStringLiteral("Plain:2"), QStringLiteral("Sized/S:1")}));
        // Remove drops Plain even though it still has 2 pieces.
        QTest::mouseClick(rowButton(0, QStringLiteral("removeButton")), Qt::LeftButton);
        QCOMPARE(cartLines(), QStringList{QStringLiteral("Sized/S:1")});
        QCOMPARE(m_screen->findChild<StatusPill*>(QStringLiteral("cartCount"))->text(), QStringLiteral("1"));
    }

    void plusReadsTheStockAsItIsNow()
    {
        // The stock is changed with SQL behind the screen's back, so a refusal here can only come
        // from rereading the database when plus is pressed.
        const qint64 plain = product(QStringLiteral("Plain"), 5);
        const qint64 sized = product(QStringLiteral("Sized"), 0, {}, {}, {{QStringLiteral("S"), 5}});
        openScreen();
        tap(QStringLiteral("Plain"));
        answerPicker(QStringLiteral("S"));
        tap(QStringLiteral("Sized"));
        QTRY_COMPARE(cartLines().size(), 2);

        // Sold elsewhere down to 1: the plus button stops at what is there now.
        shop::rows(QStringLiteral("UPDATE products SET quantity = 1 WHERE id = ?"), {plain});
        // Plain's line already holds 1 and the stock is now 1, so one more piece is refused.
        QTest::mouseClick(rowButton(0, QStringLiteral("plusButton")), Qt::LeftButton);
        QTRY_COMPARE(m_harness->message(), kNotEnough);
        // The card shows the figure read.
        QTRY_COMPARE(stockBadgeOf(QStringLiteral("Plain")), QStringLiteral("1 قطعة"));
        // The variant was deleted: nothing to add.
        shop::rows(QStringLiteral("DELETE FROM product_variants WHERE product_id = ?"), {sized});
        // Dismissed so the next wait sees the new message.
        MessageBar::current(m_harness->window())->dismiss();
        QTest::mouseClick(rowButton(1, QStringLiteral("plusButton")), Qt::LeftButton);
        // With its only size deleted, the Sized line's plus reports out of stock rather than not
        // enough.
        QTRY_COMPARE(m_harness->message(), kOutOfStock);
        // The product was deleted.
        MessageBar::current(m_harness->window())->dismiss();
        // Deleting the product itself gets the same answer for Plain.
        shop::rows(QStringLiteral("DELETE FROM products WHERE id = ?"), {plain});
        QTest::mouseClick(rowButton(0, QStringLiteral("plusButton")), Qt::LeftButton);
        QTRY_COMPARE(m_harness->message(), kOutOfStock);
        // The refused presses change no quantity and remove no line.
        QCOMPARE(cartLines(), (QStringList{QStringLiteral("Plain:1"), QStringLiteral("Sized/S:1")}));
    }

    void variantPicker()
    {
        // Mixed has S = 0, M = 2, L = 1, so the picker shows a sold-out first row to skip. Gone
        // has no size in stock at all.
        product(QStringLiteral("Mixed"), 0, QStringLiteral("777"), {},
                {{QStringLiteral("S"), 0}, {QStringLiteral("M"), 2}, {QStringLiteral("L"), 1}});
        product(QStringLiteral("Gone"), 0, QStringLiteral("888"), {},
                {{QStringLiteral("S"), 0}, {QStringLiteral("M"), 0}});
        openScreen();
        QPointer<VariantPickerDialog> picker;
        // This hook only records the dialog, so the test can drive it by keyboard. Captured by
        // reference into a QPointer, it turns null when the dialog is destroyed.
        Dialogs::setOpenedHook([&picker](QDialog* dialog) { picker = qobject_cast<VariantPickerDialog*>(dialog); });

        // Scanned: the first size in stock has the focus; Down moves it, Enter takes it.
        scan(QStringLiteral("777"));
        QTRY_VERIFY(picker);
        QCOMPARE(picker->title(), QStringLiteral("Mixed"));
        QCOMPARE(picker->rows().size(), 3);
        // Row 0 is S, with no stock, and is shown disabled.
        Card* soldOut = picker->rows().at(0);
        QVERIFY(!soldOut->isEnabled());
        QCOMPARE(soldOut->findChild<TextLabel*>(QStringLiteral("variantSoldOut"))->text(), QStringLiteral("نفد"));
        QCOMPARE(picker->rows().at(1)->findChild<TextLabel*>(QStringLiteral("variantStock"))->text(),
                 QStringLiteral("المتوفر: 2 قطعة"));
        QVERIFY(!picker->findChild<QWidget*>(QStringLiteral("noVariantInStock")));
        // Focus starts on M, the first row with stock, not on row 0.
        QTRY_COMPARE(QApplication::focusWidget(), picker->rows().at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), picker->rows().at(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); // the sold-out row is skipped
        QCOMPARE(QApplication::focusWidget(), picker->rows().at(1));
        // Return on the focused M row takes it and adds Mixed/M.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(cartLines(), QStringList{QStringLiteral("Mixed/M:1")});
        // Once the picker closes, focus goes back to the barcode box so the next scan can be
        // typed.
        QTRY_VERIFY(m_screen->barcodeField()->lineEdit()->hasFocus());

        // Nothing in stock at all: the line says so and only cancelling closes it.
        picker = nullptr;
        scan(QStringLiteral("888"));
        QTRY_VERIFY(picker);
        auto* none = picker->findChild<TextLabel*>(QStringLiteral("noVariantInStock"));
        QVERIFY(none && none->isVisible());
        QCOMPARE(none->text(), QStringLiteral("لا يوجد مخزون متاح لأي مقاس"));
        // Every row is disabled, so nothing can be chosen by key or click.
        for (Card* row : picker->rows())
            QVERIFY(!row->isEnabled());
        auto* cancel = picker->findChild<KitButton*>(QStringLiteral("variantCancel"));
        QCOMPARE(cancel->text(), QStringLiteral("إلغاء"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Passes whether the dialog was destroyed (the QPointer is null) or only hidden.
        QTRY_VERIFY(!picker || !picker->isVisible());
        // Cancelling adds nothing to the cart.
        QCOMPARE(cartLines(), QStringList{QStringLiteral("Mixed/M:1")});
    }

    void searchAndCategoryCombineAndSurviveASale()
    {
        product(QStringLiteral("Red shirt"), 4, {}, QStringLiteral("قمصان"));
        product(QStringLiteral("Red pants"), 4, {}, QStringLiteral("بناطيل"));
        product(QStringLiteral("Blue shirt"), 4, {}, QStringLiteral("قمصان"));
        product(QStringLiteral("Plain"), 4);
        openScreen();
        // Plain has no category and gets no chip of its own; the first chip is the one for every
        // category.
        QCOMPARE(m_screen->categoryRow()->labels(),
                 (QStringList{QStringLiteral("الكل"), QStringLiteral("قمصان"), QStringLiteral("بناطيل")}));
        QCOMPARE(m_screen->categoryRow()->chip(1)->accessibleName(), QStringLiteral("قمصان"));
        QCOMPARE(shownNames().size(), 4);

        typeSearch(QStringLiteral("red"));
        waitForQuery();
        // The lowercase search finds both Red items, Red pants listed before Red shirt.
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Red pants"), QStringLiteral("Red shirt")}));
        chooseCategory(QStringLiteral("قمصان"));
        QTRY_COMPARE(shownNames(), QStringList{QStringLiteral("Red shirt")});
        chooseCategory(QStringLiteral("الكل"));
        // Going back to every category keeps the search, so both Red items are shown again.
        QTRY_COMPARE(shownNames().size(), 2);
        typeSearch(QStringLiteral("zzz"));
        waitForQuery();
        // A search that matches nothing shows the empty state.
        QTRY_VERIFY(m_screen->findChild<QWidget*>(QStringLiteral("productsEmpty"))->isVisible());

        typeSearch(QStringLiteral("shirt"));
        waitForQuery();
        chooseCategory(QStringLiteral("قمصان"));
        QTRY_COMPARE(shownNames(), (QStringList{QStringLiteral("Blue shirt"), QStringLiteral("Red shirt")}));
        tap(QStringLiteral("Red shirt"));
        QTRY_COMPARE(cartLines().size(), 1);

        // The sale is stored elsewhere (by checkout); the till sees it ended with true.
        QTest::keyClick(m_screen->barcodeField()->lineEdit(), Qt::Key_F12);
        QTRY_VERIFY(checkoutPage());
        // The stock is written directly so the badge can show that the till rereads it after the
        // sale: 4 − 1 = 3.
        shop::exec(QStringLiteral("UPDATE products SET quantity = quantity - 1 WHERE name = 'Red shirt'"));
        // finish(true) tells the till that a sale was stored, and the till empties the cart.
        checkoutPage()->finish(true);
        QTRY_VERIFY(m_screen->cart().isEmpty());
        QTRY_COMPARE(stockBadgeOf(QStringLiteral("Red shirt")), QStringLiteral("3 قطعة"));
        // The search text, the chosen category and the shown products all survive the sale.
        QCOMPARE(m_screen->searchField()->text(), QStringLiteral("shirt"));
        QCOMPARE(m_screen->categoryRow()->currentText(), QStringLiteral("قمصان"));
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Blue shirt"), QStringLiteral("Red shirt")}));
        QTRY_VERIFY(m_screen->barcodeField()->lineEdit()->hasFocus());
    }

    void checkoutWithoutASaleKeepsTheCart_data()
    {
        // 0 leaves checkout by goBack, 1 by finish(false).
        QTest::addColumn<int>("how"); // 0 back, 1 finish(false)
        QTest::newRow("back") << 0;
        QTest::newRow("ended with false") << 1;
    }

    void checkoutWithoutASaleKeepsTheCart()
    {
        QFETCH(int, how);
        product(QStringLiteral("Plain"), 4);
        product(QStringLiteral("Sized"), 0, {}, {}, {{QStringLiteral("S"), 3}});
        openScreen();
        tap(QStringLiteral("Plain"));
        tap(QStringLiteral("Plain"));
        answerPicker(QStringLiteral("S"));
        tap(QStringLiteral("Sized"));
        QTRY_COMPARE(cartLines().size(), 2);
        // A copy taken before checkout, to compare fields that cartLines does not show.
        const QList<SaleItem> before = m_screen->cart().lines();

        QTest::mouseClick(m_screen->checkoutButton(), Qt::LeftButton);
        QTRY_VERIFY(checkoutPage());
        if (how == 0)
            checkoutPage()->goBack();
        else
            checkoutPage()->finish(false);
        QTRY_VERIFY(!checkoutPage());
        // Lets the till react to the page closing before the cart is compared.
        settle();
        QCOMPARE(cartLines(), (QStringList{QStringLiteral("Plain:2"), QStringLiteral("Sized/S:1")}));
        // Each line keeps its variant id and unit price, not only its name and quantity.
        QCOMPARE(m_screen->cart().lines().at(1).variantId, before.at(1).variantId);
        QCOMPARE(m_screen->cart().lines().at(0).unitPrice, before.at(0).unitPrice);
    }

    void keyboardOnly()
    {
        product(QStringLiteral("Alpha"), 5, QStringLiteral("111"));
        product(QStringLiteral("Beta"), 5, QStringLiteral("222"));
        product(QStringLiteral("Gamma"), 5, QStringLiteral("333"));
        openScreen();
        QLineEdit* barcode = m_screen->barcodeField()->lineEdit();
        QLineEdit* search = m_screen->searchField()->lineEdit();
        QTRY_VERIFY(barcode->hasFocus());
        QVERIFY(m_screen->barcodeField()->toolTip().contains(QStringLiteral("F2")));

        // A scanner types the code and Enter.
        for (const QString& code : {QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("333")}) {
            // The keys go to whatever has focus, so the loop also proves that focus returns to the
            // barcode box after each scan.
            QTest::keyClicks(QApplication::focusWidget(), code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(barcode->hasFocus() && barcode->text().isEmpty());
        }
        QTRY_COMPARE(cartLines().size(), 3);
        // The newest line, Gamma at index 2, is selected.
        QCOMPARE(m_screen->selectedLine(), 2);

        struct Step
        {
            QKeyCombination key;
            QStringList cart;
            int selected;
        };
        // Trace: Alt+Up moves the selection from 2 to 1. Ctrl+Plus and Ctrl+Equal each add one to
        // Beta (2, then 3), and Ctrl+Minus takes it back to 2. Alt+Up twice stops at 0, and
        // Alt+Down returns to 1. Ctrl+Delete drops Beta, and index 1 is now Gamma. Ctrl+Minus on
        // Gamma's single piece removes it, leaving Alpha selected at 0.
        const QList<Step> steps = {
            {Qt::ALT | Qt::Key_Up, {"Alpha:1", "Beta:1", "Gamma:1"}, 1},
            {Qt::CTRL | Qt::Key_Plus, {"Alpha:1", "Beta:2", "Gamma:1"}, 1},
            {Qt::CTRL | Qt::Key_Equal, {"Alpha:1", "Beta:3", "Gamma:1"}, 1},
            {Qt::CTRL | Qt::Key_Minus, {"Alpha:1", "Beta:2", "Gamma:1"}, 1},
            {Qt::ALT | Qt::Key_Up, {"Alpha:1", "Beta:2", "Gamma:1"}, 0},
            {Qt::ALT | Qt::Key_Up, {"Alpha:1", "Beta:2", "Gamma:1"}, 0},
            {Qt::ALT | Qt::Key_Down, {"Alpha:1", "Beta:2", "Gamma:1"}, 1},
            {Qt::CTRL | Qt::Key_Delete, {"Alpha:1", "Gamma:1"}, 1},
            {Qt::CTRL | Qt::Key_Minus, {"Alpha:1"}, 0},
        };
        for (const Step& step : steps) {
            // QTest::keyClick takes the key and the modifiers separately, so the combination is
            // split.
            QTest::keyClick(QApplication::focusWidget(), step.key.key(), step.key.keyboardModifiers());
            QTRY_COMPARE(cartLines(), step.cart);
            QCOMPARE(m_screen->selectedLine(), step.selected);
        }

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QVERIFY(search->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(barcode->hasFocus());
        // Ctrl+F is a second way to reach the search box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search->hasFocus());

        QVERIFY(m_screen->checkoutButton()->toolTip().contains(QStringLiteral("F12")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        QTRY_VERIFY(checkoutPage());
        // Going back from checkout keeps the cart and returns focus to the barcode box.
        checkoutPage()->goBack();
        QTRY_VERIFY(!checkoutPage());
        QCOMPARE(cartLines(), QStringList{QStringLiteral("Alpha:1")});
        QTRY_VERIFY(barcode->hasFocus());
    }

    void gridIsReadPageByPage()
    {
        // 130 products is more than one page (kPageSize), so scrolling has to read further pages.
        for (int i = 0; i < 130; ++i)
            product(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), 5);
        openScreen();
        QCOMPARE(m_screen->shownProducts().size(), PosScreen::kPageSize);
        QVERIFY(m_screen->hasMoreProducts());
        // Scrolling to the end reads the next pages, in order, without repeats.
        for (int round = 0; round < 10 && m_screen->hasMoreProducts(); ++round) {
            QScrollBar* bar = m_screen->grid()->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle();
        }
        QTRY_COMPARE(m_screen->shownProducts().size(), 130);
        QCOMPARE(shownNames().first(), QStringLiteral("Item 000"));
        QCOMPARE(shownNames().last(), QStringLiteral("Item 129"));
        const QStringList names = shownNames();
        // 130 distinct names show that no page was read twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 130);
    }

    void restoreEmptiesTheCart()
    {
        product(QStringLiteral("Kept"), 5);
        // The backup holds only Kept. Later is added after it, so restoring has to drop Later's
        // cart line and reload the grid.
        const QString backup = m_harness->db().env().path(QStringLiteral("backup.db"));
        // awaitResult blocks until the asynchronous backup ends.
        awaitResult(DatabaseService::instance().backupTo(backup));
        product(QStringLiteral("Later"), 5);
        openScreen();
        tap(QStringLiteral("Later"));
        QTRY_COMPARE(cartLines().size(), 1);
        awaitResult(DatabaseService::instance().restoreFrom(backup));
        QTRY_VERIFY(m_screen->cart().isEmpty());
        QTRY_COMPARE(shownNames(), QStringList{QStringLiteral("Kept")});
        QVERIFY(m_screen->findChild<QWidget*>(QStringLiteral("cartEmpty"))->isVisible());
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        // Rows from 1116 down to 710 keep the cart beside the products; only 600 stacks it below
        // them.
        QTest::addColumn<int>("cartWidth"); // 0: the cart under the products
        QTest::newRow("wide") << 1200 << 380;
        QTest::newRow("1366 beside the sidebar") << 1116 << 380;
        QTest::newRow("1024 beside the sidebar") << 774 << 320;
        QTest::newRow("the window's minimum beside the sidebar") << 710 << 320;
        QTest::newRow("narrow") << 600 << 0;
    }

    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, cartWidth);
        product(QStringLiteral("Plain"), 5, {}, QStringLiteral("قمصان"));
        product(QStringLiteral("Sized"), 0, {}, {}, {{QStringLiteral("S"), 2}});
        openScreen();
        tap(QStringLiteral("Plain"));
        answerPicker(QStringLiteral("S"));
        tap(QStringLiteral("Sized"));
        QTRY_COMPARE(cartLines().size(), 2);
        // The height is fixed at 820; only the width changes from row to row.
        m_harness->window()->resize(width, 820);
        QTRY_COMPARE(m_screen->width(), width);
        QCOMPARE(m_screen->isWide(), cartWidth > 0);
        QWidget* cart = m_screen->findChild<QWidget*>(QStringLiteral("cartPanel"));
        QWidget* products = m_screen->findChild<QWidget*>(QStringLiteral("productsPanel"));
        if (cartWidth > 0) {
            QTRY_COMPARE(cart->width(), cartWidth);
            // One pixel lies between the two panels. Example at 1200 wide: 819 + 1 + 380.
            QTRY_COMPARE(products->width() + 1 + cart->width(), width);
            QCOMPARE(cart->height(), m_screen->height());
            // Two columns of cards at least beside it.
            QTRY_VERIFY(m_screen->grid()->columnCount() >= 2);
        } else {
            // A stacked cart has a fixed height of 300 and sits below the products.
            QTRY_COMPARE(cart->height(), 300);
            QTRY_VERIFY(cart->geometry().top() > products->geometry().bottom());
        }
        // The header's boxes stay inside the products panel.
        for (QWidget* box :
             {static_cast<QWidget*>(m_screen->barcodeField()), static_cast<QWidget*>(m_screen->searchField())}) {
            // The box's rectangle in the products panel's coordinates; the message prints it next
            // to the panel width when it overflows.
            const QRect inPanel(box->mapTo(products, QPoint(0, 0)), box->size());
            QVERIFY2(products->rect().contains(inPanel),
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5 in %6")
                                    .arg(box->objectName())
                                    .arg(inPanel.x())
                                    .arg(inPanel.y())
                                    .arg(inPanel.width())
                                    .arg(inPanel.height())
                                    .arg(products->width())));
        }
        // A line's name has most of the cart's width.
        QWidget* name = m_screen->cartRow(0)->findChild<QWidget*>(QStringLiteral("lineName"));
        QTRY_VERIFY(name->width() > cart->width() / 2);
        m_harness->screenshot(QStringLiteral("pos_") + QString::number(width));
        // The dark look is shot as well, and the light look is put back so the next row starts
        // light.
        ScreenHarness::applyLook(true);
        m_harness->screenshot(QStringLiteral("pos_dark_") + QString::number(width));
        ScreenHarness::applyLook(false);
    }

    void theNewestLineIsAlwaysInView()
    {
        for (int i = 1; i <= 9; ++i)
            product(QStringLiteral("Item %1").arg(i), 5, QStringLiteral("90%1").arg(i));
        openScreen();
        // The till at 1024 x 768 beside the sidebar, under a title bar.
        m_harness->window()->resize(774, 700);
        QTRY_COMPARE(m_screen->width(), 774);
        auto* scroll = m_screen->findChild<QScrollArea*>(QStringLiteral("cartRows"));
        // A row counts as in view only when its whole rectangle lies inside the viewport; a partly
        // shown row does not count.
        const auto inView = [&](int index) {
            QWidget* row = m_screen->cartRow(index);
            if (!row)
                return false;
            const QRect shown(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
            return scroll->viewport()->rect().contains(shown);
        };
        // Scans add lines; scanning the first again raises it.
        const QStringList codes = {"901", "902", "903", "904", "905", "906", "907", "908", "909", "901"};
        for (int i = 0; i < codes.size(); ++i) {
            scan(codes.at(i));
            const int newest = i < 9 ? i : 0;
            QTRY_COMPARE(m_screen->selectedLine(), newest);
            QTRY_VERIFY2(inView(newest), qPrintable(codes.at(i)));
        }
        // Item 1 was scanned twice.
        QCOMPARE(m_screen->cart().lines().constFirst().quantity, 2);
        // Several lines show at once at this size.
        int shown = 0;
        for (int i = 0; i < m_screen->cart().lineCount(); ++i)
            shown += inView(i) ? 1 : 0;
        // At 774 × 700, at least four whole rows show at once, with the checkout button still
        // visible.
        QVERIFY2(shown >= 4, qPrintable(QString::number(shown)));
        QVERIFY(m_screen->checkoutButton()->isVisible());
    }

    void namesOfARangeKeepTheirEnd()
    {
        // The two names share this long stem and differ only in their last four digits.
        const QString stem = QStringLiteral("بلوزة شيفون كلاسيك بأكمام طويلة وياقة مطرزة موديل ");
        product(stem + QStringLiteral("1116"), 5);
        product(stem + QStringLiteral("1117"), 5);
        openScreen();
        m_harness->window()->resize(774, 700);
        QTRY_COMPARE(m_screen->width(), 774);
        tap(stem + QStringLiteral("1116"));
        tap(stem + QStringLiteral("1117"));
        QTRY_COMPARE(cartLines().size(), 2);
        settle();
        QList<TextLabel*> shown;
        for (const QString& end : {QStringLiteral("1116"), QStringLiteral("1117")})
            shown << cardOf(stem + end)->findChild<TextLabel*>(QStringLiteral("productName"));
        for (int i = 0; i < 2; ++i)
            shown << m_screen->cartRow(i)->findChild<TextLabel*>(QStringLiteral("lineName"));
        for (TextLabel* label : shown) {
            QVERIFY(label);
            // Too long for the card and the line: cut, with its end in sight.
            QVERIFY2(label->shownText() != label->text(), qPrintable(label->shownText()));
            // The cut keeps the last four characters visible.
            QVERIFY2(label->shownText().endsWith(label->text().right(4)), qPrintable(label->shownText()));
            // It also keeps the start, so the text is cut between its two ends.
            QVERIFY(label->shownText().startsWith(QStringLiteral("بلوزة")));
        }
    }
};

QTEST_MAIN(TestPosScreen)
#include "test_pos_screen.moc"
