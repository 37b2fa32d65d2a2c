// The dashboard against a real temporary database: the figures, the week's
// chart and its labels, the newest sales, the low-stock card and dialog, and
// loads that fail, overlap or arrive late.
#include "core/base/helpers.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "support/clock_changes.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chart_view.h"
#include "ui/kit/chip.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/section_header.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/text_label.h"
#include "ui/screens/figures/dashboard_screen.h"
#include "ui/screens/screen_registry.h"
#include "ui/screens/stock/inventory_screen.h"
#include "ui/shell/app_shell.h"

#include <QCoro/QCoroFuture>

#include <QApplication>
#include <QFuture>
#include <QLabel>
#include <QPromise>
#include <QTest>

#include <stdexcept>

namespace
{

// Gives the text of the named label only while it would show under root. A missing or hidden label
// reads as an empty QString, so a check on a hidden label fails against any real text.
QString textOf(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label && label->isVisibleTo(root) ? label->text() : QString();
}

// Collects every label with that name, hidden or not, in the order findChildren yields them. The
// tests compare whole ordered lists against this, such as the five newest receipt numbers.
QStringList textsOf(QWidget* root, const QString& name)
{
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// Reads the shown value of the named StatCard, or an empty QString when the screen has no such
// card.
QString valueOf(QWidget* root, const QString& cardName)
{
    auto* card = root->findChild<StatCard*>(cardName);
    return card ? card->value() : QString();
}

// Figures that arrive once `released` has finished, or a failure.
QCoro::Task<DashboardFigures> later(DashboardFigures figures, QFuture<void> released, bool fail = false)
{
    // A ready future lets the task go on at once. A future held by a QPromise keeps the answer
    // back until finish() is called, which is how a slow load is staged.
    co_await released;
    // The throw comes only after the wait, so the failure reaches the screen through the task at
    // the point where a real answer would.
    if (fail)
        throw std::runtime_error("injected failure");
    co_return figures;
}

} // namespace

class TestDashboardScreen : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so every test starts with a new harness.
    std::unique_ptr<ScreenHarness> m_harness;
    // Points at the dashboard under test. Tests that stage a new visit delete it and open another,
    // and cleanup only clears the pointer.
    DashboardScreen* m_screen = nullptr;
    // Every dialog the Dialogs hook reports, in the order they opened. Tests count these to tell
    // how many low-stock alerts appeared, and each QPointer turns null once its dialog is
    // destroyed.
    QList<QPointer<QDialog>> m_dialogs;
    // While true, the hook accepts each dialog on the next event-loop turn. Tests that must look
    // inside a dialog set it to false first.
    bool m_answerDialogs = true;

    // Builds a new dashboard from the shared context, optionally pins its clock, shows it, and
    // waits until the first load is over, so every later check sees loaded figures.
    void openScreen(std::optional<QDateTime> now = std::nullopt)
    {
        m_screen = new DashboardScreen(ScreenHarness::context());
        // The clock is set before show, so it is in place while QTRY_VERIFY waits out the first
        // load.
        if (now)
            m_screen->setClock([now] { return *now; });
        m_harness->show(m_screen);
        QTRY_VERIFY(!m_screen->isLoading());
    }

    // Midday keeps the instant well inside its calendar day, so the day the screen takes for
    // "today" is plain.
    static QDateTime noonOf(const QDate& day) { return QDateTime(day, QTime(12, 0)); }

    // Read from the shared settings each time, so expected amounts are formatted in whatever
    // currency is configured.
    QString currency() const { return ScreenHarness::context().settings.get(settings::kCurrency); }

    // Starts a load and blocks until the task that loadData returns has finished, so the checks
    // after it see that load's result.
    void reload() { awaitResult(m_screen->loadData()); }

private slots:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        // The shared settings outlive each test, so the stored alert day and count are dropped
        // here. Otherwise an alert shown in one test could keep the next test's alert from
        // opening.
        ScreenHarness::context().settings.save(
            SettingsChanges().remove(settings::kLowStockAlertDay).remove(settings::kLowStockAlertCount));
        m_dialogs.clear();
        m_answerDialogs = true;
        // Every dialog is recorded. The accept is queued rather than called inside the hook, so
        // the dialog finishes opening before it is answered.
        Dialogs::setOpenedHook([this](QDialog* dialog) {
            m_dialogs << dialog;
            if (m_answerDialogs)
                QMetaObject::invokeMethod(
                    dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
        });
    }

