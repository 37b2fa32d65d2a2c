// The till's receipt printer on screen, against a fake printer that keeps
// every job or refuses it: printing after a stored sale (a failure never
// touches the sale and offers to print again), the drawer for cash and from
// its button, the receipt page's print, and the settings card.
#include "core/printing/escpos.h"
#include "core/printing/printer_service.h"
#include "core/printing/thermal_receipt.h"
#include "core/settings/settings_service.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/receipt_screen.h"
#include "ui/screens/settings/settings_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <mutex>

namespace
{

// kCash and kCard are the data values set on the payment-method drop-down.
const QString kReprint = QStringLiteral("إعادة الطباعة");
const QString kCash = QStringLiteral("نقدي");
const QString kCard = QStringLiteral("بطاقة");

// What the printer received; the transports write here from the worker.
struct FakePrinter
{
    std::mutex mutex;
    QList<QByteArray> jobs;
    bool refusing = false;

    // Returns a copy taken under the lock, so the test can read it while a send runs.
    QList<QByteArray> received()
    {
        std::lock_guard lock(mutex);
        return jobs;
    }
    void refuse(bool on)
    {
        std::lock_guard lock(mutex);
        refusing = on;
    }
};

// Each send either throws PrinterError while refusing or keeps the whole byte array as one job.
// The check and the append happen under one lock, so a refuse() call cannot land between them.
class FakeTransport : public PrinterTransport
{
public:
    explicit FakeTransport(std::shared_ptr<FakePrinter> printer)
        : m_printer(std::move(printer))
    { }

    void send(const QByteArray& bytes) override
    {
        std::lock_guard lock(m_printer->mutex);
        if (m_printer->refusing)
            throw PrinterError(QStringLiteral("الطابعة لا ترد"));
        m_printer->jobs << bytes;
    }

private:
    // Shared, so the printer outlives every transport the service creates.
    std::shared_ptr<FakePrinter> m_printer;
};

// The address is never contacted, because the factory in init always returns a FakeTransport.
PrinterConfig networkPrinter(bool autoPrint, bool drawerForCash)
{
    PrinterConfig config;
    config.kind = PrinterConfig::Kind::Network;
    config.address = QStringLiteral("127.0.0.1:9100");
    config.autoPrint = autoPrint;
    config.drawerForCash = drawerForCash;
    return config;
}

// A receipt job ends with the drawer's kick (when asked) and then the cut;
// the raster before them may hold any bytes.
// A receipt ends with the pulse before its cut; a drawer-only job is the
// pulse alone.
bool holdsDrawerPulse(const QByteArray& job)
{
    return job == escpos::openDrawer(0) || job.endsWith(escpos::openDrawer(0) + escpos::feedAndCut());
}

} // namespace

