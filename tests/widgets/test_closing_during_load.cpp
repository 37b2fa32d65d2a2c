// A screen closed while its data is still on the worker: the reads finish
// after the screen is gone and must touch nothing of it (the sanitizer build
// reports any use of freed memory).
#include "screens/customer_history_screen.h"
#include "screens/customers_screen.h"
#include "services/database_worker.h"
#include "support/demo_customers.h"
#include "support/screen_harness.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <memory>

class TestClosingDuringLoad : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    demo::Customers m_ids;

    QWidget* build(const QString& name, const AppContext& context)
    {
        if (name == QStringLiteral("customers"))
            return new CustomersScreen(context);
        Customer customer;
        customer.id = m_ids.owing;
        customer.name = QStringLiteral("owing");
        return new CustomerHistoryScreen(context, customer);
    }

    static bool isLoading(QWidget* screen)
    {
        if (auto* customers = qobject_cast<CustomersScreen*>(screen))
            return customers->isLoading();
        return static_cast<CustomerHistoryScreen*>(screen)->isLoading();
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        m_ids = demo::fillDemoCustomers();
    }

    void cleanup() { m_harness.reset(); }

    void closedScreenLeavesItsReadsAlone_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("customers") << QStringLiteral("customers");
        QTest::newRow("customer history") << QStringLiteral("customer_history");
    }

    void closedScreenLeavesItsReadsAlone()
    {
        QFETCH(QString, screen);
        const AppContext context = ScreenHarness::context();

        // The worker runs one job at a time: the screen's reads queue behind
        // this one until the gate opens.
        auto gate = std::make_shared<QSemaphore>();
        auto held = context.db.run([gate](SqliteConnection&) { gate->acquire(); });

        QPointer<QWidget> page = build(screen, context);
        m_harness->show(page);
        QVERIFY(isLoading(page));
        delete page.data();
        QVERIFY(!page);

        gate->release();
        awaitResult(std::move(held));
        // Each later job ends after whatever the closed screen queued before
        // it; a few rounds let every read of the screen run and resume.
        for (int round = 0; round < 4; ++round) {
            auto later = context.db.run([](SqliteConnection&) { return 1; });
            QCOMPARE(awaitResult(std::move(later)), 1);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_harness->message(), QString());
    }
};

QTEST_MAIN(TestClosingDuringLoad)
#include "test_closing_during_load.moc"