    void cleanup()
    {
        // Removes the hook before the harness goes, because its lambda captures this.
        Dialogs::resetTestHooks();
        m_screen = nullptr;
        m_harness.reset();
    }

    void emptyStoreShowsZeros()
    {
        openScreen();
        const QString zero = helpers::formatCurrency(0, currency());
        // The zero amount must end with the currency, the form in which every money figure below
        // is compared.
        QVERIFY(zero.endsWith(currency()));
        QCOMPARE(valueOf(m_screen, "revenueCard"), zero);
        QCOMPARE(valueOf(m_screen, "profitCard"), zero);
        QCOMPARE(valueOf(m_screen, "invoicesCard"), QStringLiteral("0"));
        QCOMPARE(valueOf(m_screen, "productsCard"), QStringLiteral("0"));
        QCOMPARE(valueOf(m_screen, "customersCard"), QStringLiteral("0"));
        QCOMPARE(textOf(m_screen, "noRecentSales"), QStringLiteral("لا توجد مبيعات بعد"));
        // With no products the stock is not called good: the first step shows instead.
        QVERIFY(!m_screen->findChild<QWidget*>(QStringLiteral("lowStockCard"))->isVisibleTo(m_screen));
        QVERIFY(m_screen->findChild<QWidget*>(QStringLiteral("dashboardFirstStep"))->isVisibleTo(m_screen));
        QCOMPARE(m_dialogs.size(), 0);

        // Even with no sales, the chart holds one entry for each of the seven days, all of them
        // zero.
        const auto entries = m_screen->chart()->entries();
        QCOMPARE(entries.size(), 7);
        for (const auto& entry : entries)
            QCOMPARE(entry.value, 0.0);
        QVERIFY(m_screen->chart()->isVisibleTo(m_screen));
        QCOMPARE(textOf(m_screen, "weekSum"), zero);

        // Every card reads to assistive technology with its label and value.
        auto* revenue = m_screen->findChild<StatCard*>("revenueCard");
        QCOMPARE(revenue->accessibleName(), QStringLiteral("إجمالي المبيعات: ") + zero);
    }

    void newestFiveAndTheWeek()
    {
        const qint64 product = shop::addProduct("قميص", 100, 60, 50);
        const QDateTime now = QDateTime::currentDateTime();
        // Seven sales: today (the newest) back to seven days ago (the oldest).
        QList<qint64> ids;
        // Amounts are 10 × (daysAgo + 1): 80 seven days ago, then 60, 50, 40, 30 and 20, and 10
        // today. The ids are held oldest first, so ids[6] is today's sale.
        for (int daysAgo : {7, 5, 4, 3, 2, 1, 0}) {
            // Today's a minute ago, but never before today's first instant
            // (a run in the day's first minute).
            const QDateTime when =
                daysAgo == 0 ? std::max(now.addSecs(-60), now.date().startOfDay()) : now.addDays(-daysAgo);
            ids << shop::sell(shop::sale(10.0 * (daysAgo + 1), {}, when),
                              {shop::line(product, 1, 10.0 * (daysAgo + 1))});
        }
        openScreen();

        QCOMPARE(valueOf(m_screen, "invoicesCard"), QStringLiteral("7"));
        QStringList newest;
        // Indices 6 down to 2 are today through four days ago: the five newest sales, newest
        // first.
        for (int i = 6; i >= 2; --i)
            newest << QStringLiteral("فاتورة ") + shop::receiptLabelOf(ids[i]);
        QCOMPARE(textsOf(m_screen, "recentNumber"), newest);
        // The newest sale is today's, worth 10, so it heads the totals.
        QCOMPARE(textsOf(m_screen, "recentTotal").first(), helpers::formatCurrency(10, currency()));

        const auto entries = m_screen->chart()->entries();
        QCOMPARE(entries.size(), 7);
        QCOMPARE(entries.last().value, 10.0); // today's sale, last point
        // The last point is labelled with today's day of the month.
        QCOMPARE(entries.last().label, QString::number(now.date().day()));
        double week = 0;
        for (const auto& entry : entries)
            week += entry.value;
        // Six of the seven: the sale of seven days ago counts nowhere.
        QCOMPARE(week, 10.0 + 20 + 30 + 40 + 50 + 60);
        QCOMPARE(textOf(m_screen, "weekSum"), helpers::formatCurrency(210, currency()));
        // A stocked shop: its stock is called good and no first step is offered.
        QCOMPARE(textOf(m_screen, "lowStockTitle"), QStringLiteral("المخزون بحالة جيدة"));
        QCOMPARE(textOf(m_screen, "lowStockNote"), QStringLiteral("لا يوجد منتجات منخفضة حالياً"));
        QVERIFY(!m_screen->findChild<QWidget*>(QStringLiteral("dashboardFirstStep"))->isVisibleTo(m_screen));
    }