// Each test gets a new harness, settings service and printer service. The printer service's
// transport factory hands out FakeTransports that all point at the same FakePrinter.
class TestReceiptPrinter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    std::unique_ptr<SettingsService> m_settings;
    std::shared_ptr<FakePrinter> m_printer;
    std::unique_ptr<PrinterService> m_service;
    // Id of the product that openCheckout creates.
    qint64 m_shirt = 0;

    // Passes this test's settings and printer service to the screens, so they print to the fake
    // printer.
    AppContext context() { return ScreenHarness::context(m_settings.get(), m_service.get()); }

    void showInWindow(QWidget* screen)
    {
        m_harness->show(screen);
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
    }

    CheckoutScreen* openCheckout(const PrinterConfig& printer)
    {
        // Saved before the screen is built so the screen starts with this printer. The cart is one
        // line of 2 shirts at 100 each, a total of 200.
        m_settings->save(SettingsChanges().setPrinter(printer));
        m_shirt = shop::addProduct(QStringLiteral("Shirt"), 100, 60, 10);
        auto* screen = new CheckoutScreen(context(), {shop::line(m_shirt, 2, 100, {}, {}, QStringLiteral("Shirt"))});
        showInWindow(screen);
        return screen;
    }

    // Pays the exact total by `method` and confirms; returns once the sale is stored.
    void sell(CheckoutScreen* screen, const QString& method)
    {
        QVERIFY(screen->findChild<DropDown*>(QStringLiteral("paymentMethod"))->setCurrentData(method));
        QTest::mouseClick(screen->findChild<KitButton*>(QStringLiteral("exactTotalButton")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<KitButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        // The sale is stored once isDone turns true.
        QTRY_VERIFY(screen->isDone());
    }

    MessageBar* bar() { return MessageBar::current(m_harness->window()); }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        m_settings = std::make_unique<SettingsService>();
        m_printer = std::make_shared<FakePrinter>();
        m_service = std::make_unique<PrinterService>(
            nullptr, [printer = m_printer](const PrinterConfig&) -> std::unique_ptr<PrinterTransport> {
                return std::make_unique<FakeTransport>(printer);
            });
    }

    void cleanup()
    {
        // The harness and its screens go before the service and settings those screens were given.
        m_harness.reset();
        m_service.reset();
        m_settings.reset();
    }

    void aFailedPrintKeepsTheSaleAndPrintsAgainOnRequest()
    {
        // The printer refuses from the start, so the automatic print after the sale fails.
        m_printer->refuse(true);
        CheckoutScreen* screen = openCheckout(networkPrinter(true, false));
        sell(screen, kCash);
        QTRY_VERIFY(bar() && bar()->actionButton());
        QVERIFY(bar()->text().contains(QStringLiteral("الطابعة لا ترد")));
        KitButton* reprint = bar()->actionButton();
        QCOMPARE(reprint->text(), kReprint);
        QCOMPARE(reprint->accessibleName(), kReprint);
        // The reprint button can be reached with Tab.
        QCOMPARE(reprint->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

        const QList<QVariantMap> stored = shop::rows(QStringLiteral("SELECT total_amount FROM sales"));
        QCOMPARE(stored.size(), 1);
        // The sale is stored despite the failed print: 2 × 100 = 200.
        QCOMPARE(stored.first().value(QStringLiteral("total_amount")).toDouble(), 200.0);
        QVERIFY(m_printer->received().isEmpty());

        m_printer->refuse(false);
        QTest::mouseClick(reprint, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received().size(), 1, 20000);
        // Starts with ESC @, the ESC/POS initialize command.
        QVERIFY(m_printer->received().first().startsWith(QByteArray("\x1b@", 2)));
        // Printing again stores no second sale.
        QCOMPARE(shop::count(QStringLiteral("sales")), 1);
    }

    void theDrawerOpensOnlyForCash_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("autoPrint");
        QTest::addColumn<bool>("drawerForCash");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("pulse"); // in the one job

        QTest::newRow("cash, printed with the drawer") << kCash << true << true << 1 << true;
        QTest::newRow("card, printed without it") << kCard << true << true << 1 << false;
        QTest::newRow("cash, drawer not asked for") << kCash << true << false << 1 << false;
        // No receipt is printed, but cash with the drawer enabled still sends the pulse on its
        // own.
        QTest::newRow("cash, no receipt: the pulse alone") << kCash << false << true << 1 << true;
        QTest::newRow("card, no receipt: nothing") << kCard << false << true << 0 << false;
    }

    void theDrawerOpensOnlyForCash()
    {
        QFETCH(QString, method);
        QFETCH(bool, autoPrint);
        QFETCH(bool, drawerForCash);
        QFETCH(int, jobs);
        QFETCH(bool, pulse);

        CheckoutScreen* screen = openCheckout(networkPrinter(autoPrint, drawerForCash));
        sell(screen, method);
        if (jobs == 0) {
            // The printer runs its jobs in the order they were started: once
            // one started now has arrived, anything the sale started has too.
            const QByteArray marker("after the sale");
            // Sent after the sale on the same service; if only this marker arrives, the sale sent
            // nothing.
            auto printing = m_service->print(networkPrinter(false, false), [marker] { return marker; });
            awaitResult(std::move(printing));
            QCOMPARE(m_printer->received(), QList<QByteArray>{marker});
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received().size(), jobs, 20000);
        const QByteArray job = m_printer->received().first();
        QCOMPARE(holdsDrawerPulse(job), pulse);
        // With no receipt, the job is exactly the pulse.
        if (!autoPrint)
            QCOMPARE(job, escpos::openDrawer(0));
    }

    void theDrawerButtonPulsesTheDrawer()
    {
        // PrinterConfig{} sets no printer, so the drawer button starts disabled.
        CheckoutScreen* screen = openCheckout(PrinterConfig{});
        auto* drawer = screen->findChild<KitButton*>(QStringLiteral("openDrawerButton"));
        QCOMPARE(drawer->accessibleName(), QStringLiteral("فتح الدرج"));
        QVERIFY(!drawer->isEnabled());

        // Saving a printer enables the button without reopening the screen.
        m_settings->save(SettingsChanges().setPrinter(networkPrinter(false, false)));
        QTRY_VERIFY(drawer->isEnabled());
        drawer->setFocus();
        // Space on the focused button works like a click.
        QTest::keyClick(drawer, Qt::Key_Space);
        QTRY_COMPARE(m_printer->received(), QList<QByteArray>{escpos::openDrawer(0)});
        QCOMPARE(shop::count(QStringLiteral("sales")), 0);

        m_printer->refuse(true);
        // Waits until the button is enabled again after the previous job.
        QTRY_VERIFY(drawer->isEnabled());
        QTest::mouseClick(drawer, Qt::LeftButton);
        QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("تعذر فتح الدرج: ")));
    }

    void theReceiptPagePrintsAndOpensTheDrawerWhenAPrinterIsSet()
    {
        const Sale sale = shop::sale(150).copyWithSaleId(7);
        auto* receipt = new ReceiptScreen(context(), sale, {shop::line(1, 1, 150, {}, {}, QStringLiteral("Shirt"))});
        showInWindow(receipt);
        auto* print = receipt->findChild<QAbstractButton*>(QStringLiteral("thermalPrintButton"));
        auto* drawer = receipt->findChild<QAbstractButton*>(QStringLiteral("openDrawerButton"));
        QCOMPARE(print->accessibleName(), QStringLiteral("طباعة إيصال"));
        QCOMPARE(drawer->accessibleName(), QStringLiteral("فتح الدرج"));
        // Both buttons stay hidden while no printer is set.
        QVERIFY(print->isHidden());
        QVERIFY(drawer->isHidden());

        m_printer->refuse(true);
        // Saving makes both buttons appear at once; the printer still refuses, so the first print
        // fails.
        m_settings->save(SettingsChanges().setPrinter(networkPrinter(false, true)));
        QVERIFY(!print->isHidden());
        QVERIFY(!drawer->isHidden());
        QTest::mouseClick(print, Qt::LeftButton);
        // The failed print offers a reprint action on the message bar.
        QTRY_VERIFY_WITH_TIMEOUT(bar() && bar()->actionButton(), 20000);

        m_printer->refuse(false);
        QTest::mouseClick(bar()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received().size(), 1, 20000);
        // A print from the receipt page never opens the drawer; its own button does.
        QVERIFY(!holdsDrawerPulse(m_printer->received().first()));
        QTest::mouseClick(drawer, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received().size(), 2, 20000);
        // The drawer button's job is exactly the pulse.
        QCOMPARE(m_printer->received().at(1), escpos::openDrawer(0));
    }

    void theSettingsCardKeepsThePrinter()
    {
        auto* screen = new SettingsScreen(context());
        showInWindow(screen);
        // Choosing Network shows the address field and hides the queue choice.
        QVERIFY(screen->printerKindChoice()->setCurrentData(int(PrinterConfig::Kind::Network)));
        TextField* address = screen->printerAddressField();
        QVERIFY(!address->isHidden());
        QVERIFY(screen->printerQueueChoice()->isHidden());
        address->lineEdit()->setFocus();
        QTest::keyClicks(address->lineEdit(), QStringLiteral("192.168.1.50:9100"));
        QVERIFY(screen->findChild<DropDown*>(QStringLiteral("printerWidthChoice"))->setCurrentData(384));
        // Each switch is clicked once, and the expected config has both on.
        QTest::mouseClick(screen->findChild<Switch*>(QStringLiteral("autoPrintSwitch")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<Switch*>(QStringLiteral("drawerForCashSwitch")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<KitButton*>(QStringLiteral("saveSettingsButton")), Qt::LeftButton);

        PrinterConfig expected;
        expected.kind = PrinterConfig::Kind::Network;
        expected.address = QStringLiteral("192.168.1.50:9100");
        expected.widthDots = 384;
        expected.autoPrint = true;
        expected.drawerForCash = true;
        // The whole saved config is compared field by field.
        QTRY_COMPARE(m_settings->printer(), expected);

        // Opened again, the card shows what was kept.
        auto* again = new SettingsScreen(context());
        QCOMPARE(again->printerAddressField()->text(), expected.address);
        QCOMPARE(again->printerKindChoice()->currentData().toInt(), int(PrinterConfig::Kind::Network));
        // Never shown, so it is deleted here.
        delete again;
    }

    void anAddressNoPrinterCanUseIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("address");

        QTest::newRow("network, port out of range") << int(PrinterConfig::Kind::Network) << "192.168.1.50:99999";
        QTest::newRow("network, port not a number") << int(PrinterConfig::Kind::Network) << "192.168.1.50:abc";
        QTest::newRow("network, unclosed bracket") << int(PrinterConfig::Kind::Network) << "[::1:9100";
        QTest::newRow("network, nothing typed") << int(PrinterConfig::Kind::Network) << "";
        QTest::newRow("device, nothing typed") << int(PrinterConfig::Kind::Device) << "";
    }

    void anAddressNoPrinterCanUseIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, address);
        auto* screen = new SettingsScreen(context());
        showInWindow(screen);
        QVERIFY(screen->printerKindChoice()->setCurrentData(kind));
        TextField* field = screen->printerAddressField();
        QTest::keyClicks(field->lineEdit(), address);
        // Refused as typed, before any save.
        QCOMPARE(field->validationMessage().isEmpty(), address.isEmpty());
        QTest::mouseClick(screen->findChild<KitButton*>(QStringLiteral("saveSettingsButton")), Qt::LeftButton);
        QVERIFY(!field->validationMessage().isEmpty());
        // The refused save puts focus on the field.
        QVERIFY(field->lineEdit()->hasFocus());
        settle();
        // Nothing was saved.
        QCOMPARE(m_settings->printer(), PrinterConfig{});
    }

    void theTestPageGoesToThePrinterOnTheCard()
    {
        auto* screen = new SettingsScreen(context());
        showInWindow(screen);
        QVERIFY(screen->printerKindChoice()->setCurrentData(int(PrinterConfig::Kind::Device)));
        QTest::keyClicks(screen->printerAddressField()->lineEdit(), QStringLiteral("/dev/usb/lp0"));
        auto* test = screen->findChild<KitButton*>(QStringLiteral("testPageButton"));
        // The test page goes to what the card holds, which has not been saved.
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received().size(), 1, 20000);
        QTRY_COMPARE(m_harness->message(), QStringLiteral("طُبعت صفحة الاختبار"));

        m_printer->refuse(true);
        // Waits until the button is no longer busy before trying again.
        QTRY_VERIFY(!test->isBusy());
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_harness->message().contains(QStringLiteral("الطابعة لا ترد")), 20000);
        // Trying the printer saves nothing.
        QCOMPARE(m_settings->printer(), PrinterConfig{});
    }
};

QTEST_MAIN(TestReceiptPrinter)
#include "test_receipt_printer.moc"
