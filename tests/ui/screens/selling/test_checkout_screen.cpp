// Checkout on screen: the totals box and the lit chip as the fields change,
// an amount paid below the total refused by keyboard and mouse without a
// customer, what a confirmed sale stores (amount paid, debt, seller), one
// sale per press, the ways out after a sale, and a failing store that keeps
// the form.
#include "core/base/helpers.h"
#include "core/db/database_service.h"
#include "core/db/database_worker.h"
#include "core/settings/settings_service.h"
#include "support/db_fixture.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/receipt_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSize>
#include <QTest>

#include <memory>
#include <optional>

// Lets QSignalSpy arguments be read as std::optional<bool>, the value the finished signal carries.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace
{

// kNoDiscount is the lit chip's text when no discount applies. It is also what currentText reads
// when the discount is typed or 0.
const QString kNoDiscount = QStringLiteral("بدون خصم");
// kNotANumber and kBelowTotal are the paid field's validation messages. kBelowTotalAdvice is shown
// under the field, in paidAdvice, only with kBelowTotal.
const QString kNotANumber = QStringLiteral("اكتب المبلغ بالأرقام");
const QString kBelowTotal = QStringLiteral("المبلغ أقل من الإجمالي");
const QString kBelowTotalAdvice =
    QStringLiteral("حصّل المبلغ كاملاً أو امسح الحقل، أو اختر عميلاً ليُسجَّل المتبقي ديناً عليه");

} // namespace

