// The reports screen over a real database: the figures of a period with and
// without sales and at two commission rates, a range chosen through the date
// pickers, only the latest load shown, a failed load, and the export.
#include "core/base/helpers.h"
#include "core/db/areas/data_areas.h"
#include "core/db/database_service.h"
#include "core/documents/excel_service.h"
#include "core/settings/settings_service.h"
#include "support/fake_file_dialogs.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chart_view.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/text_label.h"
#include "ui/screens/figures/report_cards.h"
#include "ui/screens/figures/reports_screen.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QRegularExpression>
#include <QTest>

#include <QCoro/QCoroFuture>

#include <minizip/unzip.h>

#include <deque>
#include <memory>
#include <stdexcept>

namespace
{

// One sale to record: its day, its amount, and its seller, which is empty for a sale made without
// one.
struct DaySale
{
    QDate day;
    double amount;
    QString seller;
};

// Returns the bytes of one archive entry. It gives an empty array when the archive cannot be
// opened or has no such entry, and the entry is looked up case-sensitively.
QByteArray unzipEntry(const QString& zipPath, const char* entry)
{
    QByteArray bytes;
    unzFile zip = unzOpen(QFile::encodeName(zipPath).constData());
    if (!zip)
        return bytes;
    if (unzLocateFile(zip, entry, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        int read = 0;
        // Reads in 4096-byte pieces until unzReadCurrentFile returns 0 at the end or a negative
        // error, keeping whatever was read before that.
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, read);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

// The value a sheet's XML holds for a number cell ("F4"), as written.
QString cellText(const QString& sheetXml, const QString& cell)
{
    // The quote after the cell name keeps "F4" from matching "F40". Only a cell written with a <v>
    // value is found, and a missing cell gives an empty string.
    const QRegularExpression pattern(QStringLiteral("<c r=\"%1\"[^>]*><v>([^<]*)</v>").arg(cell));
    return pattern.match(sheetXml).captured(1);
}

double cellNumber(const QString& sheetXml, const QString& cell)
{
    // An empty or unreadable value converts to 0.
    return cellText(sheetXml, cell).toDouble();
}

// Each month period is built from a noon inside that month.
const ReportPeriod kMay = ReportPeriod::month(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
const ReportPeriod kJune = ReportPeriod::month(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));

} // namespace

// Lets QList<DaySale> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<DaySale>)

class TestReportsScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    // Each open builds its own settings service and hands it to the screen's context, and tests
    // change the rate and currency through it.
    std::unique_ptr<SettingsService> m_settings;
    // Holds the file paths a test queues as dialog answers, and records each save request the
    // screen makes.
    std::shared_ptr<FakeDialogs> m_dialogs;
    ReportsScreen* m_screen = nullptr;
    // The product every sale sells. The gross-profit check below counts 60 a unit against it.
    qint64 m_product = 0;

    void open()
    {
        m_settings = std::make_unique<SettingsService>();
        // The screen gets this test's settings service and fake dialogs through its context.
        m_screen = new ReportsScreen(ScreenHarness::context(m_settings.get(), nullptr, m_dialogs.get()));
        m_harness->show(m_screen);
        QTRY_VERIFY(!m_screen->isLoading());
    }

    void sell(const DaySale& sold)
    {
        // Each sale happens at 11:00 on its day and sells one unit of m_product at the sale's
        // amount.
        shop::sell(shop::sale(sold.amount, {}, QDateTime(sold.day, QTime(11, 0)), sold.seller),
                   {shop::line(m_product, 1, sold.amount)});
    }

    // Shows the period and waits until every card has its figures.
    void show(const ReportPeriod& period)
    {
        // Waits for the period to load, requires that no failure is shown, then waits until every
        // card is filled.
        QCoro::waitFor(m_screen->showPeriod(period));
        QVERIFY(!m_screen->problemState());
        QTRY_VERIFY(!m_screen->cardsWaiting());
    }

    // Formats an amount in the currency this screen's settings hold.
    QString money(double value) const { return helpers::formatCurrency(value, m_settings->get(settings::kCurrency)); }
    QString metric(const char* name) const
    {
        return m_screen->findChild<StatCard*>(QString::fromLatin1(name))->value();
    }
    template <typename T = QWidget>
    T* child(const QString& name, QWidget* under = nullptr) const
    {
        // Searches under the given widget, or under the screen when none is given, and yields null
        // when nothing matches.
        return (under ? under : m_screen)->findChild<T*>(name);
    }
    QString textOf(const QString& name, QWidget* under = nullptr) const
    {
        // Unlike the dashboard test's helper, this one ignores visibility.
        auto* label = child<TextLabel>(name, under);
        return label ? label->text() : QString();
    }

    // What a date picker showed when it opened.
    struct Picker
    {
        // The window title of the picker.
        QString title;
        // The date selected in the calendar when the picker opened.
        QDate initial;
        // The calendar's minimum date, the earliest day the picker allows.
        QDate first;
    };

    // Answers the date pickers in turn: a day to choose, or an invalid date to cancel.
    void answerPickers(QList<QDate> days, QList<Picker>* seen)
    {
        // The queue is shared, so every copy of the hook takes from one list.
        auto queue = std::make_shared<QList<QDate>>(std::move(days));
        Dialogs::setOpenedHook([queue, seen](QDialog* dialog) {
            auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
            // What the picker showed is recorded before any answer changes it.
            seen->append({dialog->windowTitle(), calendar->selectedDate(), calendar->minimumDate()});
            // Once the queue is empty, every further picker is cancelled.
            const QDate day = queue->isEmpty() ? QDate() : queue->takeFirst();
            if (!day.isValid()) {
                dialog->reject();
                return;
            }
            calendar->setSelectedDate(day);
            // The choice is confirmed through the dialog's own button, the same way a click would
            // confirm it.
            dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->click();
        });
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        m_dialogs = std::make_shared<FakeDialogs>();
        // 500 units in stock, so no sale in these tests runs the product out.
        m_product = shop::addProduct(QStringLiteral("Shirt"), 100, 60, 500);
    }

    void cleanup()
    {
        // Clears the picker hook, whose lambda holds a pointer to a list local to a test.
        Dialogs::setOpenedHook({});
        m_screen = nullptr;
        m_harness.reset();
        m_settings.reset();
    }

    void periodFigures_data()
    {
        QTest::addColumn<QList<DaySale>>("sales");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QStringList>("sellers");
        QTest::addColumn<QString>("firstCommission");
        QTest::addColumn<QString>("badge");

        // In May: 150 on the 3rd (Ali, twice), 200 on the 10th with no seller, and 80 on the 20th
        // (Mona). That is 430 over four sales on three days.
        const QList<DaySale> threeDays = {{QDate(2024, 5, 3), 100, QStringLiteral("Ali")},
                                          {QDate(2024, 5, 3), 50, QStringLiteral("Ali")},
                                          {QDate(2024, 5, 10), 200, QString()},
                                          {QDate(2024, 5, 20), 80, QStringLiteral("Mona")},
                                          // Outside May: counted nowhere.
                                          {QDate(2024, 6, 1), 999, QStringLiteral("Ali")}};
        QTest::newRow("nothing sold") << QList<DaySale>{} << 0.0 << 0 << QStringList{} << QString() << QString();
        QTest::newRow("three days, no rate")
            << threeDays << 0.0 << 3 << QStringList{QStringLiteral("Ali"), QStringLiteral("Mona")}
            << QStringLiteral("0.00") << QString();
        // At 2.5 %, Ali's 150 earns 3.75, and the badge shows the rate as 3%.
        QTest::newRow("three days, rate 2.5")
            << threeDays << 2.5 << 3 << QStringList{QStringLiteral("Ali"), QStringLiteral("Mona")}
            << QStringLiteral("3.75") << QStringLiteral("3%");
    }

    void periodFigures()
    {
        QFETCH(QList<DaySale>, sales);
        QFETCH(double, rate);
        QFETCH(int, bars);
        QFETCH(QStringList, sellers);
        QFETCH(QString, firstCommission);
        QFETCH(QString, badge);
        for (const DaySale& sold : sales)
            sell(sold);
        open();
        m_settings->set(settings::kCommissionRate, rate);
        show(kMay);

        double total = 0;
        int count = 0;
        for (const DaySale& sold : sales) {
            // Only May's sales count toward the expected figures.
            if (sold.day.month() == 5) {
                total += sold.amount;
                ++count;
            }
        }
        QCOMPARE(metric("revenueCard"), money(total));
        QCOMPARE(metric("countCard"), QString::number(count));
        // May 2024 is over: all its 31 days.
        QCOMPARE(metric("averageCard"), money(count ? qRound(total / 31 * 100) / 100.0 : 0));
        QCOMPARE(child(QStringLiteral("averageCard"))->accessibleDescription(),
                 metric("averageCard") + QStringLiteral("، أيام الفترة: 31"));
        // Each sale is one unit at a cost of 60, so 430 − 4 × 60 = 190.
        QCOMPARE(textOf(QStringLiteral("grossProfit")), money(count ? total - 60 * count : 0));
        // Assistive technology reads each card's label with its shown value.
        auto* revenueCard = child(QStringLiteral("revenueCard"));
        QCOMPARE(revenueCard->accessibleName(), QStringLiteral("إجمالي المبيعات"));
        QCOMPARE(revenueCard->accessibleDescription(), money(total));
        QVERIFY(child(QStringLiteral("profitCard"))
                    ->accessibleDescription()
                    .contains(QStringLiteral("صافي الربح: ") + textOf(QStringLiteral("netProfit"))));

        auto* chartCard = child<SalesChartCard>(QStringLiteral("salesChartCard"));
        auto* products = child(QStringLiteral("topProductsCard"));
        auto* sellerCard = child(QStringLiteral("sellersCard"));
        // With nothing sold, each card shows its own empty note instead of rows or a chart.
        if (bars == 0) {
            QVERIFY(!chartCard->chart());
            QCOMPARE(textOf(QStringLiteral("emptyNote"), chartCard), QStringLiteral("لا توجد بيانات لهذه الفترة"));
            QVERIFY(!child(QStringLiteral("dailySalesCard")));
            QCOMPARE(textOf(QStringLiteral("emptyNote"), products),
                     QStringLiteral("لا توجد بيانات عن المنتجات المبيعة"));
            QCOMPARE(textOf(QStringLiteral("emptyNote"), sellerCard),
                     QStringLiteral("لا توجد مبيعات ببائعين لهذه الفترة"));
        } else {
            QCOMPARE(chartCard->chart()->entries().size(), bars);
            // Only days with sales get a bar and a label.
            QCOMPARE(chartCard->chart()->shownLabels(), (QStringList{"3", "10", "20"}));
            QCOMPARE(chartCard->findChildren<TextLabel*>(QStringLiteral("dayText")).first()->text(),
                     helpers::formatDate(QDateTime(QDate(2024, 5, 3), QTime(0, 0))) + QStringLiteral(": ")
                         + money(150));
            // The daily list runs in date order; the largest day fills its bar.
            const QList<QWidget*> rows =
                child(QStringLiteral("dailySalesCard"))->findChildren<QWidget*>(QStringLiteral("dailyRow"));
            QCOMPARE(rows.size(), bars);
            QCOMPARE(rows.first()->accessibleName(), helpers::formatDate(QDateTime(QDate(2024, 5, 3), QTime(0, 0))));
            // The 10th's 200 is the largest day and fills its bar; the 20th's 80 fills 80 / 200 =
            // 0.4 of its bar.
            QCOMPARE(rows.at(1)->findChild<MeterBar*>()->fraction(), 1.0);
            QCOMPARE(rows.at(2)->findChild<MeterBar*>()->fraction(), 0.4);
            QCOMPARE(products->findChildren<QWidget*>(QStringLiteral("productRow")).size(), 1);
            // Four units of the one product were sold in May.
            QCOMPARE(textOf(QStringLiteral("productQty"), products), QStringLiteral("4 قطعة"));
        }

        // Sales without a seller count above but have no row here.
        const QList<QWidget*> sellerRows = sellerCard->findChildren<QWidget*>(QStringLiteral("sellerRow"));
        QStringList names;
        for (QWidget* row : sellerRows)
            names << row->accessibleName();
        QCOMPARE(names, sellers);
        if (!sellerRows.isEmpty()) {
            QVERIFY(sellerRows.first()->accessibleDescription().contains(
                textOf(QStringLiteral("sellerCommission"), sellerRows.first())));
            QCOMPARE(textOf(QStringLiteral("sellerCommission"), sellerRows.first()),
                     QStringLiteral("العمولة: ") + firstCommission + QLatin1Char(' ')
                         + m_settings->get(settings::kCurrency));
        }
        auto* rateBadge = child<QLabel>(QStringLiteral("rateBadge"), sellerCard);
        QCOMPARE(rateBadge ? rateBadge->text() : QString(), badge);
        // The hint shows only when there is no rate. The total row shows only with a rate and at
        // least one seller row.
        QCOMPARE(child(QStringLiteral("rateHint"), sellerCard) != nullptr, rate <= 0);
        QCOMPARE(child(QStringLiteral("commissionTotalRow"), sellerCard) != nullptr, rate > 0 && !sellerRows.isEmpty());
    }

    // The month on show at the start runs: its average divides by the days
    // so far, today included, and the card says so.
    void averageOfTheRunningMonth()
    {
        const QDate today = QDate::currentDate();
        sell({today, 310, QString()});
        open();
        QTRY_VERIFY(!m_screen->cardsWaiting());
        // On the 10th of a 30-day month, for example, 310 / 10 gives 31.00 and the description
        // reads 10 of 30.
        const int days = today.day();
        QCOMPARE(metric("averageCard"), money(qRound(310.0 / days * 100) / 100.0));
        const QString said = days < today.daysInMonth()
            ? QStringLiteral("أيام الشهر حتى اليوم: %1 من %2").arg(days).arg(today.daysInMonth())
            : QStringLiteral("أيام الفترة: %1").arg(days);
        QCOMPARE(child(QStringLiteral("averageCard"))->accessibleDescription(),
                 metric("averageCard") + QStringLiteral("، ") + said);
    }

    void rangeChosenThroughThePickers()
    {
        sell({QDate(2024, 5, 2), 70, QString()});
        sell({QDate(2024, 5, 3), 100, QString()});
        sell({QDate(2024, 5, 10), 40, QString()});
        sell({QDate(2024, 5, 11), 500, QString()});
        open();
        QList<Picker> dialogs;
        // The start picker gets the 3rd and the end picker the 10th.
        answerPickers({QDate(2024, 5, 3), QDate(2024, 5, 10)}, &dialogs);
        QCoro::waitFor(m_screen->pickRange());
        QTRY_VERIFY(!m_screen->cardsWaiting());

        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs.at(0).title, QStringLiteral("اختر تاريخ البداية"));
        QCOMPARE(dialogs.at(1).title, QStringLiteral("اختر تاريخ النهاية"));
        const ReportPeriod expected = ReportPeriod::range(QDate(2024, 5, 3), QDate(2024, 5, 10));
        QCOMPARE(m_screen->period().start(), expected.start());
        QCOMPARE(m_screen->period().end(), expected.end());
        QCOMPARE(child<KitButton>(QStringLiteral("periodButton"))->text(), expected.label());
        // Reloaded for the range: both ends' days, nothing beyond.
        QCOMPARE(metric("countCard"), QStringLiteral("2"));
        // Both ends are included: 100 + 40 = 140 over 3 to 10 May, which is 8 days, so the average
        // is 17.5.
        QCOMPARE(metric("averageCard"), money(140.0 / 8));
        QCOMPARE(child(QStringLiteral("averageCard"))->accessibleDescription(),
                 metric("averageCard") + QStringLiteral("، أيام الفترة: 8"));
        m_harness->screenshot(QStringLiteral("reports_range"));
    }