    void labelsRunAcrossAMonthsEnd()
    {
        openScreen();
        // The clock moves only after the first load has run, so reload is needed before the chart
        // shows that date.
        m_screen->setClock([] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); });
        reload();
        // With the clock at 1 January 2026, the labels run from 26 to 31 December and end on 1, so
        // the labels follow the calendar across the month's end.
        QCOMPARE(m_screen->chart()->shownLabels(), (QStringList{"26", "27", "28", "29", "30", "31", "1"}));
        auto* header = m_screen->findChild<SectionHeader*>("dashboardHeader");
        // The subtitle is the weekday of that date, followed by the date as helpers::formatDate
        // writes it.
        QCOMPARE(header->subtitleLabel()->text(),
                 QStringLiteral("الخميس، ") + helpers::formatDate(QDateTime(QDate(2026, 1, 1), QTime(12, 0))));
        QVERIFY(header->titleLabel()->text().startsWith(QStringLiteral("أهلاً بك في ")));
        QVERIFY(header->titleLabel()->text().endsWith(QStringLiteral(" 👋")));
    }

    void theWeekAfterTheClockJumpsOverMidnight()
    {
        // In Cairo 24 April 2026 has no midnight: the clock goes from 00:00
        // to 01:00. Every week that holds the day or starts on it loads.
        const ZoneScope zone("Africa/Cairo");
        const qint64 product = shop::addProduct("قميص", 10, 4, 100);
        // The sale of 11 falls late on the 23rd, before the missing hour; the sale of 22 falls
        // after the jump, on the 24th.
        shop::sell(shop::sale(11, {}, QDateTime(QDate(2026, 4, 23), QTime(23, 50))), {shop::line(product, 1, 11)});
        shop::sell(shop::sale(22, {}, QDateTime(QDate(2026, 4, 24), QTime(1, 10))), {shop::line(product, 2, 11)});
        openScreen();
        // Each of these noons gives a week that runs from day − 6 to day.
        for (int day = 24; day <= 30; ++day) {
            const QDateTime now(QDate(2026, 4, day), QTime(12, 0));
            m_screen->setClock([now] { return now; });
            reload();
            // The ISO date in the message names the day whose load failed.
            QVERIFY2(!m_screen->problemState(), qPrintable(now.toString(Qt::ISODate)));
            QStringList labels;
            for (int shown = day - 6; shown <= day; ++shown)
                labels << QString::number(shown);
            QCOMPARE(m_screen->chart()->shownLabels(), labels);
            const auto entries = m_screen->chart()->entries();
            QCOMPARE(entries.size(), 7);
            // The 24th sits at index 24 − (day − 6): index 6 when day is 24, and index 0 when day
            // is 30.
            QCOMPARE(entries.at(24 - (day - 6)).value, 22.0);
            // On the 30th the week starts on the 24th, so the 23rd's sale of 11 falls outside it
            // and the sum drops from 33 to 22.
            if (day < 30)
                QCOMPARE(entries.at(23 - (day - 6)).value, 11.0);
            QCOMPARE(textOf(m_screen, "weekSum"), helpers::formatCurrency(day < 30 ? 33 : 22, currency()));
        }
    }

    void lowStockAlertShowsTheCountAndTheFirstRows()
    {
        // Seven running low, sold out first; two of them are past the rows
        // the alert lists.
        shop::addProduct("فستان", 300, 200, 0);
        // Shirts at quantities 1 to 5. With the sold-out dress and the trousers at 3, seven
        // products are running low; the jacket at 20 is not.
        for (int i = 1; i <= 5; ++i)
            shop::addProduct(QStringLiteral("قميص %1").arg(i), 150, 90, i);
        shop::addProduct("بنطال", 150, 90, 3);
        shop::addProduct("جاكيت", 500, 300, 20);
        // The alert must stay open so it can be inspected, so the hook does not answer it.
        m_answerDialogs = false;
        // A pinned day, so the alert day stored in the settings can be compared with a known date.
        openScreen(noonOf(QDate(2026, 12, 17)));
        QTRY_VERIFY(m_screen->lowStockDialog());
        QCOMPARE(m_dialogs.size(), 1);
        KitDialog* dialog = m_screen->lowStockDialog();
        QCOMPARE(dialog->title(), QStringLiteral("تنبيه: مخزون منخفض"));
        QCOMPARE(textOf(dialog, "lowStockIntro"), QStringLiteral("يوجد 7 منتج على وشك النفاد:"));
        // The rows run by quantity with the sold-out one first, so the five rows listed leave out
        // the shirts at 4 and 5.
        QCOMPARE(textsOf(dialog, "lowStockName"), (QStringList{"فستان", "قميص 1", "قميص 2", "قميص 3", "بنطال"}));
        QCOMPARE(textsOf(dialog, "lowStockQuantity"), (QStringList{"نفد", "1 فقط", "2 فقط", "3 فقط", "3 فقط"}));
        QCOMPARE(textOf(dialog, "lowStockMore"), QStringLiteral("وهناك 2 منتج آخر في قائمة المخزون"));
        auto quantities = dialog->findChildren<TextLabel*>("lowStockQuantity");
        // The sold-out row takes the theme's sold-out color, and a row with units left takes the
        // low-stock color.
        QCOMPARE(quantities[0]->shownColor(), currentTheme().soldOut());
        QCOMPARE(quantities[1]->shownColor(), currentTheme().lowStock());
        QCOMPARE(textOf(m_screen, "lowStockTitle"), QStringLiteral("تنبيه نفاد المخزون"));
        QCOMPARE(textOf(m_screen, "lowStockNote"), QStringLiteral("هناك 7 منتج على وشك النفاد"));
        auto* all = dialog->findChild<KitButton*>("lowStockShowAll");
        QCOMPARE(all->text(), QStringLiteral("عرض الكل"));
        auto* ok = dialog->findChild<KitButton*>("lowStockOk");
        QCOMPARE(ok->text(), QStringLiteral("حسناً"));
        // Focus is expected to land on the OK button once the alert opens.
        QTRY_COMPARE(QApplication::focusWidget(), ok);
        // The day and the count are kept as soon as it opens.
        QCOMPARE(ScreenHarness::context().settings.get(settings::kLowStockAlertDay), QStringLiteral("2026-12-17"));
        QCOMPARE(ScreenHarness::context().settings.get(settings::kLowStockAlertCount), 7);

        // A refresh while it is open shows no second one.
        reload();
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_screen->lowStockDialog(), dialog);
        // Clicking OK closes the alert, and the screen then reports no open alert.
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!m_screen->lowStockDialog());

        // Every product running low beyond a page: the alert still lists
        // its few rows, and says how many are left out.
        for (int i = 0; i < 60; ++i)
            shop::addProduct(QStringLiteral("حزام %1").arg(i), 50, 20, 4);
        m_answerDialogs = true;
        // The clock is still pinned to the same day, but the count grew from 7 to 67, so a second
        // alert opens.
        reload();
        QCOMPARE(m_dialogs.size(), 2);
        QCOMPARE(textsOf(m_dialogs.last(), "lowStockName").size(), 5);
        // 67 running low minus the five rows shown leaves 62.
        QCOMPARE(textOf(m_dialogs.last(), "lowStockMore"), QStringLiteral("وهناك 62 منتج آخر في قائمة المخزون"));
    }

    // Visits of the dashboard (each section visit builds it afresh) and
    // refreshes: the alert opens on the first of a shop day, and again that
    // day only when more products run low.
    void lowStockAlertOpensOnceADayUnlessTheCountGrows()
    {
        shop::addProduct("فستان", 300, 200, 0);
        shop::addProduct("بنطال", 150, 90, 3);
        const QDate day(2026, 12, 17);
        openScreen(noonOf(day));
        // The first load of the shop day opens the first alert.
        QTRY_COMPARE(m_dialogs.size(), 1);

        struct Step
        {
            const char* name;
            QDateTime now;
            int addLow; // products running low added before the visit
            bool newVisit;
            // The total number of alerts expected once the step has run.
            int dialogs;
        };
        // Two products start low, at 0 and 3 units. Each shirt added has 2 units, so only the
        // third step raises the count, to 3. That step and the change of day are the only ones
        // that add an alert.
        const Step steps[] = {
            {"a refresh, same count", noonOf(day), 0, false, 1},
            {"a second visit, same count", noonOf(day).addSecs(3600), 0, true, 1},
            {"a product more runs low", noonOf(day).addSecs(7200), 1, false, 2},
            {"the next visit at that count", noonOf(day).addSecs(7300), 0, true, 2},
            {"the next day", noonOf(day.addDays(1)), 0, true, 3},
            {"a refresh later that day", noonOf(day.addDays(1)).addSecs(600), 0, false, 3},
        };
        int added = 0;
        for (const Step& step : steps) {
            for (int i = 0; i < step.addLow; ++i)
                shop::addProduct(QStringLiteral("قميص %1").arg(++added), 150, 90, 2);
            if (step.newVisit) {
                // Deleting the screen and opening a new one imitates a fresh visit to the section.
                delete m_screen;
                openScreen(step.now);
            } else {
                m_screen->setClock([now = step.now] { return now; });
                reload();
            }
            // Lets queued work run, so an alert that opens late is counted before the check.
            settle();
            QVERIFY2(m_dialogs.size() == step.dialogs, step.name);
        }

        // A load that ends while the cashier is in another section keeps
        // its alert until the dashboard shows again.
        m_screen->setClock([now = noonOf(day.addDays(2))] { return now; });
        m_screen->hide();
        reload();
        settle();
        // No alert opens while the screen is hidden.
        QCOMPARE(m_dialogs.size(), 3);
        m_screen->show();
        // The held alert opens once the screen shows again.
        QTRY_COMPARE(m_dialogs.size(), 4);
    }

    // The shop's day is the local date: across a midnight that the clock
    // jumps over (Cairo, Beirut), the first instant of the new day opens
    // the alert again.
    void lowStockAlertAcrossAMidnightJump()
    {
        shop::addProduct("فستان", 300, 200, 0);
        for (const char* zoneName : {"Africa/Cairo", "Asia/Beirut"}) {
            const ZoneScope zone(zoneName);
            // The zone's first clock change of 2026, the spring jump over midnight.
            const ClockChange spring = clockChanges2026(zoneName).at(0);
            // Taken from the running count, because dialogs from the zone checked earlier stay in
            // the list.
            const int before = int(m_dialogs.size());
            delete m_screen;
            // A minute before the jump is still the previous day, so an alert opens.
            openScreen(spring.at.addSecs(-60).toLocalTime());
            QTRY_COMPARE(int(m_dialogs.size()), before + 1);
            delete m_screen;
            // Thirty seconds before the jump is the same day at the same count, so no alert opens.
            openScreen(spring.at.addSecs(-30).toLocalTime());
            settle();
            QCOMPARE(int(m_dialogs.size()), before + 1);
            delete m_screen;
            // The instant of the jump is the first instant of the new day, so the alert opens
            // again and that new date is stored.
            openScreen(spring.at.toLocalTime());
            QTRY_COMPARE(int(m_dialogs.size()), before + 2);
            QCOMPARE(ScreenHarness::context().settings.get(settings::kLowStockAlertDay),
                     spring.day.toString(Qt::ISODate));
        }
    }

    // "عرض الكل", in the alert and on the card, opens the stock list on its
    // "منخفض" tab.
    void showAllLandsOnTheLowStockTab()
    {
        shop::addProduct("فستان", 300, 200, 0);
        shop::addProduct("جاكيت", 500, 300, 20);
        for (const char* from : {"dialog", "card"}) {
            // Each pass starts with no stored alert, so the shell's dashboard opens one.
            ScreenHarness::context().settings.save(
                SettingsChanges().remove(settings::kLowStockAlertDay).remove(settings::kLowStockAlertCount));
            const AppContext context = ScreenHarness::context();
            // From the dialog, the alert must stay open so its button can be clicked. From the
            // card, the alert is accepted, leaving the card's own button.
            m_answerDialogs = QByteArray(from) == "card";
            auto* shell = new AppShell(context.settings, ScreenRegistry::shellSections(context));
            m_harness->show(shell);
            // The count runs across passes: the dialog pass opens the first alert and the card
            // pass the second.
            QTRY_COMPARE(m_dialogs.size(), QByteArray(from) == "card" ? 2 : 1);
            auto* dashboard = qobject_cast<DashboardScreen*>(shell->currentScreen());
            QVERIFY(dashboard);
            if (QByteArray(from) == "dialog") {
                QTRY_VERIFY(dashboard->lowStockDialog());
                QTest::mouseClick(dashboard->lowStockDialog()->findChild<KitButton*>("lowStockShowAll"),
                                  Qt::LeftButton);
            } else {
                QTRY_VERIFY(!dashboard->lowStockDialog());
                auto* button = dashboard->findChild<KitButton*>("lowStockShowAll");
                QVERIFY(button && button->isVisible());
                QCOMPARE(button->text(), QStringLiteral("عرض الكل"));
                QTest::mouseClick(button, Qt::LeftButton);
            }
            // The shell is expected to move to its third section, and the cast below confirms that
            // this is the stock screen.
            QTRY_COMPARE(shell->currentIndex(), 2);
            auto* stock = qobject_cast<InventoryScreen*>(shell->currentScreen());
            QVERIFY(stock);
            QCOMPARE(stock->filter().tab, stock::Tab::Low);
            QCOMPARE(stock->tabRow()->currentText(), QStringLiteral("منخفض"));
            // The shell is deleted so that the next pass builds its own.
            delete shell;
        }
    }

    void aFailedLoadOffersARetry()
    {
        openScreen();
        // The failing task's future is already ready, so reload returns with the failure already
        // shown.
        m_screen->setFiguresSource([](QDateTime) { return later({}, QtFuture::makeReadyFuture(), true); });
        reload();
        QVERIFY(m_screen->problemState());
        QVERIFY(m_screen->problemState()->isVisibleTo(m_screen));
        QVERIFY(!m_screen->isLoading());

        shop::addCustomer("سارة");
        // After an empty source is set, the retried load reads the database again, as the customer
        // count of 1 shows.
        m_screen->setFiguresSource({});
        QTest::mouseClick(m_screen->problemState()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_screen->isLoading());
        QVERIFY(!m_screen->problemState());
        QCOMPARE(valueOf(m_screen, "customersCard"), QStringLiteral("1"));
    }

    void aSlowerOlderLoadDoesNotOverwriteANewerOne()
    {
        openScreen();
        DashboardFigures older;
        older.salesCount = 1;
        DashboardFigures newer;
        newer.salesCount = 2;
        // Started but not finished, this promise holds the older load back.
        QPromise<void> olderReleased;
        olderReleased.start();
        m_screen->setFiguresSource(
            [older, released = olderReleased.future()](QDateTime) { return later(older, released); });
        // The task is kept but not awaited, so the newer load runs while the older one is still
        // waiting.
        auto first = m_screen->loadData();
        m_screen->setFiguresSource([newer](QDateTime) { return later(newer, QtFuture::makeReadyFuture()); });
        awaitResult(m_screen->loadData());
        QCOMPARE(valueOf(m_screen, "invoicesCard"), QStringLiteral("2"));
        // The older answer arrives only now, after the newer one is shown.
        olderReleased.finish();
        awaitResult(std::move(first));
        // The count is still 2: the older answer finished last but is not shown.
        QCOMPARE(valueOf(m_screen, "invoicesCard"), QStringLiteral("2"));
        // When the older load ends, it leaves the screen no longer loading.
        QVERIFY(!m_screen->isLoading());
    }

    void followsTheSettingsAndARestoredFile()
    {
        shop::addProduct("قميص", 100, 60, 50);
        openScreen();
        SettingsService& settings = ScreenHarness::context().settings;
        settings.set(settings::kStoreName, QStringLiteral("متجر ليلى"));
        auto* header = m_screen->findChild<SectionHeader*>("dashboardHeader");
        // A changed store name reaches the header title without any reload call.
        QTRY_COMPARE(header->titleLabel()->text(), QStringLiteral("أهلاً بك في متجر ليلى 👋"));

        // After a restore the figures are read again.
        shop::addProduct("بنطال", 150, 90, 50);
        // The restored signal makes the screen read its figures again, so the product added in the
        // meantime is counted.
        Q_EMIT ScreenHarness::context().db.restored();
        QTRY_COMPARE(valueOf(m_screen, "productsCard"), QStringLiteral("2"));
    }

    void refreshIsReachableByKeyboard()
    {
        openScreen();
        IconButton* refresh = m_screen->refreshButton();
        // Only the tooltip's start is checked.
        QCOMPARE(refresh->toolTip().left(5), QStringLiteral("تحديث"));
        // The button must take part in the Tab order, so the keyboard can reach it.
        QVERIFY(refresh->focusPolicy() & Qt::TabFocus);
        shop::addCustomer("ليلى");
        m_screen->setFocus();
        // F5 on the screen refreshes it, as the customer added after the first load shows.
        QTest::keyClick(m_screen, Qt::Key_F5);
        QTRY_COMPARE(valueOf(m_screen, "customersCard"), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestDashboardScreen)
#include "test_dashboard_screen.moc"
