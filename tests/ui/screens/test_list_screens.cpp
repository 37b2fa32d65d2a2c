// What every list screen does alike, once over all of them: the sections of
// the screen registry that show a long list, and the pages with a list that
// a section opens. A file that cannot be read shows the problem in place of
// the list with a retry that recovers; a screen closed while its data is
// still on the worker leaves the reads alone when they finish (the sanitizer
// build reports any use of freed memory).
#include "core/db/database_worker.h"
#include "core/records/customer.h"
#include "core/records/supplier.h"
#include "support/demo_customers.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_field.h"
#include "ui/kit/states.h"
#include "ui/kit/virtual_scroll.h"
#include "ui/screens/buying/supplier_purchases_screen.h"
#include "ui/screens/customers/customer_history_screen.h"
#include "ui/screens/screen_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <functional>
#include <memory>

namespace
{

// A screen of the table: a registry entry, or a page with the record it is
// opened on.
using Build = std::function<QWidget*(const AppContext& context)>;

// The widget of type T that the screen shows (a state, its list), if any.
template <typename T>
T* shown(QWidget* screen)
{
    for (T* widget : screen->findChildren<T*>()) {
        if (widget->isVisibleTo(screen))
            return widget;
    }
    return nullptr;
}

ProblemState* shownProblem(QWidget* screen)
{
    return shown<ProblemState>(screen);
}

bool showsLoading(QWidget* screen)
{
    return shown<LoadingState>(screen) != nullptr;
}

VirtualScroll* shownList(QWidget* screen)
{
    return shown<VirtualScroll>(screen);
}

} // namespace

class TestListScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    demo::Customers m_customers;
    qint64 m_supplier = 0;

    // One row of everything a list shows: products, customers with their
    // sales and debts, a supplier with a delivery.
    void fillShop()
    {
        m_customers = demo::fillDemoCustomers();
        shop::addProduct(QStringLiteral("Shirt"), 100, 60, 4);
        m_supplier = shop::scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES "
                                                 "('Delta', '2025-01-01T00:00:00.000') RETURNING id"))
                         .toLongLong();
        shop::exec(QStringLiteral("INSERT INTO purchases (supplier_id, total_amount, created_at) VALUES (%1, 90, "
                                  "'2025-03-01T10:00:00.000')")
                       .arg(m_supplier));
    }

    // The registry's list screens and the list pages, by name.
    static QList<std::pair<QString, Build>> screens(const std::function<qint64()>& supplier,
                                                    const std::function<qint64()>& customer)
    {
        QList<std::pair<QString, Build>> table;
        for (const ScreenRegistry::Entry& entry : ScreenRegistry::entries()) {
            const auto create = entry.create;
            table.append({entry.name, [create](const AppContext& context) { return create(context, nullptr); }});
        }
        table.append({QStringLiteral("supplier_purchases"), [supplier](const AppContext& context) -> QWidget* {
                          Supplier owner;
                          owner.id = supplier();
                          owner.name = QStringLiteral("Delta");
                          return new SupplierPurchasesScreen(context, owner);
                      }});
        table.append({QStringLiteral("customer_history"), [customer](const AppContext& context) -> QWidget* {
                          Customer owner;
                          owner.id = customer();
                          owner.name = QStringLiteral("owing");
                          return new CustomerHistoryScreen(context, owner);
                      }});
        return table;
    }

    QWidget* build(const QString& name)
    {
        const auto table = screens([this] { return m_supplier; }, [this] { return m_customers.owing; });
        for (const auto& [entry, create] : table) {
            if (entry == name)
                return create(ScreenHarness::context());
        }
        return nullptr;
    }

    // Every screen above that holds a long list (`onScaffold`: only those
    // on the kit's list scaffold), each built once over an empty shop of its own.
    static QStringList listNames(bool onScaffold = false)
    {
        ScreenHarness harness;
        QStringList names;
        for (const auto& [name, create] : screens([] { return qint64(0); }, [] { return qint64(0); })) {
            std::unique_ptr<QWidget> screen(create(ScreenHarness::context()));
            if (onScaffold ? screen->findChild<ListScaffold*>() != nullptr
                           : screen->findChild<VirtualScroll*>() != nullptr)
                names << name;
        }
        // What the screens asked for has run before the shop goes.
        auto drained = ScreenHarness::context().db.run([](DbConnection& ) { return 1; });
        awaitResult(std::move(drained));
        QCoreApplication::processEvents();
        return names;
    }

    static void listScreens(bool onScaffold = false)
    {
        QTest::addColumn<QString>("screen");
        for (const QString& name : listNames(onScaffold))
            QTest::newRow(qPrintable(name)) << name;
    }

    // A row more of everything a list shows.
    void addOneOfEach()
    {
        shop::addProduct(QStringLiteral("Belt"), 50, 20, 2);
        // The customer whose history the table opens.
        demo::addSale(m_customers.owing, 30, QDateTime::currentDateTime());
        demo::addCustomer(QStringLiteral("Later"));
        shop::exec(
            QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('Later', '2025-01-01T00:00:00.000')"));
        shop::exec(QStringLiteral("INSERT INTO purchases (supplier_id, total_amount, created_at) VALUES (%1, 40, "
                                  "'2025-04-01T10:00:00.000')")
                       .arg(m_supplier));
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        fillShop();
    }

    void cleanup() { m_harness.reset(); }

    // The table finds the lists by what they hold: none is left out.
    void tableHoldsEveryList()
    {
        m_harness.reset();
        QCOMPARE(listNames(),
                 (QStringList{QStringLiteral("pos"), QStringLiteral("inventory"), QStringLiteral("customers"),
                              QStringLiteral("suppliers"), QStringLiteral("sales"),
                              QStringLiteral("supplier_purchases"), QStringLiteral("customer_history")}));
    }

    void brokenFileShowsTheProblemAndRetryRecovers_data() { listScreens(); }

    void brokenFileShowsTheProblemAndRetryRecovers()
    {
        QFETCH(QString, screen);
        const QString garbage = m_harness->db().env().path(QStringLiteral("garbage.db"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        DatabaseService::instance().setDatabasePath(garbage);

        QWidget* page = build(screen);
        m_harness->show(page);
        // A state that says what is wrong, in place of the list, instead of
        // an endless spinner or a message.
        QTRY_VERIFY(shownProblem(page));
        QCOMPARE(shownProblem(page)->problem(), DataProblem::NotADatabase);
        QVERIFY(!showsLoading(page));
        QVERIFY(!shownList(page));
        QCOMPARE(m_harness->message(), QString());

        DatabaseService::instance().setDatabasePath(m_harness->db().path());
        QTest::mouseClick(shownProblem(page)->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(shownList(page));
        QVERIFY(!shownProblem(page));
        QVERIFY(!showsLoading(page));
        QVERIFY(shownList(page)->count() > 0);
    }

    // A restored file holds another shop: every list on the kit's scaffold
    // reads itself again from the start.
    void restoreReadsTheListAgain_data() { listScreens(true); }

    void restoreReadsTheListAgain()
    {
        QFETCH(QString, screen);
        const QString backup = m_harness->db().env().path(QStringLiteral("backup.db"));
        awaitResult(shop::service().backupTo(backup));
        addOneOfEach();
        QWidget* page = build(screen);
        m_harness->show(page);
        QTRY_VERIFY(shownList(page));
        const int before = shownList(page)->count();
        awaitResult(shop::service().restoreFrom(backup));
        QTRY_COMPARE(shownList(page) ? shownList(page)->count() : -1, before - 1);
    }

    void closedScreenLeavesItsReadsAlone_data() { listScreens(); }

    void closedScreenLeavesItsReadsAlone()
    {
        QFETCH(QString, screen);
        const AppContext context = ScreenHarness::context();

        // The worker runs one job at a time: the screen's reads queue behind
        // this one until the gate opens.
        auto gate = std::make_shared<QSemaphore>();
        auto held = context.db.run([gate](DbConnection& ) { gate->acquire(); });

        QPointer<QWidget> page = build(screen);
        m_harness->show(page);
        QVERIFY(showsLoading(page));
        delete page.data();
        QVERIFY(!page);

        gate->release();
        awaitResult(std::move(held));
        // Each later job ends after whatever the closed screen queued before
        // it; a few rounds let every read of the screen run and resume.
        for (int round = 0; round < 4; ++round) {
            auto later = context.db.run([](DbConnection& ) { return 1; });
            QCOMPARE(awaitResult(std::move(later)), 1);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_harness->message(), QString());
    }

    // A list screen with a search box gives it the keyboard when it shows,
    // and F3 or Ctrl+F from anywhere on it puts the keyboard back there with
    // the text selected to type over. The till keeps its own rules (the
    // scanner's box first) and is left out.
    void searchTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QKeySequence>("keys");
        for (const QString& name : listNames(true)) {
            if (name == QStringLiteral("pos") || name == QStringLiteral("supplier_purchases")
                || name == QStringLiteral("customer_history"))
                continue;
            QTest::newRow(qPrintable(name + QStringLiteral(" F3"))) << name << QKeySequence(Qt::Key_F3);
            QTest::newRow(qPrintable(name + QStringLiteral(" Ctrl+F"))) << name << QKeySequence(Qt::CTRL | Qt::Key_F);
        }
    }

    void searchTakesTheKeyboard()
    {
        QFETCH(QString, screen);
        QFETCH(QKeySequence, keys);
        QWidget* page = build(screen);
        m_harness->show(page);
        SearchField* search = page->findChild<SearchField*>();
        QVERIFY(search);
        QTRY_COMPARE(QApplication::focusWidget(), search->lineEdit());
        QVERIFY(search->lineEdit()->toolTip().endsWith(QStringLiteral("(Ctrl+F / F3)")));

        search->lineEdit()->setText(QStringLiteral("typed"));
        search->lineEdit()->deselect();
        // The keyboard elsewhere on the screen: its first other button (the
        // sales history has none but its rows', once they are read).
        const auto otherButton = [page, search]() -> QWidget* {
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                if (button->isVisible() && button->focusPolicy() != Qt::NoFocus && !search->isAncestorOf(button))
                    return button;
            }
            return nullptr;
        };
        QTRY_VERIFY(otherButton());
        QWidget* elsewhere = otherButton();
        elsewhere->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), elsewhere);
        QTest::keySequence(elsewhere, keys);
        QTRY_COMPARE(QApplication::focusWidget(), search->lineEdit());
        QCOMPARE(search->lineEdit()->selectedText(), QStringLiteral("typed"));
    }
};

QTEST_MAIN(TestListScreens)
#include "test_list_screens.moc"