    void secondPickerStartsWithinItsSpan()
    {
        open();
        show(ReportPeriod::month(QDateTime(QDate(2024, 1, 15), QTime(12, 0))));
        QList<Picker> dialogs;
        // The second picker is cancelled: nothing changes.
        answerPickers({QDate(2024, 3, 1), QDate()}, &dialogs);
        // The load count is taken before picking, so it can show that a cancelled pick starts no
        // load.
        const quint64 loads = m_screen->loadCount();
        QCoro::waitFor(m_screen->pickRange());

        QCOMPARE(dialogs.size(), 2);
        // The start picker opens on the shown period's first day.
        QCOMPARE(dialogs.at(0).initial, QDate(2024, 1, 1));
        // After 1 March is chosen, the end picker opens on that day and allows nothing earlier.
        QCOMPARE(dialogs.at(1).first, QDate(2024, 3, 1));
        QCOMPARE(dialogs.at(1).initial, QDate(2024, 3, 1));
        QVERIFY(!m_screen->period().isRange());
        QCOMPARE(m_screen->loadCount(), loads);
    }

    void aSlowerOlderLoadDoesNotOverwriteANewerOne()
    {
        sell({QDate(2024, 5, 3), 100, QString()});
        sell({QDate(2024, 6, 3), 40, QString()});
        open();
        // Set only when the held May read gets past its gate.
        auto slowAnswered = std::make_shared<bool>(false);
        // May's figures are read only once June's are on show.
        QPromise<void> mayReleased;
        mayReleased.start();
        ReportsService& reports = DataAreas::shared().reports;
        m_screen->setFiguresReader([&reports, slowAnswered, released = mayReleased.future()](
                                       QDateTime start, QDateTime end) -> QCoro::Task<PeriodFigures> {
            // Only May's read waits; June's is read at once.
            if (start.date().month() == 5) {
                QFuture<void> gate = released;
                co_await gate;
                *slowAnswered = true;
            }
            auto reading = reports.getPeriodFigures(start, end);
            co_return co_await reading;
        });
        auto slow = m_screen->showPeriod(kMay);
        show(kJune);
        mayReleased.finish();
        QCoro::waitFor(std::move(slow));
        // Proves that the May read ran to its end after June was already shown.
        QVERIFY(*slowAnswered);

        QCOMPARE(m_screen->period().label(), kJune.label());
        // June's 40 stays on show although May's answer came last.
        QCOMPARE(m_screen->figures().revenue, 40.0);
        QCOMPARE(metric("revenueCard"), money(40));
    }

