// A customer's history: figures, the debt banner, the invoice list, invoice
// details and payments, against a real temporary database.
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "support/demo_customers.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/text_field.h"
#include "ui/screens/customers/customer_history_screen.h"
#include "ui/screens/customers/debt_payment_dialog.h"

#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

// init sets the currency and fills demo customers. Every test then opens a history page for one of
// those ids.
class TestCustomerHistoryScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    // Ids returned by fillDemoCustomers: `plain` has no sales and `owing` has open debts.
    demo::Customers m_ids;

    // The page receives only the id and name. The call waits up to 5000 ms for loading to end and
    // records a failure otherwise.
    CustomerHistoryScreen* open(qint64 id, const QString& name)
    {
        Customer customer;
        customer.id = id;
        customer.name = name;
        auto* page = new CustomerHistoryScreen(ScreenHarness::context(), customer);
        m_harness->show(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 5000))
            QTest::qFail("the history did not finish loading", __FILE__, __LINE__);
        return page;
    }

    static QString textOf(QWidget* root, const char* name)
    {
        // A "<missing …>" marker is returned instead of null, so a missing label fails the
        // comparison with a readable value rather than crashing.
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        // The currency is set before demo data is loaded, so every amount ends with it.
        SettingsService::instance().set(settings::kCurrency, QStringLiteral("ج.م"));
        m_ids = demo::fillDemoCustomers();
    }

    void cleanup() { m_harness.reset(); }

    void customerWithoutSales()
    {
        auto* page = open(m_ids.plain, QStringLiteral("منى علي"));
        QCOMPARE(page->title(), QStringLiteral("سجل العميل: منى علي"));
        QCOMPARE(textOf(page, "invoiceCount"), QStringLiteral("0"));
        QCOMPARE(textOf(page, "totalSpent"), QStringLiteral("0.00 ج.م"));
        // With no sales, the empty state shows and the debt banner stays hidden.
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("historyEmpty"))->isVisible());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("debtBanner"))->isVisible());
    }

    void figuresBannerAndInvoicesNewestFirst()
    {
        // A third debt of this customer, already paid off, does not count as open.
        const qint64 paidSale =
            demo::addSale(m_ids.owing, 10, QDateTime(QDate(2025, 2, 1), QTime(9, 0)), QStringLiteral("آجل"), 10);
        // This sale's debt is zeroed, so the figures count four invoices totalling 579.50. The
        // banner still counts only 2 open debts, worth 149.50.
        m_harness->db().exec(QStringLiteral("UPDATE debts SET remaining = 0 WHERE sale_id = %1").arg(paidSale));
        auto* page = open(m_ids.owing, QStringLiteral("Ahmed Hassan"));
        QCOMPARE(textOf(page, "invoiceCount"), QStringLiteral("4"));
        QCOMPARE(textOf(page, "totalSpent"), QStringLiteral("579.50 ج.م"));
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("debtBanner"))->isVisible());
        QCOMPARE(textOf(page, "openDebtCount"), QStringLiteral("2 عملية آجلة غير مسددة"));
        QCOMPARE(textOf(page, "debtAmount"), QStringLiteral("149.50 ج.م"));

        QList<qint64> order;
        for (const Sale& sale : page->sales())
            order << sale.createdAt.toMSecsSinceEpoch();
        // Sorted ascending when read from the back means the list never rises from first to last,
        // which is newest first.
        QVERIFY(std::is_sorted(order.rbegin(), order.rend()));
        QTRY_VERIFY(page->invoiceList()->itemWidget(0));
        QWidget* newest = page->invoiceList()->itemWidget(0);
        QCOMPARE(newest->accessibleName(), QStringLiteral("فاتورة ") + shop::receiptLabelOf(*page->sales().first().id));
        QCOMPARE(textOf(newest, "invoiceTotal"), QStringLiteral("220.00 ج.م"));
        m_harness->screenshot(QStringLiteral("customer_history_light"));
        ScreenHarness::applyLook(true);
        m_harness->screenshot(QStringLiteral("customer_history_dark"));
        ScreenHarness::applyLook(false);

        // The currency word reaches the open page at once.
        SettingsService::instance().set(settings::kCurrency, QStringLiteral("$"));
        // The summary updates without waiting, while the invoice cards are polled with QTRY.
        QCOMPARE(textOf(page, "totalSpent"), QStringLiteral("579.50 $"));
        QTRY_COMPARE(textOf(page->invoiceList()->itemWidget(0), "invoiceTotal"), QStringLiteral("220.00 $"));
        SettingsService::instance().set(settings::kCurrency, QStringLiteral("ج.م"));
    }

    // A loyal customer's invoices are read a page at a time as the list
    // scrolls, newest first, each once; the figures above count them all.
    void invoicesArePagedWhileTheFiguresCountThemAll()
    {
        // With a kPageSize of 20 this adds 47 hourly sales of 10 each. The figures must report 47
        // and "470.00" although only 20 invoices are loaded at first. prepend builds the expected
        // ids newest first.
        const int total = 2 * CustomerHistoryScreen::kPageSize + 7;
        const QDateTime first(QDate(2024, 1, 1), QTime(9, 0));
        QList<qint64> expected;
        for (int i = 0; i < total; ++i)
            expected.prepend(demo::addSale(m_ids.plain, 10, first.addSecs(3600 * i)));
        auto* page = open(m_ids.plain, QStringLiteral("منى علي"));
        QCOMPARE(page->sales().size(), CustomerHistoryScreen::kPageSize);
        QVERIFY(page->hasMoreSales());
        QCOMPARE(textOf(page, "invoiceCount"), QString::number(total));
        QCOMPARE(textOf(page, "totalSpent"), QStringLiteral("%1.00 ج.م").arg(10 * total));

        LazyList* list = page->invoiceList();
        // The guard caps the number of scroll rounds at 20.
        for (int guard = 0; guard < 20 && page->hasMoreSales(); ++guard) {
            const qsizetype before = page->sales().size();
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            QTRY_VERIFY(page->sales().size() > before || !page->hasMoreSales());
        }
        QList<qint64> shown;
        for (const Sale& sale : page->sales())
            shown << sale.id.value_or(0);
        QCOMPARE(shown, expected);
        // Rows equal to the total prove each page was added once.
        QCOMPARE(list->count(), total);
    }

    void invoiceDetailsShowLinesAndStoredTotal()
    {
        // The lines add up to 100 (2 × 30 plus 40), while the stored sale total is 90.
        const qint64 saleId =
            demo::addSale(m_ids.plain, 90, QDateTime(QDate(2025, 3, 7), QTime(9, 7)), QStringLiteral("بطاقة"), 0,
                          {demo::item(QStringLiteral("قميص"), 2, 30, QStringLiteral("L"), QStringLiteral("أحمر")),
                           demo::item(QStringLiteral("حزام"), 1, 40)},
                          10);
        auto* page = open(m_ids.plain, QStringLiteral("منى علي"));
        QStringList shown;
        // The hook gathers the subtitle, names, variants, quantities, amounts and total, then
        // closes the dialog. Only the shirt has a variant, so 1 + 2 + 1 + 2 + 2 + 1 gives 9
        // entries.
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            QCOMPARE(dialog->accessibleName(), QStringLiteral("تفاصيل الفاتورة"));
            shown << textOf(dialog, "invoiceSubtitle");
            for (auto* label : dialog->findChildren<QLabel*>(QStringLiteral("lineName")))
                shown << label->text();
            for (auto* label : dialog->findChildren<QLabel*>(QStringLiteral("lineVariant")))
                shown << label->text();
            for (auto* label : dialog->findChildren<QLabel*>(QStringLiteral("lineQuantity")))
                shown << label->text();
            for (auto* label : dialog->findChildren<QLabel*>(QStringLiteral("lineAmount")))
                shown << label->text();
            shown << textOf(dialog, "invoiceTotal");
            m_harness->screenshot(QStringLiteral("invoice_details_light"));
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("closeButton")), Qt::LeftButton);
        });
        QTRY_VERIFY(page->invoiceList()->itemWidget(0));
        QTest::mouseClick(page->invoiceList()->itemWidget(0), Qt::LeftButton);
        // Waiting for all 9 entries ensures the hook ran to its end before the comparison.
        QTRY_COMPARE(shown.size(), 9);
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("فاتورة %1 - 7 مارس 2025 - 09:07").arg(shop::receiptLabelOf(saleId)),
                              QStringLiteral("قميص"), QStringLiteral("حزام"), QStringLiteral("L - أحمر"),
                              QStringLiteral("2 × 30.00 ج.م"), QStringLiteral("1 × 40.00 ج.م"),
                              QStringLiteral("60.00 ج.م"), QStringLiteral("40.00 ج.م"),
                              // The stored total (after the discount), not the sum of the lines.
                              QStringLiteral("90.00 ج.م")}));
    }

    // The payment dialog opens with the full balance of 149.50 prefilled. An amount of 500 is
    // refused while the dialog stays open, and 149.5 pays the balance off.
    void payingEverythingRemovesTheBanner()
    {
        auto* page = open(m_ids.owing, QStringLiteral("Ahmed Hassan"));
        QStringList seen;
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            auto* payment = qobject_cast<DebtPaymentDialog*>(dialog);
            QVERIFY(payment);
            seen << payment->title() << textOf(payment, "remainingLabel") << payment->amountField()->text();
            auto* confirmButton = payment->findChild<KitButton*>(QStringLiteral("confirmPaymentButton"));
            // More than is owed is refused under the field; the exact balance pays it off.
            payment->amountField()->setText(QStringLiteral("500"));
            QTest::mouseClick(confirmButton, Qt::LeftButton);
            QVERIFY(payment->isVisible());
            seen << payment->amountField()->validationMessage();
            payment->amountField()->setText(QStringLiteral("149.5"));
            QTest::mouseClick(confirmButton, Qt::LeftButton);
        });
        QTest::mouseClick(page->findChild<KitButton*>(QStringLiteral("payDebtButton")), Qt::LeftButton);
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تم تسجيل السداد"));
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("سداد الدين"), QStringLiteral("المتبقي: 149.50"), QStringLiteral("149.50"),
                              QStringLiteral("المبلغ أكبر من الدين المستحق")}));
        QTRY_VERIFY(!page->findChild<QWidget*>(QStringLiteral("debtBanner"))->isVisible());
        // Paid off, but still stored.
        QCOMPARE(m_harness->db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM debts WHERE customer_id = ?"), {m_ids.owing})
                     .toInt(),
                 2);
        // This test adds 149.5 to the 80 already paid in the demo data.
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT SUM(amount) FROM debt_payments")).toDouble(),
                 80.0 + 149.5);
        QCOMPARE(page->title(), QStringLiteral("سجل العميل: Ahmed Hassan"));
    }
};

// QTEST_MAIN supplies main. The moc include is needed for the Q_OBJECT class in this .cpp file.
QTEST_MAIN(TestCustomerHistoryScreen)
#include "test_customer_history_screen.moc"
