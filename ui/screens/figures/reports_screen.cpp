/*
 * Shows the figures of one report period and lets the user choose another period or export it.
 * loadFigures numbers each load in m_loads, clears the old content, shows the loading page and
 * awaits m_reader; buildContent then builds the metric cards and report cards and starts three
 * reads that each fill one LoadingCard. Every coroutine goes on only if the screen still exists,
 * its card still exists and its load number still equals m_loads, so answers from a load that was
 * replaced are dropped. fail raises m_loads as well, so the other reads of a failed load are
 * dropped too. exportReport gathers four readings and hands them to DocumentOutput.
 */
#include "ui/screens/figures/reports_screen.h"

#include "core/base/helpers.h"
#include "core/base/money.h"
#include "core/db/areas/reports_service.h"
#include "core/db/data_problem.h"
#include "core/db/database_service.h"
#include "core/documents/excel_service.h"
#include "core/records/record_support.h"
#include "core/settings/settings_service.h"
#include "ui/app/document_output.h"
#include "ui/kit/buttons.h"
#include "ui/kit/date_picker_dialog.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/section_header.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/states.h"
#include "ui/screens/figures/report_cards.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>

#include <algorithm>

namespace
{

// The prefix put before the translated reason when an export fails.
const QString kExportFailed = QStringLiteral("تعذر تصدير التقرير: ");
// Under the average per day: the days it divides by.
const QString kDaysSoFar = QStringLiteral("أيام الشهر حتى اليوم: ");
// The joining word between days so far and the month's length in the average note.
const QString kDaysOf = QStringLiteral(" من ");
// The prefix used for a period that is over, followed by its full number of days.
const QString kAllDays = QStringLiteral("أيام الفترة: ");

} // namespace