    void aFailedLoadOffersARetry()
    {
        sell({QDate(2024, 5, 3), 100, QString()});
        open();
        // Shared, so every copy of the reader sees one counter. It starts at 1, so the first read
        // throws and every later read goes to the database.
        auto failures = std::make_shared<int>(1);
        ReportsService& reports = DataAreas::shared().reports;
        m_screen->setFiguresReader([&reports, failures](QDateTime start, QDateTime end) -> QCoro::Task<PeriodFigures> {
            if ((*failures)-- > 0)
                throw std::runtime_error("disk I/O error");
            auto reading = reports.getPeriodFigures(start, end);
            co_return co_await reading;
        });
        QCoro::waitFor(m_screen->showPeriod(kMay));
        ProblemState* problem = m_screen->problemState();
        QVERIFY(problem);
        QVERIFY(problem->isVisible());

        QTest::mouseClick(problem->retryButton(), Qt::LeftButton);
        // The retry must leave the screen neither loading nor waiting on any card.
        QTRY_VERIFY(!m_screen->isLoading() && !m_screen->cardsWaiting());
        QVERIFY(!m_screen->problemState());
        QCOMPARE(metric("revenueCard"), money(100));
    }

    void followsTheSettingsAndARestoredFile()
    {
        sell({QDate(2024, 5, 3), 100, QStringLiteral("Ali")});
        open();
        show(kMay);
        m_settings->set(settings::kCurrency, QStringLiteral("ر.س"));
        // With a rate of 5, Ali's 100 earns 5, shown in the new currency.
        m_settings->set(settings::kCommissionRate, 5);
        QTRY_VERIFY(!m_screen->cardsWaiting());
        QCOMPARE(metric("revenueCard"), helpers::formatCurrency(100, QStringLiteral("ر.س")));
        QCOMPARE(child<QLabel>(QStringLiteral("rateBadge"))->text(), QStringLiteral("5%"));
        QCOMPARE(textOf(QStringLiteral("sellerCommission")),
                 QStringLiteral("العمولة: ") + helpers::formatCurrency(5, QStringLiteral("ر.س")));

        const quint64 loads = m_screen->loadCount();
        Q_EMIT DatabaseService::instance().restored();
        // The restored signal starts exactly one load before anything waits.
        QCOMPARE(m_screen->loadCount(), loads + 1);
        QTRY_VERIFY(!m_screen->isLoading());
    }