// Every test opens checkout with open(), on one line of two shirts at 100, with a subtotal of 200
// and the customer Nour on offer.
class TestCheckoutScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    // Owned here and handed to the screen's context. cleanup releases it after the harness that
    // holds the screen.
    std::unique_ptr<SettingsService> m_settings;
    CheckoutScreen* m_screen = nullptr;
    qint64 m_shirt = 0;
    // Ids from open(): the shirt, whose stock is checked after a sale, and Nour, chosen by
    // chooseCustomer.
    qint64 m_customer = 0;

    // A cart of two shirts at 100: subtotal 200.
    void open(double taxRate, const QString& lastSeller = QString())
    {
        // Stock of 10: a sale of two leaves 8, and a failed sale leaves 10.
        m_shirt = shop::addProduct(QStringLiteral("Shirt"), 100, 60, 10);
        m_customer = shop::addCustomer(QStringLiteral("Nour"));
        m_settings = std::make_unique<SettingsService>();
        // Settings are written before the screen is built, so it reads the tax rate and last
        // seller as it starts.
        m_settings->set(settings::kTaxRate, taxRate);
        if (!lastSeller.isEmpty())
            m_settings->set(settings::kLastSeller, lastSeller);
        QList<SaleItem> lines{shop::line(m_shirt, 2, 100, {}, {}, QStringLiteral("Shirt"))};
        m_screen = new CheckoutScreen(ScreenHarness::context(m_settings.get()), lines);
        m_harness->show(m_screen);
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        // Two entries: the no-customer item plus Nour. Waiting for them means the customer list
        // has loaded.
        QTRY_COMPARE(customers()->count(), 2);
    }

    template <typename T = QWidget>
    T* child(const char* name)
    {
        // Looks up a descendant of the screen by object name, as any widget type, QWidget by
        // default.
        return m_screen->findChild<T*>(QString::fromLatin1(name));
    }
    TextField* field(const char* name) { return child<TextField>(name); }
    DropDown* customers() { return child<DropDown>("customerChoice"); }
    KitButton* confirmButton() { return child<KitButton>("confirmButton"); }
    // Uses the currency from the settings, so expected amounts are formatted like the screen's.
    QString amount(double value) { return helpers::formatCurrency(value, m_settings->get(settings::kCurrency)); }

    // isHidden, not isVisible: true unless the row was explicitly hidden, even if its parent is
    // off screen.
    bool rowShown(const char* name) { return !child(name)->isHidden(); }
    QString rowText(const char* name, const char* part = "rowAmount")
    {
        // Reads the named label inside a totals row: rowAmount for the figure, rowLabel for the
        // caption.
        return child(name)->findChild<TextLabel*>(QString::fromLatin1(part))->text();
    }

    // Keys for what a keyboard types; other scripts arrive as text, as from an input method.
    static void type(TextField* target, const QString& value)
    {
        // Empty text counts as ASCII and types nothing, so empty data columns leave the field as
        // it is.
        bool ascii = true;
        for (QChar c : value)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(target->lineEdit(), value);
        else
            target->lineEdit()->insert(value);
    }

    // setCurrentData returns false when no item carries that id, which fails the test right here.
    void chooseCustomer() { QVERIFY(customers()->setCurrentData(QVariant::fromValue(m_customer))); }
    void chooseMethod(const QString& method) { QVERIFY(child<DropDown>("paymentMethod")->setCurrentData(method)); }
    void quickDiscount(int percent)
    {
        // -1 clicks no chip. Otherwise the chip named discountChip plus the percent is clicked, so
        // 0 clicks discountChip0.
        if (percent >= 0)
            QTest::mouseClick(child<Chip>(QStringLiteral("discountChip%1").arg(percent).toLatin1()), Qt::LeftButton);
    }

    int sales() { return shop::count(QStringLiteral("sales")); }

    // Null while no page is pushed or the top page is another type.
    ReceiptScreen* receipt() { return qobject_cast<ReceiptScreen*>(PageStack::topPage(m_harness->window())); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        m_screen = nullptr;
        m_harness.reset();
        // Settings go after the harness, so the screen never outlives the service it was given.
        m_settings.reset();
    }

    void totalsBoxFollowsTheFields_data()
    {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<int>("quick");
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<QString>("paidText");
        QTest::addColumn<double>("tax"); // 0: no tax row
        QTest::addColumn<double>("discount"); // 0: no discount row
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("paymentLabel"); // empty: no payment row
        QTest::addColumn<double>("paymentAmount");
        QTest::addColumn<QString>("litChip"); // empty: none lit
        QTest::addColumn<QString>("discountMessage");
        QTest::addColumn<QString>("paidMessage");

        // Captions of the payment row: change handed back versus the amount a customer still owes.
        const QString change = QStringLiteral("الباقي");
        const QString owed = QStringLiteral("المتبقي عليه");
        // Tax is 14% of the 200 subtotal before the discount, 28; 10% off is 20; 200 + 28 - 20 =
        // 208.
        QTest::newRow("tax on the subtotal before the 10% discount")
            << false << 14.0 << 10 << QString() << QString() << 28.0 << 20.0 << 208.0 << QString() << 0.0
            << QStringLiteral("10%") << QString() << QString();
        // At rate 0 the tax row is hidden: 200 - 20 = 180.
        QTest::newRow("no tax row at rate 0") << false << 0.0 << 10 << QString() << QString() << 0.0 << 20.0 << 180.0
                                              << QString() << 0.0 << QStringLiteral("10%") << QString() << QString();
        // A typed 20 is 10% of 200, so that chip lights without being clicked.
        QTest::newRow("typed 20 lights the 10% chip")
            << false << 0.0 << -1 << QStringLiteral("20") << QString() << 0.0 << 20.0 << 180.0 << QString() << 0.0
            << QStringLiteral("10%") << QString() << QString();
        // 7 is no chip's share: 200 - 7 = 193 with nothing lit.
        QTest::newRow("typed 7 lights no chip") << false << 0.0 << -1 << QStringLiteral("7") << QString() << 0.0 << 7.0
                                                << 193.0 << QString() << 0.0 << QString() << QString() << QString();
        // 208 - 50 = 158 owed, with no message, because a customer takes the debt.
        QTest::newRow("a customer who pays 50 of 208 owes 158")
            << true << 14.0 << 10 << QString() << QStringLiteral("50") << 28.0 << 20.0 << 208.0 << owed << 158.0
            << QStringLiteral("10%") << QString() << QString();
        // 300 - 208 = 92 shown as change.
        QTest::newRow("paid 300 of 208 gives 92 back")
            << false << 14.0 << 10 << QString() << QStringLiteral("300") << 28.0 << 20.0 << 208.0 << change << 92.0
            << QStringLiteral("10%") << QString() << QString();
        // Arabic-Indic digits read as 250; quick 0 lights kNoDiscount; 250 - 200 = 50 change.
        QTest::newRow("Arabic-Indic digits are read")
            << false << 0.0 << 0 << QString() << QStringLiteral("٢٥٠") << 0.0 << 0.0 << 200.0 << change << 50.0
            << kNoDiscount << QString() << QString();
        // The discount field shows no message for text that is not a number; it just counts as 0.
        QTest::newRow("a discount that is no number counts as 0")
            << false << 0.0 << -1 << QStringLiteral("abc") << QString() << 0.0 << 0.0 << 200.0 << QString() << 0.0
            << kNoDiscount << QString() << QString();
        // "1O0" holds a letter O. It is refused, and the payment row shows the whole 200 as owed,
        // as if nothing were paid.
        QTest::newRow("a paid amount that is no number is refused")
            << true << 0.0 << -1 << QString() << QStringLiteral("1O0") << 0.0 << 0.0 << 200.0 << owed << 200.0
            << kNoDiscount << QString() << kNotANumber;
        // Less than the total: taken only when a customer owes the rest, and
        // the rest is in sight either way.
        QTest::newRow("paid 50 of 208 without a customer is refused")
            << false << 14.0 << 10 << QString() << QStringLiteral("50") << 28.0 << 20.0 << 208.0 << owed << 158.0
            << QStringLiteral("10%") << QString() << kBelowTotal;
        // Typing 0 is refused below the total, yet the payment row stays hidden.
        QTest::newRow("a typed 0 without a customer is refused")
            << false << 0.0 << -1 << QString() << QStringLiteral("0") << 0.0 << 0.0 << 200.0 << QString() << 0.0
            << kNoDiscount << QString() << kBelowTotal;
        // With a customer and an empty paid field, the whole 208 is owed.
        QTest::newRow("a customer with nothing typed owes the whole total")
            << true << 14.0 << 10 << QString() << QString() << 28.0 << 20.0 << 208.0 << owed << 208.0
            << QStringLiteral("10%") << QString() << QString();
        // A discount above the subtotal leaves a total of -100. The discount field is refused, and
        // the payment row is hidden even with 50 paid.
        QTest::newRow("discount 300 leaves a negative total")
            << false << 0.0 << -1 << QStringLiteral("300") << QStringLiteral("50") << 0.0 << 300.0 << -100.0
            << QString() << 0.0 << QString() << QStringLiteral("الخصم أكبر من قيمة الفاتورة") << QString();
        // A negative discount shows the message yet counts as no discount, so the total stays 200.
        QTest::newRow("negative discount")
            << false << 0.0 << -1 << QStringLiteral("-10") << QString() << 0.0 << 0.0 << 200.0 << QString() << 0.0
            << kNoDiscount << QStringLiteral("لا يقبل مبلغاً سالباً") << QString();
        QTest::newRow("negative paid") << false << 0.0 << -1 << QString() << QStringLiteral("-50") << 0.0 << 0.0
                                       << 200.0 << QString() << 0.0 << kNoDiscount << QString()
                                       << QStringLiteral("لا يقبل مبلغاً سالباً");
        // Too large a number gets its own message instead of being read.
        QTest::newRow("too large a paid amount")
            << false << 0.0 << -1 << QString() << QStringLiteral("100000000000000000000") << 0.0 << 0.0 << 200.0
            << QString() << 0.0 << kNoDiscount << QString() << QStringLiteral("المبلغ كبير جداً");
    }

    void totalsBoxFollowsTheFields()
    {
        QFETCH(bool, withCustomer);
        QFETCH(double, taxRate);
        QFETCH(int, quick);
        QFETCH(QString, discountText);
        QFETCH(QString, paidText);
        QFETCH(double, tax);
        QFETCH(double, discount);
        QFETCH(double, total);
        QFETCH(QString, paymentLabel);
        QFETCH(double, paymentAmount);
        QFETCH(QString, litChip);
        QFETCH(QString, discountMessage);
        QFETCH(QString, paidMessage);
        open(taxRate);

        if (withCustomer)
            chooseCustomer();
        // Order matters: the customer first, then the chip, then the typed discount and paid
        // amount, which the rows then reflect.
        quickDiscount(quick);
        type(field("discountField"), discountText);
        type(field("paidField"), paidText);

        QCOMPARE(rowText("subtotalRow"), amount(200));
        QCOMPARE(rowShown("taxRow"), tax > 0);
        if (tax > 0) {
            // The tax caption shows the rate with one decimal, such as 14.0.
            QCOMPARE(rowText("taxRow", "rowLabel"),
                     QStringLiteral("الضريبة (") + QString::number(taxRate, 'f', 1) + QStringLiteral("%)"));
            QCOMPARE(rowText("taxRow"), amount(tax));
        }
        QCOMPARE(rowShown("discountRow"), discount > 0);
        if (discount > 0)
            QCOMPARE(rowText("discountRow"), QStringLiteral("- ") + amount(discount));
        QCOMPARE(rowText("totalRow"), amount(total));
        QCOMPARE(rowShown("paymentRow"), !paymentLabel.isEmpty());
        if (!paymentLabel.isEmpty()) {
            QCOMPARE(rowText("paymentRow", "rowLabel"), paymentLabel);
            QCOMPARE(rowText("paymentRow"), amount(paymentAmount));
        }
        ChipRow* chips = child<ChipRow>("quickDiscounts");
        QCOMPARE(chips->currentText(), litChip);

        QCOMPARE(field("discountField")->validationMessage(), discountMessage);
        QCOMPARE(field("paidField")->validationMessage(), paidMessage);
        // Below the total, what to do stands under the field.
        QCOMPARE(child<TextLabel>("paidAdvice")->isVisible(), paidMessage == kBelowTotal);
        if (paidMessage == kBelowTotal)
            QCOMPARE(child<TextLabel>("paidAdvice")->text(), kBelowTotalAdvice);
        // Confirming also needs a positive total, which rules out the -100 case even with both
        // messages empty.
        const bool valid = discountMessage.isEmpty() && paidMessage.isEmpty() && total > 0;
        QCOMPARE(confirmButton()->isEnabled(), valid);

        // Neither the mouse nor Enter confirms an invalid form; Enter from
        // another field takes the keyboard to the field that says why.
        if (!valid) {
            // This click and the Enter that follows must both store nothing; the final check below
            // proves it.
            QTest::mouseClick(confirmButton(), Qt::LeftButton);
            field("sellerField")->setFocus();
            QTest::keyClick(field("sellerField")->lineEdit(), Qt::Key_Return);
            // Enter from the seller field moves focus to the paid field when that field's message
            // explains the refusal.
            if (!paidMessage.isEmpty())
                QTRY_VERIFY(field("paidField")->lineEdit()->hasFocus());
        }
        field("paidField")->setFocus();
        // Enter in the paid field confirms: one sale when valid; when invalid, nothing stored and
        // the screen not done.
        QTest::keyClick(field("paidField")->lineEdit(), Qt::Key_Return);
        if (valid) {
            QTRY_COMPARE(sales(), 1);
        } else {
            settle();
            QCOMPARE(sales(), 0);
            QVERIFY(!m_screen->isDone());
        }
    }

    void confirmStoresTheSaleAndTheDebt_data()
    {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("paidText");
        QTest::addColumn<double>("debt"); // 0: no debt
        QTest::addColumn<QVariant>("amountPaid"); // as stored; null when nothing was typed

        // 208 - 50 = 158 recorded as the customer's debt; amount_paid stores 50.
        QTest::newRow("customer pays 50 of 208")
            << true << QStringLiteral("نقدي") << QStringLiteral("50") << 158.0 << QVariant(50.0);
        // Nothing typed stores NULL for amount_paid and the whole 208 as debt.
        QTest::newRow("customer, paid left empty")
            << true << QStringLiteral("نقدي") << QString() << 208.0 << QVariant();
        QTest::newRow("customer pays 300")
            << true << QStringLiteral("بطاقة") << QStringLiteral("300") << 0.0 << QVariant(300.0);
        // Without a customer no debt is recorded, whatever the method.
        QTest::newRow("on account without a customer")
            << false << QStringLiteral("آجل") << QString() << 0.0 << QVariant();
        QTest::newRow("no customer, paid field empty: paid in full")
            << false << QStringLiteral("نقدي") << QString() << 0.0 << QVariant();
        QTest::newRow("no customer hands over 250")
            << false << QStringLiteral("نقدي") << QStringLiteral("250") << 0.0 << QVariant(250.0);
    }

    void confirmStoresTheSaleAndTheDebt()
    {
        QFETCH(bool, withCustomer);
        QFETCH(QString, method);
        QFETCH(QString, paidText);
        QFETCH(double, debt);
        QFETCH(QVariant, amountPaid);
        // Tax 14 with the 10% chip fixes every case at 208 total, 20 discount and 28 tax.
        open(14);
        QSignalSpy finished(m_screen, &Page::finished);

        if (withCustomer)
            chooseCustomer();
        chooseMethod(method);
        quickDiscount(10);
        // keyClicks suffices here because every paid text in the data is ASCII.
        QTest::keyClicks(field("paidField")->lineEdit(), paidText);
        QTest::mouseClick(confirmButton(), Qt::LeftButton);

        QTRY_VERIFY(receipt());
        QVERIFY(m_screen->isDone());
        QCOMPARE(m_screen->title(), QStringLiteral("تم البيع"));
        QCOMPARE(child<TextLabel>("successTotal")->text(), amount(208));
        const QList<QVariantMap> stored = shop::rows(QStringLiteral("SELECT * FROM sales"));
        QCOMPARE(stored.size(), 1);
        const qint64 saleId = stored[0].value(QStringLiteral("id")).toLongLong();
        QCOMPARE(stored[0].value(QStringLiteral("total_amount")).toDouble(), 208.0);
        QCOMPARE(stored[0].value(QStringLiteral("discount")).toDouble(), 20.0);
        QCOMPARE(stored[0].value(QStringLiteral("tax")).toDouble(), 28.0);
        QCOMPARE(stored[0].value(QStringLiteral("payment_method")).toString(), method);
        // A NULL customer_id reads as an invalid QVariant, which equals QVariant().
        QCOMPARE(stored[0].value(QStringLiteral("customer_id")), withCustomer ? QVariant(m_customer) : QVariant());
        QCOMPARE(stored[0].value(QStringLiteral("amount_paid")).isNull(), amountPaid.isNull());
        if (!amountPaid.isNull())
            QCOMPARE(stored[0].value(QStringLiteral("amount_paid")).toDouble(), amountPaid.toDouble());
        // Two of the ten shirts were sold.
        QCOMPARE(shop::productQty(m_shirt), 8);

        const QList<QVariantMap> debts = shop::rows(QStringLiteral("SELECT * FROM debts"));
        QCOMPARE(debts.size(), debt > 0 ? 1 : 0);
        if (debt > 0) {
            QCOMPARE(debts[0].value(QStringLiteral("amount")).toDouble(), debt);
            QCOMPARE(debts[0].value(QStringLiteral("customer_id")).toLongLong(), m_customer);
            // The debt ties to the stored sale and to Nour.
            QCOMPARE(debts[0].value(QStringLiteral("sale_id")).toLongLong(), saleId);
        }

        // The receipt is of the stored sale; its "done" ends checkout with true.
        QCOMPARE(receipt()
                     ->findChild<QWidget*>(QStringLiteral("receiptNumberRow"))
                     ->findChild<TextLabel*>(QStringLiteral("rowLabel"))
                     ->text(),
                 QStringLiteral("فاتورة ") + shop::receiptLabelOf(saleId));
        // Only the receipt's done button ends checkout here; the spy expects a single
        // finished(true).
        QTest::mouseClick(receipt()->findChild<KitButton*>(QStringLiteral("doneButton")), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
    }

    void sellerIsRememberedOnlyWhenNamed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedSeller");
        QTest::addColumn<QString>("remembered");
        QTest::newRow("a typed name is remembered")
            << QStringLiteral("  Mona ") << QStringLiteral("Mona") << QStringLiteral("Mona");
        // A cleared field stores an empty seller_name and leaves the remembered Ali in place.
        QTest::newRow("a cleared field keeps the old name") << QString() << QString() << QStringLiteral("Ali");
    }

    void sellerIsRememberedOnlyWhenNamed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, storedSeller);
        QFETCH(QString, remembered);
        // Ali is stored as last seller before the screen opens, so the field starts with it.
        open(0, QStringLiteral("Ali"));
        TextField* seller = field("sellerField");
        QCOMPARE(seller->text(), QStringLiteral("Ali"));
        seller->clear();
        QTest::keyClicks(seller->lineEdit(), typed);
        // Confirming trims the seller: "  Mona " is stored and remembered as Mona.
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(receipt());
        QCOMPARE(shop::scalar(QStringLiteral("SELECT seller_name FROM sales")).toString(), storedSeller);
        QCOMPARE(m_settings->get(settings::kLastSeller), remembered);
    }

    void customerSearchShowsItsMatchAsTyped()
    {
        open(0);
        // Added after the screen opened; typing in the search still finds him.
        const qint64 karim = shop::addCustomer(QStringLiteral("Karim 50%"));
        QLineEdit* search = child<TextField>("customerSearch")->lineEdit();
        // Nour is chosen first, so the switch to Karim below comes from typing.
        chooseCustomer();
        QTest::keyClicks(search, QStringLiteral("Karim"));
        // The best match is chosen without opening the list.
        QTRY_COMPARE(customers()->currentData().toLongLong(), karim);
        // Filtered to the no-customer item and Karim.
        QCOMPARE(customers()->count(), 2);
        QCOMPARE(customers()->itemText(0), QStringLiteral("بدون عميل"));
        // Up goes back to "no customer", Down to Karim again; emptying the
        // box keeps him, with every customer on offer.
        QTest::keyClick(search, Qt::Key_Up);
        // The no-customer item has no data, hence an invalid QVariant.
        QVERIFY(!customers()->currentData().isValid());
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(customers()->currentData().toLongLong(), karim);
        search->clear();
        // An empty box offers every customer again (none, Nour, Karim) and keeps Karim chosen.
        QTRY_COMPARE(customers()->count(), 3);
        QCOMPARE(customers()->currentData().toLongLong(), karim);

        // Nobody by that name: said so, and the choice stays.
        QTest::keyClicks(search, QStringLiteral("Zeinab"));
        // The note says no match was found, and the previous choice is left as it is.
        QTRY_COMPARE(child<TextLabel>("customerNote")->text(), QStringLiteral("لا يوجد عميل بهذا الاسم"));
        QVERIFY(child("customerNote")->isVisible());
        QCOMPARE(customers()->currentData().toLongLong(), karim);
    }

    void aCutListOfCustomersSaysTypingFindsTheRest()
    {
        open(0);
        // 55 customers, Client 00 to Client 54, are more than the list shows at once.
        for (int i = 0; i < 55; ++i)
            shop::addCustomer(QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')));
        QLineEdit* search = child<TextField>("customerSearch")->lineEdit();
        QTest::keyClicks(search, QStringLiteral("Client"));
        // 51 entries: the 50 first matches plus the no-customer item, with the note visible.
        QTRY_COMPARE(customers()->count(), 51);
        QCOMPARE(child<TextLabel>("customerNote")->text(),
                 QStringLiteral("تظهر أول 50 نتيجة فقط، اكتب في البحث لتجد الباقي"));
        QVERIFY(child("customerNote")->isVisible());
        // "Client 54" matches one customer, so the list fits and the note hides.
        QTest::keyClicks(search, QStringLiteral(" 54"));
        QTRY_COMPARE(customers()->count(), 2);
        QVERIFY(child("customerNote")->isHidden());
    }

    void onePressStoresOneSale()
    {
        open(0);
        // Storing starts at once: right after the click the screen reports storing and disables
        // back and confirm.
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        // While the sale is stored, neither confirming again nor going back works.
        QVERIFY(m_screen->isStoring());
        QVERIFY(!m_screen->isBackEnabled());
        QVERIFY(!confirmButton()->isEnabled());
        // A second click, Enter, Escape and a direct confirm() call while storing must each add
        // nothing.
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        field("paidField")->setFocus();
        QTest::keyClick(field("paidField")->lineEdit(), Qt::Key_Return);
        QTest::keyClick(m_screen, Qt::Key_Escape);
        m_screen->confirm();
        QTRY_VERIFY(receipt());
        settle();
        QCOMPARE(sales(), 1);
        // The receipt is pushed over checkout, which has not finished yet.
        QVERIFY(!m_screen->isFinished());
    }

    void everyWayOutAfterTheSaleEndsWithTrue_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("back control") << false;
        QTest::newRow("Escape") << true;
    }

    void everyWayOutAfterTheSaleEndsWithTrue()
    {
        QFETCH(bool, escape);
        open(0);
        // Spies on finished from before the sale, so every emission is counted.
        QSignalSpy finished(m_screen, &Page::finished);
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(receipt());
        // Leaving the receipt without "done" comes back to the success view.
        receipt()->goBack();
        QTRY_VERIFY(!receipt());
        // Going back from the receipt without done returns to the success view and does not end
        // checkout.
        QCOMPARE(finished.size(), 0);
        QVERIFY(child("successView")->isVisible());
        if (escape)
            QTest::keyClick(m_screen, Qt::Key_Escape);
        else
            QTest::mouseClick(m_screen->findChild<QWidget*>(QStringLiteral("page_back")), Qt::LeftButton);
        // Escape or the page_back control then ends checkout once, with true.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
        QCOMPARE(sales(), 1);
    }

    void aFailedStoreKeepsTheForm()
    {
        open(0);
        chooseCustomer();
        QTest::keyClicks(field("paidField")->lineEdit(), QStringLiteral("50"));
        // The first insert into sale_items fails, so the store fails partway through.
        shop::failOnInsert(QStringLiteral("sale_items"), 1);
        QTest::mouseClick(confirmButton(), Qt::LeftButton);

        // Nothing of the failed sale remains: no sale, no debt, and stock still 10. The form keeps
        // the customer and the 50.
        QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("فشل حفظ البيع: ")));
        QVERIFY(!m_screen->isDone());
        QVERIFY(!m_screen->isStoring());
        QVERIFY(m_screen->isBackEnabled());
        QVERIFY(confirmButton()->isEnabled());
        QVERIFY(child("checkoutForm")->isVisible());
        QCOMPARE(field("paidField")->text(), QStringLiteral("50"));
        QCOMPARE(customers()->currentData().toLongLong(), m_customer);
        QCOMPARE(sales(), 0);
        QCOMPARE(shop::count(QStringLiteral("debts")), 0);
        QCOMPARE(shop::productQty(m_shirt), 10);

        // Once the trouble is gone the same form stores the sale.
        shop::clearFailures(QStringLiteral("sale_items"));
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(receipt());
        QCOMPARE(sales(), 1);
        // With tax 0 and no discount, 200 - 50 = 150 owed.
        QCOMPARE(shop::scalar(QStringLiteral("SELECT amount FROM debts")).toDouble(), 150.0);
    }

    // While the shop's server does not answer, confirming is refused at once
    // in words that say the cart is kept; with the database back the same
    // form stores the sale.
    void aSaleWhileTheServerIsAwayIsRefusedAndKept()
    {
        open(0);
        DatabaseService& db = DatabaseService::instance();
        // The database target in use, kept to switch back to below.
        const DatabaseTarget file = db.target();
        DatabaseTarget away;
        away.kind = DatabaseTarget::Kind::Server;
        away.server = {QStringLiteral("127.0.0.1"), 1, QStringLiteral("shop"), QStringLiteral("till"), QString()};
        // Points the service at a server that does not answer; the run below throws and marks the
        // service offline.
        db.setTarget(away);
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitResult(db.run([](DbConnection&) { return 0; })));
        QVERIFY(!db.isOnline());

        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        // Checked without waiting: the refusal comes as soon as the button is pressed, and nothing
        // starts storing.
        QVERIFY(m_harness->message().contains(QStringLiteral("السلة محفوظة")));
        QVERIFY(!m_screen->isStoring());
        QVERIFY(m_screen->isBackEnabled());
        QVERIFY(child("checkoutForm")->isVisible());

        // Switching back to the kept target brings the service online, and the same form then
        // stores the sale.
        db.setTarget(file);
        QVERIFY(db.isOnline());
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(receipt());
        QCOMPARE(sales(), 1);
    }

    void keysChooseTheDiscountAndTheExactTotal()
    {
        open(14);
        ChipRow* chips = child<ChipRow>("quickDiscounts");
        QWidget* paid = field("paidField")->lineEdit();
        QTRY_COMPARE(QApplication::focusWidget(), paid);
        // Alt+digit picks a discount chip: 2 is 10%, 3 is 20%, 0 none, 1 is 5%.
        QTest::keyClick(paid, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(chips->currentText(), QStringLiteral("10%"));
        QTest::keyClick(paid, Qt::Key_3, Qt::AltModifier);
        QCOMPARE(chips->currentText(), QStringLiteral("20%"));
        // 200 + 28 tax - 40 discount = 188.
        QCOMPARE(rowText("totalRow"), amount(188));
        QTest::keyClick(paid, Qt::Key_0, Qt::AltModifier);
        QCOMPARE(chips->currentText(), kNoDiscount);
        QTest::keyClick(paid, Qt::Key_1, Qt::AltModifier);
        QCOMPARE(chips->currentText(), QStringLiteral("5%"));
        // F8 fills the paid field with the exact total: at 5%, 200 + 28 - 10 = 218.00, leaving 0
        // change.
        QTest::keyClick(paid, Qt::Key_F8);
        QCOMPARE(field("paidField")->text(), QStringLiteral("218.00"));
        QCOMPARE(rowText("paymentRow", "rowLabel"), QStringLiteral("الباقي"));
        QCOMPARE(rowText("paymentRow"), amount(0));
    }

    // On the small screens shops use, an amount paid below the total shows
    // its message and the red rest owed without the cashier scrolling; so
    // does the paid field when the page opens on it.
    void paymentAndTotalsInSightOnSmallScreens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366×768") << QSize(1366, 768);
        QTest::newRow("1024×768") << QSize(1024, 768);
        // The last row is the window's minimum size.
        QTest::newRow("the window's minimum") << QSize(960, 640);
    }

    void paymentAndTotalsInSightOnSmallScreens()
    {
        QFETCH(QSize, size);
        open(14);
        m_harness->window()->resize(size);
        auto* scroll = child<QScrollArea>("checkoutSummary");
        // Waits until the screen has taken the new width before checking positions.
        QTRY_COMPARE(m_screen->size().width(), size.width());
        QWidget* window = m_harness->window();
        // The totals and the confirm button stand in sight whatever is
        // typed; the summary's fields scroll above them.
        const auto totalsInSight = [&](const char* state) {
            QApplication::processEvents();
            // Each of the three must be wholly inside the window; the first one outside is logged
            // with the reason, and the check fails.
            for (const char* name : {"totalRow", "paymentRow", "confirmButton"}) {
                QString why;
                if (!wholeInSight(child(name), window, &why)) {
                    qWarning("%s, %s: %s", state, name, qPrintable(why));
                    return false;
                }
            }
            return true;
        };
        const auto inSight = [&](QWidget* widget) {
            QApplication::processEvents();
            return wholeInSight(widget, window);
        };
        // Hiding and showing runs the screen's opening again at the new size, so the paid field
        // must come into sight on its own.
        m_screen->hide();
        m_screen->show();
        QTRY_VERIFY(inSight(field("paidField")));
        QTRY_VERIFY(wholeInSight(child("totalRow"), window) && wholeInSight(confirmButton(), window));

        type(field("paidField"), QStringLiteral("50"));
        QCOMPARE(field("paidField")->validationMessage(), kBelowTotal);
        TextLabel* message = nullptr;
        // The message label is found by its text among the field's children.
        for (TextLabel* label : field("paidField")->findChildren<TextLabel*>()) {
            if (label->text() == kBelowTotal)
                message = label;
        }
        QVERIFY(message);
        // A screenshot named after the size records what the cashier sees.
        m_harness->screenshot(QStringLiteral("checkout-underpaid-%1x%2").arg(size.width()).arg(size.height()));
        QTRY_VERIFY(inSight(message));
        QVERIFY(inSight(child("paidAdvice")));
        QVERIFY(totalsInSight("underpaid"));

        // Scrolled back to the top by hand, a refused Enter brings them back.
        scroll->verticalScrollBar()->setValue(0);
        // The refused Enter scrolls the message and the advice back into sight, and stores no
        // sale.
        QTest::keyClick(field("paidField")->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(inSight(message));
        QVERIFY(inSight(child("paidAdvice")));
        QCOMPARE(sales(), 0);

        // The rest owed by a customer, then the exact amount.
        chooseCustomer();
        // With a customer, the same 50 leaves an amount owed and the caption switches to the owed
        // text.
        QTRY_COMPARE(rowText("paymentRow", "rowLabel"), QStringLiteral("المتبقي عليه"));
        QVERIFY(totalsInSight("owed"));
        // F8 pays the exact total, so the caption becomes the change text.
        QTest::keyClick(field("paidField")->lineEdit(), Qt::Key_F8);
        QTRY_COMPARE(rowText("paymentRow", "rowLabel"), QStringLiteral("الباقي"));
        QVERIFY(totalsInSight("exact"));
        QVERIFY(inSight(field("paidField")));
    }

    void layoutFollowsTheWidth()
    {
        open(0);
        QWidget* lines = child("checkoutLines");
        QWidget* summary = child("checkoutSummary");
        m_harness->window()->resize(1200, 800);
        // At 1200 wide the summary is 360 wide, beside the lines at the same top, at a greater x.
        QTRY_COMPARE(summary->width(), 360);
        QVERIFY(summary->mapTo(m_screen, QPoint(0, 0)).x() > lines->x());
        QCOMPARE(summary->mapTo(m_screen, QPoint(0, 0)).y(), lines->mapTo(m_screen, QPoint(0, 0)).y());
        m_harness->window()->resize(700, 900);
        // At 700 wide the summary moves below the lines and takes their width.
        QTRY_VERIFY(summary->mapTo(m_screen, QPoint(0, 0)).y() > lines->mapTo(m_screen, QPoint(0, 0)).y());
        QCOMPARE(summary->width(), lines->width());
    }
};

QTEST_MAIN(TestCheckoutScreen)
#include "test_checkout_screen.moc"
