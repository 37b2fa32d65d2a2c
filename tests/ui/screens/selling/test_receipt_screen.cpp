// The receipt card's rows for the sale shown, the ways the page ends, and a
// save that fails showing in the message bar.
#include "core/base/helpers.h"
#include "core/settings/settings_service.h"
#include "support/screen_harness.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/text_label.h"
#include "ui/screens/selling/receipt_screen.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// Registering std::optional<bool> as a metatype lets it serve as a QTest data column and be read
// back from the QSignalSpy arguments with value<>(); without it, those calls would not compile.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestReceiptScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    std::unique_ptr<SettingsService> m_settings;
    // Cleared in cleanup before the harness is reset, so no test slot is left holding the shown
    // screen afterwards.
    ReceiptScreen* m_screen = nullptr;

    void open(const Sale& sale, const QList<SaleItem>& items)
    {
        // The settings are built before the screen, so money() formats with the same currency
        // setting the screen was given.
        m_settings = std::make_unique<SettingsService>();
        m_screen = new ReceiptScreen(ScreenHarness::context(m_settings.get()), sale, items);
        m_harness->show(m_screen);
        // The window must be active so that QApplication::focusWidget() and the key clicks in the
        // later tests reach the screen.
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
    }

    static Sale sale(double discount, double tax, const QString& seller)
    {
        // The two lines from items() come to 2 × 50 + 1 × 100 = 200, so the total is 200 + tax −
        // discount; for example, discount 20 and tax 28 give 208. amountPaid is left unset here,
        // so each test chooses whether anything was paid.
        Sale s;
        s.id = 42;
        s.totalAmount = 200 + tax - discount;
        s.discount = discount;
        s.tax = tax;
        s.sellerName = seller;
        s.paymentMethod = QStringLiteral("بطاقة");
        return s;
    }

    static QList<SaleItem> items()
    {
        SaleItem plain;
        plain.productId = 1;
        plain.productName = QStringLiteral("Scarf");
        plain.quantity = 2;
        plain.unitPrice = 50;
        // The second line copies the first, so it keeps productId 1, then overrides the rest. Only
        // this line gets a variant, a size and a colour, which the test expects to see joined as
        // "L - Black".
        SaleItem sized = plain;
        sized.productName = QStringLiteral("Shirt");
        sized.quantity = 1;
        sized.unitPrice = 100;
        sized.variantId = 9;
        sized.size = QStringLiteral("L");
        sized.color = QStringLiteral("Black");
        return {plain, sized};
    }

    // row() returns null when the screen did not build that row. amountOf() dereferences that
    // result, so it is only called for rows that are expected to exist.
    QWidget* row(const char* name) { return m_screen->findChild<QWidget*>(QString::fromLatin1(name)); }
    QString amountOf(const char* name) { return row(name)->findChild<TextLabel*>(QStringLiteral("rowAmount"))->text(); }
    // Money goes through the same helper and currency setting as the screen, so the expected
    // strings never hard-code a currency.
    QString money(double value) { return helpers::formatCurrency(value, m_settings->get(settings::kCurrency)); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        m_screen = nullptr;
        m_harness.reset();
        m_settings.reset();
    }

    void cardShowsOnlyTheRowsThatApply_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("seller");
        // The rest is worked from the 200 subtotal. "all of them" pays 300 against 208 for 92 in
        // change; paying 50 against 200 leaves 150 owed under the other label. Paying exactly 200
        // gives 0 under the change label, and paying 0 still shows both rows, unlike −1.
        QTest::addColumn<double>("paid"); // below 0: nothing typed at the checkout
        QTest::addColumn<QString>("restLabel");
        QTest::addColumn<double>("rest");
        const QString change = QStringLiteral("الباقي");
        const QString owed = QStringLiteral("المتبقي عليه");
        QTest::newRow("discount, no tax, no seller") << 20.0 << 0.0 << QString() << -1.0 << QString() << 0.0;
        QTest::newRow("tax and a seller, no discount")
            << 0.0 << 28.0 << QStringLiteral("Mona") << -1.0 << QString() << 0.0;
        QTest::newRow("all of them") << 20.0 << 28.0 << QStringLiteral("Ali") << 300.0 << change << 92.0;
        QTest::newRow("none of them") << 0.0 << 0.0 << QString() << -1.0 << QString() << 0.0;
        QTest::newRow("paid exactly") << 0.0 << 0.0 << QString() << 200.0 << change << 0.0;
        QTest::newRow("a customer paid part") << 0.0 << 0.0 << QString() << 50.0 << owed << 150.0;
        QTest::newRow("a customer paid nothing") << 0.0 << 0.0 << QString() << 0.0 << owed << 200.0;
    }

    void cardShowsOnlyTheRowsThatApply()
    {
        QFETCH(double, discount);
        QFETCH(double, tax);
        QFETCH(QString, seller);
        QFETCH(double, paid);
        QFETCH(QString, restLabel);
        QFETCH(double, rest);
        Sale shown = sale(discount, tax, seller);
        // For the −1 rows amountPaid stays unset; this is the case where the paid and change rows
        // must both be absent.
        if (paid >= 0)
            shown.amountPaid = paid;
        open(shown, items());

        // Presence is compared to the condition in both directions, so a row that is missing and a
        // row that appears when it should not both fail.
        QCOMPARE(row("receiptDiscountRow") != nullptr, discount > 0);
        if (discount > 0)
            QCOMPARE(amountOf("receiptDiscountRow"), money(discount)); // no minus sign on the receipt
        QCOMPARE(row("receiptTaxRow") != nullptr, tax > 0);
        if (tax > 0)
            QCOMPARE(amountOf("receiptTaxRow"), money(tax));
        QCOMPARE(row("receiptSellerRow") != nullptr, !seller.isEmpty());
        if (!seller.isEmpty())
            QCOMPARE(amountOf("receiptSellerRow"), seller);
        // The total is recomputed here from the same inputs rather than read back from the sale,
        // so a wrong total on the card cannot match by accident.
        QCOMPARE(amountOf("receiptTotalRow"), money(200 + tax - discount));
        // The row named for the number is expected to carry the payment-method text that sale()
        // set.
        QCOMPARE(amountOf("receiptNumberRow"), QStringLiteral("بطاقة"));
        QCOMPARE(row("receiptPaidRow") != nullptr, paid >= 0);
        QCOMPARE(row("receiptChangeRow") != nullptr, paid >= 0);
        if (paid >= 0) {
            QCOMPARE(row("receiptPaidRow")->findChild<TextLabel*>(QStringLiteral("rowLabel"))->text(),
                     QStringLiteral("المبلغ المدفوع"));
            QCOMPARE(amountOf("receiptPaidRow"), money(paid));
            QCOMPARE(row("receiptChangeRow")->findChild<TextLabel*>(QStringLiteral("rowLabel"))->text(), restLabel);
            QCOMPARE(amountOf("receiptChangeRow"), money(rest));
        }

        // One block per line; the variant label only under the line that has one.
        const QList<QWidget*> lines = m_screen->findChildren<QWidget*>(QStringLiteral("receiptLine"));
        // This relies on findChildren returning the blocks in item order: lines[0] is the plain
        // two-scarf line, and lines[1] is the sized shirt.
        QCOMPARE(lines.size(), 2);
        QVERIFY(!lines[0]->findChild<TextLabel*>(QStringLiteral("lineVariant")));
        QCOMPARE(lines[1]->findChild<TextLabel*>(QStringLiteral("lineVariant"))->text(), QStringLiteral("L - Black"));
        const QString word = m_settings->get(settings::kCurrency);
        // Two at 50 are shown as "2 × 50.00" plus the currency word, and the amount is their
        // product, 100.00.
        QCOMPARE(lines[0]->findChild<TextLabel*>(QStringLiteral("rowLabel"))->text(),
                 QStringLiteral("2 × 50.00 ") + word);
        QCOMPARE(lines[0]->findChild<TextLabel*>(QStringLiteral("rowAmount"))->text(),
                 QStringLiteral("100.00 ") + word);
    }

    void cardStaysWhiteInTheDarkLook()
    {
        // The dark look is applied before open(), so the screen is built under it from the start.
        ScreenHarness::applyLook(true);
        open(sale(0, 0, QString()), items());
        auto* card = m_screen->findChild<Card*>(QStringLiteral("receiptCard"));
        const QImage picture = card->grab().toImage();
        // The pixel is sampled at mid-width, four pixels above the card's bottom edge, inside the
        // card but below its text.
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() - 4).rgb(), QColor(Qt::white).rgb());
        auto* name = card->findChild<TextLabel*>(QStringLiteral("receiptStoreName"));
        // A 4.5:1 ratio is the usual minimum contrast for normal-size text, here checked against
        // the white card.
        QVERIFY(contrastRatio(name->shownColor(), Qt::white) >= 4.5);
    }

    void pageEndsAsChosen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<bool>>("result");
        // Done and Enter finish with true; back and Escape finish with an empty optional.
        QTest::newRow("done button") << QStringLiteral("done") << std::optional<bool>(true);
        QTest::newRow("Enter") << QStringLiteral("enter") << std::optional<bool>(true);
        QTest::newRow("back control") << QStringLiteral("back") << std::optional<bool>();
        QTest::newRow("Escape") << QStringLiteral("escape") << std::optional<bool>();
    }

    void pageEndsAsChosen()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<bool>, result);
        open(sale(0, 0, QString()), items());
        // The spy is attached before any input, so every emission caused by that input is counted.
        QSignalSpy finished(m_screen, &Page::finished);
        if (how == QLatin1String("done"))
            QTest::mouseClick(m_screen->findChild<KitButton*>(QStringLiteral("doneButton")), Qt::LeftButton);
        else if (how == QLatin1String("back"))
            QTest::mouseClick(m_screen->findChild<QWidget*>(QStringLiteral("page_back")), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_screen,
                            how == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape);
        // QTRY waits in case the finish is delivered later, and it insists on exactly one
        // emission.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), result);
    }

    void savingWritesTheFileOrSaysWhyNot_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("saved") << true;
        // The failing case points into a subfolder that does not exist, so the write has nowhere
        // to go.
        QTest::newRow("folder missing") << false;
    }

    void savingWritesTheFileOrSaysWhyNot()
    {
        QFETCH(bool, writable);
        open(sale(0, 0, QString()), items());
        const QString path = m_harness->db().env().path(writable ? QStringLiteral("invoice_42.pdf")
                                                                 : QStringLiteral("gone/invoice_42.pdf"));
        // The path is queued as the answer the next file dialog returns, so Ctrl+S saves there
        // without a dialog waiting for input.
        FileDialogs::setNextAnswer(path);
        QTest::keyClick(m_screen, Qt::Key_S, Qt::ControlModifier);
        if (writable) {
            QTRY_VERIFY(QFile::exists(path));
            // settle() lets pending events run before the check, so a late error message would
            // still be caught.
            settle();
            QCOMPARE(m_harness->message(), QString());
        } else {
            QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("تعذر حفظ الملف: ")));
            QVERIFY(!QFile::exists(path));
        }
        // Saving, whether it works or fails, leaves the page open.
        QVERIFY(!m_screen->isFinished());
    }
};

QTEST_MAIN(TestReceiptScreen)
#include "test_receipt_screen.moc"
