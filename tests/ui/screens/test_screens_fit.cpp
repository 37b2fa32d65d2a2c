// Every screen in a window of the sizes shops' PCs have (1366 x 768, 1024 x
// 768) and at the window's minimum: the controls a screen's main task needs
// stand wholly inside the window and are not scrolled out of sight. One row
// per screen of the registry (a new screen without a row fails), plus the
// pages a screen opens whose controls matter as much (checkout).
#include "host/host_window.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_field.h"
#include "ui/screens/screen_registry.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/pos_screen.h"
#include "ui/screens/stock/product_form_screen.h"
#include "ui/shell/app_shell.h"

#include <QApplication>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace
{

// A screen of the table: its registry name (or the page's own name), the
// controls it needs by object name, and what brings it to the state those
// controls show in (a line in the cart, an amount typed).
struct Row
{
    QString name;
    QStringList controls;
    // Builds a page that is not in the registry; null for registry entries.
    std::function<Page*(const AppContext&)> page = nullptr;
    std::function<void(QWidget* screen)> prepare = nullptr;
};

QList<SaleItem> checkoutLines()
{
    // More lines than fit, so that the lines scroll.
    QList<SaleItem> lines;
    for (int i = 1; i <= 12; ++i) {
        const qint64 id = shop::addProduct(QStringLiteral("قميص كتان موديل %1").arg(1100 + i), 150, 80, 20);
        lines << shop::line(id, 1, 150, std::nullopt, {}, QStringLiteral("قميص كتان موديل %1").arg(1100 + i));
    }
    return lines;
}

const QList<Row>& table()
{
    static const QList<Row> rows = {
        {QStringLiteral("dashboard"), {QStringLiteral("dashboardHeader"), QStringLiteral("revenueCard")}},
        {QStringLiteral("pos"),
         {QStringLiteral("barcodeField"), QStringLiteral("productSearch"), QStringLiteral("productGrid"),
          QStringLiteral("cartRows"), QStringLiteral("cartTotal"), QStringLiteral("checkoutButton")},
         nullptr,
         [](QWidget* screen) {
             auto* pos = qobject_cast<PosScreen*>(screen);
             QVERIFY(pos);
             QTRY_VERIFY(!pos->shownProducts().isEmpty());
             for (int i = 0; i < 3; ++i)
                 pos->onProductTap(pos->shownProducts().at(i));
             QTRY_COMPARE(pos->cart().lineCount(), 3);
         }},
        {QStringLiteral("inventory"),
         {QStringLiteral("inventorySearch"), QStringLiteral("addProductButton"), QStringLiteral("inventoryTabs"),
          QStringLiteral("inventoryList")}},
        {QStringLiteral("customers"),
         {QStringLiteral("customerSearch"), QStringLiteral("addCustomerButton"), QStringLiteral("customersGrid")}},
        {QStringLiteral("suppliers"),
         {QStringLiteral("supplierSearch"), QStringLiteral("addSupplierButton"), QStringLiteral("receiveButton")}},
        {QStringLiteral("sales"), {QStringLiteral("salesSearch"), QStringLiteral("salesList")}},
        {QStringLiteral("reports"),
         {QStringLiteral("periodButton"), QStringLiteral("rangeButton"), QStringLiteral("exportButton")}},
        // Long forms: their fields scroll, saving stays in sight below them.
        {QStringLiteral("settings"), {QStringLiteral("settingsScroll"), QStringLiteral("saveSettingsButton")}},
        {QStringLiteral("product_form"),
         {QStringLiteral("productFormScroll"), QStringLiteral("saveButton")},
         [](const AppContext& context) { return new ProductFormScreen(context, std::nullopt); }},
        {QStringLiteral("customer_form"), {QStringLiteral("saveButton"), QStringLiteral("customerFormScroll")}},
        {QStringLiteral("checkout"),
         {QStringLiteral("paidField"), QStringLiteral("paidAdvice"), QStringLiteral("totalRow"),
          QStringLiteral("paymentRow"), QStringLiteral("confirmButton")},
         [](const AppContext& context) { return new CheckoutScreen(context, checkoutLines()); },
         [](QWidget* screen) {
             // Less than the total, to a customer: the rest owed shows.
             auto* paid = screen->findChild<TextField*>(QStringLiteral("paidField"));
             QVERIFY(paid);
             paid->setText(QStringLiteral("100"));
         }},
    };
    return rows;
}

} // namespace

class TestScreensFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A small shop: products, customers, a sale.
        m_harness = std::make_unique<ScreenHarness>();
        for (int i = 1; i <= 8; ++i)
            shop::addProduct(QStringLiteral("بلوزة شيفون موديل %1").arg(1110 + i), 200 + i, 100, 10);
        shop::addProduct(QStringLiteral("فستان سهرة"), 900, 500, 6,
                         {{QStringLiteral("M"), 3}, {QStringLiteral("L"), 3}});
        for (int i = 1; i <= 4; ++i)
            shop::addCustomer(QStringLiteral("عميل %1").arg(i));
        const qint64 sold = shop::addProduct(QStringLiteral("تيشيرت"), 100, 50, 10);
        shop::sell(shop::sale(100), {shop::line(sold, 1, 100)});
    }
    void cleanupTestCase() { m_harness.reset(); }

    void everyScreenOfTheRegistryHasARow()
    {
        QSet<QString> named;
        for (const Row& row : table())
            named.insert(row.name);
        for (const QString& name : ScreenRegistry::screenNames())
            QVERIFY2(named.contains(name), qPrintable(name + QStringLiteral(" has no row")));
    }

    void everyScreenKeepsItsMainControlsInTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("row");
        const QList<std::pair<const char*, QSize>> sizes = {
            {"1366x768", QSize(1366, 768)}, {"1024x768", QSize(1024, 768)}, {"minimum", HostWindow::kMinimumSize}};
        for (const auto& [label, size] : sizes) {
            for (int i = 0; i < table().size(); ++i) {
                const QString name = QString::fromLatin1(label) + QLatin1Char(' ') + table().at(i).name;
                QTest::newRow(qPrintable(name)) << size << i;
            }
        }
    }

    void everyScreenKeepsItsMainControlsInTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(int, row);
        const Row& screenRow = table().at(row);
        const AppContext context = ScreenHarness::context();

        QWidget window;
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* shell = new AppShell(context.settings, ScreenRegistry::shellSections(context));
        layout->addWidget(shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A section shows in the shell beside the sidebar; a page covers it.
        QWidget* screen = nullptr;
        std::optional<QCoro::Task<std::optional<bool>>> pageTask;
        const ScreenRegistry::Entry* entry = ScreenRegistry::find(screenRow.name);
        int section = -1;
        if (entry && entry->isSection()) {
            for (const ScreenRegistry::Entry& each : ScreenRegistry::entries()) {
                if (each.isSection())
                    ++section;
                if (&each == entry)
                    break;
            }
            shell->setCurrentIndex(section);
            screen = shell->currentScreen();
        } else {
            QWidget* built = entry ? entry->create(context, nullptr) : screenRow.page(context);
            auto* page = qobject_cast<Page*>(built);
            QVERIFY2(page, "a page");
            pageTask.emplace(PageStack::push(shell, page));
            screen = page;
        }
        QVERIFY(screen);
        QCOMPARE(window.size(), size);
        if (screenRow.prepare)
            screenRow.prepare(screen);
        settle();

        for (const QString& name : screenRow.controls) {
            QList<QWidget*> found = screen->findChildren<QWidget*>(name);
            QVERIFY2(!found.isEmpty(), qPrintable(name + QStringLiteral(" is missing")));
            QString why;
            // Once the loads have answered and the layout has settled.
            QTRY_VERIFY2(wholeInSight(found.constFirst(), &window, &why),
                         qPrintable(name + QStringLiteral(": ") + why));
        }
        if (pageTask)
            qobject_cast<Page*>(screen)->finish(false);
    }

private:
    std::unique_ptr<ScreenHarness> m_harness;
};

QTEST_MAIN(TestScreensFit)
#include "test_screens_fit.moc"