    void keyboard()
    {
        open();
        // Keyboard focus moves only inside an active window.
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        const QStringList order = {QStringLiteral("exportButton"), QStringLiteral("rangeButton"),
                                   QStringLiteral("periodButton"), QStringLiteral("refreshButton")};
        // Starts at the export button; each Tab must move to the next name in the order.
        child(order.first())->setFocus(Qt::TabFocusReason);
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
        }
        QCOMPARE(child(QStringLiteral("periodButton"))->accessibleName(), m_screen->period().label());

        const quint64 loads = m_screen->loadCount();
        // F5 from the focused button starts one load at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(m_screen->loadCount(), loads + 1);
        QTRY_VERIFY(!m_screen->isLoading());
    }

    void exportReport_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << QStringLiteral("report.xlsx") << QStringLiteral("تم تصدير التقرير بنجاح");
        QTest::newRow("cancelled") << QString() << QString();
        // A path inside a folder that does not exist makes the save fail.
        QTest::newRow("folder missing") << QStringLiteral("no/such/folder/report.xlsx")
                                        << QStringLiteral("تعذر تصدير التقرير: ");
    }

    void exportReport()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        sell({QDate(2024, 5, 3), 100, QStringLiteral("Ali")});
        open();
        show(kMay);
        // An empty answer stands for a cancelled save dialog.
        const QString path = answer.isEmpty() ? QString() : m_harness->db().env().path(answer);
        m_dialogs->answers.push_back(path);
        QCoro::waitFor(m_screen->exportReport());

        QCOMPARE(m_dialogs->requests.size(), 1);
        QCOMPARE(m_dialogs->requests.first().title, QStringLiteral("حفظ التقرير"));
        QCOMPARE(m_dialogs->requests.first().suggestedName, QStringLiteral("report_2024-05_01_06_01.xlsx"));
        // A message expected to be empty passes this startsWith check for any message, so the next
        // line also requires both to be empty together.
        QVERIFY(m_harness->message().startsWith(message));
        QCOMPARE(m_harness->message().isEmpty(), message.isEmpty());
        QVERIFY(!m_screen->isExporting());
        if (message != QStringLiteral("تم تصدير التقرير بنجاح")) {
            // A cancelled or failed export leaves no file behind.
            QVERIFY(path.isEmpty() || !QFile::exists(path));
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An xlsx file is a zip archive, and a zip archive begins with the bytes "PK".
        QCOMPARE(file.read(2), QByteArray("PK"));
        const QString workbook = QString::fromUtf8(unzipEntry(path, "xl/workbook.xml"));
        // The workbook must name all three sheets.
        for (const char* sheet : {ExcelService::kSalesSheet, ExcelService::kProductsSheet, ExcelService::kSellersSheet})
            QVERIFY2(workbook.contains(QString::fromUtf8(sheet)), sheet);
    }

    // Three sellers at 10.30 net and 2.5 %: the card shows 0.26 each and 0.78
    // in all, and the exported workbook's cells hold exactly those amounts.
    void theWorkbookHoldsTheCommissionsTheScreenShows()
    {
        sell({QDate(2024, 5, 3), 10.3, QStringLiteral("Ali")});
        sell({QDate(2024, 5, 4), 10.3, QStringLiteral("Mona")});
        sell({QDate(2024, 5, 5), 10.3, QStringLiteral("Omar")});
        open();
        m_settings->set(settings::kCommissionRate, 2.5);
        show(kMay);
        auto* sellerCard = child(QStringLiteral("sellersCard"));
        const QList<QWidget*> rows = sellerCard->findChildren<QWidget*>(QStringLiteral("sellerRow"));
        QCOMPARE(rows.size(), 3);
        QStringList shown;
        for (QWidget* row : rows) {
            QCOMPARE(textOf(QStringLiteral("sellerNet"), row), money(10.3));
            // 10.3 × 2.5 % = 0.2575, which is shown as 0.26.
            QCOMPARE(textOf(QStringLiteral("sellerCommission"), row), QStringLiteral("العمولة: ") + money(0.26));
            shown << textOf(QStringLiteral("sellerNet"), row) << textOf(QStringLiteral("sellerCommission"), row);
        }
        // The total is 3 × 0.26 = 0.78, the sum of the shown amounts; the unrounded 0.7725 would
        // show as 0.77.
        QCOMPARE(textOf(QStringLiteral("commissionTotal"), sellerCard), money(0.78));

        const QString path = m_harness->db().env().path(QStringLiteral("commissions.xlsx"));
        m_dialogs->answers.push_back(path);
        QCoro::waitFor(m_screen->exportReport());
        QCOMPARE(m_harness->message(), QStringLiteral("تم تصدير التقرير بنجاح"));
        // The sellers' sheet: title, rate, header, one row a seller (E net,
        // F commission), then the total in F.
        const QString sheet = QString::fromUtf8(unzipEntry(path, "xl/worksheets/sheet3.xml"));
        QStringList cells;
        // Rows 4 to 6 hold the three sellers, below the title, rate and header rows.
        for (int row = 4; row <= 6; ++row) {
            // The cell values are formatted through money, so they can be compared with the
            // screen's text.
            cells << money(cellNumber(sheet, QStringLiteral("E%1").arg(row)))
                  << QStringLiteral("العمولة: ") + money(cellNumber(sheet, QStringLiteral("F%1").arg(row)));
        }
        QCOMPARE(cells, shown);
        // F7 must hold exactly 0.78 as written, not a longer unrounded number.
        QCOMPARE(cellText(sheet, QStringLiteral("F7")), QStringLiteral("0.78"));
        QCOMPARE(money(cellNumber(sheet, QStringLiteral("F7"))), textOf(QStringLiteral("commissionTotal"), sellerCard));
    }
};

QTEST_MAIN(TestReportsScreen)
#include "test_reports_screen.moc"