// The period starts as the month containing the current time.
ReportsScreen::ReportsScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_period(ReportPeriod::month(QDateTime::currentDateTime()))
{
    setObjectName(QStringLiteral("reports_screen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);
    ReportsService& reports = m_context.reports;
    // The default reader keeps a reference to m_context.reports; setFiguresReader can replace it.
    m_reader = [&reports](QDateTime start, QDateTime end) { return reports.getPeriodFigures(start, end); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* header = new SectionHeader(QStringLiteral("التقارير"), QStringLiteral("تحليل المبيعات والأداء"), this);
    header->setObjectName(QStringLiteral("reportsHeader"));
    m_exportButton =
        new KitButton(QStringLiteral("تصدير Excel"), QStringLiteral("table_chart"), KitButton::Variant::Outlined, this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_rangeButton =
        new KitButton(QStringLiteral("فترة مخصصة"), QStringLiteral("date_range"), KitButton::Variant::Outlined, this);
    m_rangeButton->setObjectName(QStringLiteral("rangeButton"));
    m_periodButton =
        new KitButton(m_period.label(), QStringLiteral("calendar_month"), KitButton::Variant::Outlined, this);
    m_periodButton->setObjectName(QStringLiteral("periodButton"));
    m_refreshButton = new IconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"), this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setToolTip(QStringLiteral("تحديث (F5)"));
    m_refreshButton->setAccessibleName(QStringLiteral("تحديث"));
    // All four header buttons take Tab and click focus and are added to the header in this order.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{m_exportButton, m_rangeButton, m_periodButton, m_refreshButton}) {
        button->setFocusPolicy(Qt::StrongFocus);
        header->addAction(button);
    }
    layout->addWidget(header);
    connect(m_exportButton, &QAbstractButton::clicked, this, [this] { exportReport(); });
    connect(m_rangeButton, &QAbstractButton::clicked, this, [this] { pickRange(); });
    connect(m_periodButton, &QAbstractButton::clicked, this, [this] { pickMonth(); });
    connect(m_refreshButton, &QAbstractButton::clicked, this, [this] { loadFigures(); });

    // The stack has three pages (loading, problem and content); showLoadView picks which one to
    // show.
    m_body = new QStackedWidget(this);
    m_loadingState = new LoadingState(m_body);
    // The problem kind starts as Other; fail sets the real kind from the error.
    m_problemState = new ProblemState(DataProblem::Other, m_body);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("reportsScroll"));
    // It scrolls to the focused control by itself; it is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width, and with the horizontal bar off the cards
    // wrap to fit instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->addWidget(m_loadingState);
    m_body->addWidget(m_problemState);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);
    connect(m_problemState, &ProblemState::retryRequested, this, [this] { loadFigures(); });

    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With a window shortcut, F5 reloads from anywhere in the window, not only when this screen
    // has focus.
    refresh->setContext(Qt::WindowShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { loadFigures(); });

    // The amounts carry the currency word and the commissions the rate in force.
    connect(&m_context.settings, &SettingsService::changed, this, [this] {
        // Rebuilds only while figures are on show: a running load builds its content anyway, and a
        // failed one has none. A rebuild starts the profit, product and seller reads again.
        if (!m_loading && !m_failed)
            buildContent();
    });
    // A restored file holds other sales.
    connect(&m_context.db, &DatabaseService::restored, this, [this] { loadFigures(); });

    // The first load starts as soon as the screen is built.
    loadFigures();
}

ReportsScreen::~ReportsScreen() = default;

void ReportsScreen::setFiguresReader(FiguresReader reader)
{
    m_reader = std::move(reader);
}

bool ReportsScreen::cardsWaiting() const
{
    // With no content there are no cards to wait on.
    if (!m_content)
        return false;
    const QList<LoadingCard*> cards = m_content->findChildren<LoadingCard*>();
    // True while any LoadingCard under the content still shows its spinner.
    return std::any_of(cards.begin(), cards.end(), [](const LoadingCard* card) { return card->isWaiting(); });
}

void ReportsScreen::showState()
{
    // The period button is relabelled on every state change, so it follows m_period after a pick.
    m_periodButton->setText(m_period.label());
    m_periodButton->setAccessibleName(m_period.label());
    // A period without sales shows its zeros and empty cards.
    showLoadView(m_body, {m_problemState, m_loadingState, nullptr, m_scroll}, m_failed, m_loading, false);
}

QCoro::Task<void> ReportsScreen::showPeriod(ReportPeriod period)
{
    // The period is stored before the load, so loadFigures and the reads it starts all use it.
    m_period = period;
    return loadFigures();
}

QCoro::Task<void> ReportsScreen::loadFigures()
{
    QPointer<ReportsScreen> self(this);
    // Each load takes the next number. If loads 3 and 4 overlap, m_loads is 4 when load 3 answers,
    // so load 3's answer is dropped.
    const quint64 load = ++m_loads;
    const ReportPeriod period = m_period;
    // The period and the reader are copied before the first await, so later changes to m_period or
    // m_reader do not affect this read.
    const FiguresReader reader = m_reader;
    // Every load starts from nothing: the cards of the period before go.
    m_loading = true;
    m_failed = false;
    dropContent();
    showState();
    try {
        auto reading = reader(period.start(), period.end());
        PeriodFigures figures = co_await reading;
        // A null self means the screen was destroyed during the await.
        if (!self || load != m_loads)
            co_return;
        m_figures = figures;
        m_loading = false;
        buildContent();
        showState();
    } catch (const std::exception& e) {
        // An error from a load that was destroyed or replaced is dropped without being logged.
        if (self && load == m_loads)
            fail(e, "reading a report's figures");
    }
}

void ReportsScreen::fail(const std::exception& error, const char* context)
{
    // Logs the error, moves to the problem page with a kind taken from the error, and drops any
    // content that was partly built.
    failures::logFailure(error, context);
    // Later answers of this load have nothing to show.
    ++m_loads;
    m_loading = false;
    m_failed = true;
    m_problemState->setProblem(classifyDataProblem(error));
    dropContent();
    showState();
}

void ReportsScreen::dropContent()
{
    if (!m_content)
        return;
    // takeWidget detaches the content, so the scroll area does not delete it itself; deleteLater
    // then removes it. Its cards go with it, which nulls the card pointers held by pending reads.
    m_scroll->takeWidget();
    m_content->deleteLater();
    m_content.clear();
}

// Reads the currency and commission rate fresh on each build, so a settings change shows up after
// a rebuild.
void ReportsScreen::buildContent()
{
    dropContent();
    const QString currency = m_context.settings.get(settings::kCurrency);
    const double rate = m_context.settings.get(settings::kCommissionRate);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportsContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setProperty("page", true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(16);

    const money::Cents revenue = money::toCents(m_figures.revenue);
    const QDateTime now = QDateTime::currentDateTime();
    // Revenue goes to cents for averagePerDay, and the result comes back as an amount for display.
    const double average = money::fromCents(m_period.averagePerDay(revenue, m_figures.salesCount, now));
    // A running month divides by its days so far and says so.
    const QString averageDays = m_period.isRunning(now)
        ? kDaysSoFar + QString::number(m_period.daysSoFar(now)) + kDaysOf + QString::number(m_period.days())
        : kAllDays + QString::number(m_period.daysSoFar(now));
    // One metric card: its object name, its icon, its label, its shown value and a function that
    // gives its theme colour.
    struct Metric
    {
        const char* name;
        const char* icon;
        QString label;
        QString value;
        std::function<QColor()> color; // under the look in force
    };
    const QList<Metric> metrics = {
        {"revenueCard", "payments", QStringLiteral("إجمالي المبيعات"),
         helpers::formatCurrency(m_figures.revenue, currency), [] { return Kit::theme().available(); }},
        {"countCard", "receipt_long", QStringLiteral("عدد الفواتير"), QString::number(m_figures.salesCount),
         [] { return Kit::theme().scheme().primary; }},
        {"averageCard", "trending_up", QStringLiteral("متوسط المبيعات اليومي"),
         helpers::formatCurrency(average, currency), [] { return Kit::theme().lowStock(); }},
    };
    auto* metricsRow = new QHBoxLayout;
    metricsRow->setSpacing(16);
    for (const Metric& metric : metrics) {
        auto* card =
            new StatCard(QString::fromLatin1(metric.icon), metric.label, metric.value, metric.color(), content);
        // The colour function is copied into the hook, so the card is recoloured on each theme
        // change.
        Kit::onThemeChanged(card, [card, color = metric.color] { card->setColor(color()); });
        card->setObjectName(QString::fromLatin1(metric.name));
        card->setAccessibleName(metric.label);
        card->setAccessibleDescription(metric.value);
        // Only the average card gets the note about which days it divides by, and that note is
        // added to its accessible description.
        if (QByteArrayView(metric.name) == "averageCard") {
            card->setNote(averageDays);
            card->setAccessibleDescription(metric.value + QStringLiteral("، ") + averageDays);
        }
        metricsRow->addWidget(card, 1);
    }
    column->addLayout(metricsRow);

    auto* profit = new ProfitCard(currency, content);
    column->addWidget(profit);
    // The chart card is always added and shows its own note when empty; the daily list is added
    // only when there are days.
    column->addWidget(new SalesChartCard(m_figures.days, currency, content));
    if (!m_figures.days.isEmpty())
        column->addWidget(new DailySalesCard(m_figures.days, currency, content));
    auto* products = new TopProductsCard(currency, content);
    column->addWidget(products);
    auto* sellers = new SellersCard(currency, rate, content);
    column->addWidget(sellers);
    column->addStretch(1);

    // The current load number is taken after the content is in place. A later load or a failure
    // raises m_loads, so these three reads then drop their answers.
    m_content = content;
    m_scroll->setWidget(content);
    const quint64 load = m_loads;
    // The three reads are started one after another without waiting on each other, so each card
    // stops waiting on its own.
    readProfit(load, profit);
    readTopProducts(load, products);
    readSellers(load, sellers);
}

// Copies the period before awaiting. A failure here sends the whole screen to the problem page,
// which drops the other cards too.
QCoro::Task<void> ReportsScreen::readProfit(quint64 load, QPointer<ProfitCard> card)
{
    QPointer<ReportsScreen> self(this);
    ReportsService& reports = m_context.reports;
    const ReportPeriod period = m_period;
    try {
        auto reading = reports.getProfitRange(period.start(), period.end());
        const ProfitFigures profit = co_await reading;
        if (!self || !card || load != m_loads)
            co_return;
        card->showProfit(profit);
    } catch (const std::exception& e) {
        if (self && card && load == m_loads)
            fail(e, "reading a report's profit");
    }
}

// This read passes the period's bounds as ISO timestamp strings rather than date-times.
QCoro::Task<void> ReportsScreen::readTopProducts(quint64 load, QPointer<TopProductsCard> card)
{
    QPointer<ReportsScreen> self(this);
    ReportsService& reports = m_context.reports;
    const ReportPeriod period = m_period;
    try {
        auto reading =
            reports.rawTopProducts(records::isoTimestamp(period.start()), records::isoTimestamp(period.end()));
        const QList<ProductSales> rows = co_await reading;
        if (!self || !card || load != m_loads)
            co_return;
        card->showProducts(rows);
    } catch (const std::exception& e) {
        if (self && card && load == m_loads)
            fail(e, "reading a report's best sellers");
    }
}

// Fills the sellers card for the same period and load number as its sibling reads.
QCoro::Task<void> ReportsScreen::readSellers(quint64 load, QPointer<SellersCard> card)
{
    QPointer<ReportsScreen> self(this);
    ReportsService& reports = m_context.reports;
    const ReportPeriod period = m_period;
    try {
        auto reading = reports.getMonthlySalesBySeller(period.start(), period.end());
        const QList<SellerSales> rows = co_await reading;
        if (!self || !card || load != m_loads)
            co_return;
        card->showSellers(rows);
    } catch (const std::exception& e) {
        if (self && card && load == m_loads)
            fail(e, "reading a report's sellers");
    }
}

// The picker is bounded from ReportPeriod::earliestDay() to today; cancelling leaves the period
// unchanged. The chosen day becomes the month that contains it.
QCoro::Task<void> ReportsScreen::pickMonth()
{
    QPointer<ReportsScreen> self(this);
    const QDate today = QDate::currentDate();
    auto picking = pickDate(this, QStringLiteral("اختر الشهر"), m_period.monthPickerInitial(today),
                            ReportPeriod::earliestDay(), today);
    const std::optional<QDate> chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    auto loading = showPeriod(ReportPeriod::month(chosen->startOfDay()));
    co_await loading;
}

// Two pickers in turn; the second cannot go before the first chosen date, so the last day is never
// before the first. Cancelling either leaves the period unchanged. The initial values come from
// the period as it was when this started.
QCoro::Task<void> ReportsScreen::pickRange()
{
    QPointer<ReportsScreen> self(this);
    const QDate today = QDate::currentDate();
    const ReportPeriod current = m_period;
    auto pickingFirst = pickDate(this, QStringLiteral("اختر تاريخ البداية"), current.firstPickerInitial(today),
                                 ReportPeriod::earliestDay(), today);
    const std::optional<QDate> first = co_await pickingFirst;
    if (!self || !first)
        co_return;
    auto pickingLast =
        pickDate(this, QStringLiteral("اختر تاريخ النهاية"), current.secondPickerInitial(*first, today), *first, today);
    const std::optional<QDate> last = co_await pickingLast;
    if (!self || !last)
        co_return;
    auto loading = showPeriod(ReportPeriod::range(*first, *last));
    co_await loading;
}

QCoro::Task<void> ReportsScreen::exportReport()
{
    // While an export runs, further clicks return at once.
    if (m_exporting)
        co_return;
    QPointer<ReportsScreen> self(this);
    // The context and period are copied, so the readings do not depend on the screen staying
    // alive.
    const AppContext context = m_context;
    const ReportPeriod period = m_period;
    m_exporting = true;
    m_exportButton->setBusy(true);

    ReportInput input;
    input.start = period.start();
    input.end = period.end();
    input.commissionRate = context.settings.get(settings::kCommissionRate);
    bool written = false;
    try {
        auto readingSales = context.reports.getSalesByDateRange(input.start, input.end);
        input.sales = co_await readingSales;
        auto readingReturns = context.reports.getReturnsBySale(input.start, input.end);
        input.returnsBySale = co_await readingReturns;
        auto readingProducts =
            context.reports.rawTopProducts(records::isoTimestamp(input.start), records::isoTimestamp(input.end));
        input.products = co_await readingProducts;
        auto readingSellers = context.reports.getMonthlySalesBySeller(input.start, input.end);
        input.sellers = co_await readingSellers;
        // If the screen was destroyed during the readings, nothing is exported.
        if (!self)
            co_return;
        auto exporting = DocumentOutput::exportReport(context, this, input);
        written = co_await exporting;
    } catch (const std::exception& e) {
        // The reason is worked out before the liveness check; the flag, the button and the message
        // are touched only if the screen still exists.
        const QString reason = failures::reasonInArabic(e, "exporting a report");
        if (self) {
            m_exporting = false;
            m_exportButton->setBusy(false);
            showMessage(this, kExportFailed + reason);
        }
        co_return;
    }
    if (!self)
        co_return;
    m_exporting = false;
    m_exportButton->setBusy(false);
    // A false result from the export shows no message.
    if (written)
        showMessage(this, QStringLiteral("تم تصدير التقرير بنجاح"));
}
