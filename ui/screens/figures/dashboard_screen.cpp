/*
 * The dashboard's widget: a header with the store greeting and a refresh button over a stacked
 * body that switches between a problem state, a loading indicator and a scrolling page of cards.
 * loadData reads the figures asynchronously, numbering each load so that only the newest one's
 * answer is kept, then showFigures fills the stat cards, the week chart, the recent sales and the
 * low-stock card from m_figures. After a load finds low stock, showLowStockAlert may open a dialog
 * listing the first products; when the screen is hidden it sets m_alertDue and showEvent opens it
 * later. The card grid is laid out again through the viewport's event filter whenever its width
 * crosses the narrow threshold.
 */
#include "ui/screens/figures/dashboard_screen.h"

#include "core/base/helpers.h"
#include "core/base/money.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/areas/reports_service.h"
#include "core/db/data_problem.h"
#include "core/db/database_service.h"
#include "core/rules/low_stock_alert.h"
#include "core/rules/report_period.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/chart_view.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/section_header.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/states.h"
#include "ui/kit/text_label.h"
#include "ui/screens/stock/product_form_screen.h"
#include "ui/shell/backup_notice.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace
{

// These texts are joined around runtime values: kGreeting and kWave wrap the store name, the
// kThere and kDialogThere pairs wrap the low-stock count, and kMoreBefore and kMoreAfter wrap the
// number of products beyond those listed.
const QString kGreeting = QStringLiteral("أهلاً بك في ");
const QString kWave = QStringLiteral(" 👋");
const QString kDateJoin = QStringLiteral("، ");
const QString kRefreshTip = QStringLiteral("تحديث");
const QString kRevenue = QStringLiteral("إجمالي المبيعات");
const QString kProfit = QStringLiteral("صافي الأرباح");
const QString kInvoices = QStringLiteral("عدد الفواتير");
const QString kProducts = QStringLiteral("المنتجات في المخزون");
const QString kChartTitle = QStringLiteral("المبيعات آخر 7 أيام");
const QString kNoChartData = QStringLiteral("لا توجد بيانات مبيعات بعد");
const QString kRecentTitle = QStringLiteral("أحدث المبيعات");
const QString kInvoiceNo = QStringLiteral("فاتورة ");
const QString kNoSales = QStringLiteral("لا توجد مبيعات بعد");
const QString kCustomers = QStringLiteral("العملاء");
const QString kStockGood = QStringLiteral("المخزون بحالة جيدة");
const QString kNoLowStock = QStringLiteral("لا يوجد منتجات منخفضة حالياً");
const QString kStockAlert = QStringLiteral("تنبيه نفاد المخزون");
const QString kThere = QStringLiteral("هناك ");
const QString kAboutToRunOut = QStringLiteral(" منتج على وشك النفاد");
const QString kDialogTitle = QStringLiteral("تنبيه: مخزون منخفض");
const QString kDialogThere = QStringLiteral("يوجد ");
const QString kDialogAboutToRunOut = QStringLiteral(" منتج على وشك النفاد:");
const QString kOnly = QStringLiteral(" فقط");
const QString kSoldOut = QStringLiteral("نفد");
const QString kOk = QStringLiteral("حسناً");
const QString kShowAll = QStringLiteral("عرض الكل");
const QString kMoreBefore = QStringLiteral("وهناك ");
const QString kMoreAfter = QStringLiteral(" منتج آخر في قائمة المخزون");

// The alert's answer when "عرض الكل" closes it.
constexpr int kShowAllResult = 2;

// Below this width of the content the stat cards stand two by two and the
// chart and the recent sales one above the other.
constexpr int kNarrowWidth = 900;
// Also the minimum height of the no-data label, so the chart card keeps one height whether the
// chart or the label is shown.
constexpr int kChartHeight = 200;
constexpr int kDialogWidth = 400;

// The day of the month of a day key, without a leading zero; empty when the
// key is not a date.
QString dayLabel(const QString& key)
{
    // left(10) keeps the date part of a key that carries a time after it; when that does not
    // parse, the whole key is read as an ISO date-time.
    QDate day = QDate::fromString(key.left(10), Qt::ISODate);
    if (!day.isValid())
        day = QDateTime::fromString(key, Qt::ISODate).date();
    // QString::number drops the leading zero, so a key whose day is 07 gives "7"; a key that
    // parses neither way gives an empty label.
    return day.isValid() ? QString::number(day.day()) : QString();
}

// A card's title in the title style.
TextLabel* cardTitle(const QString& text, QWidget* parent)
{
    auto* title = new TextLabel(text, TextStyle::TitleMedium, TextColor::Role::TextPrimary, parent);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return title;
}

// Names a stat card for assistive technology by its visible label and value.
void nameCard(StatCard* card, const QString& label)
{
    // Reads the value already on the card, so it must follow setValue; showFigures calls it right
    // after setting every value.
    card->setAccessibleName(label + QStringLiteral(": ") + card->value());
}

// What the alert showed last, as the preferences keep it.
low_stock_alert::Shown lastShown(const SettingsService& settings)
{
    // The day is kept as ISO text, as showLowStockAlert saves it; text that does not parse gives
    // an invalid QDate.
    return {QDate::fromString(settings.get(settings::kLowStockAlertDay), Qt::ISODate),
            settings.get(settings::kLowStockAlertCount)};
}

} // namespace

// The default clock is the current local time; setClock replaces it and loadData reads it once per
// load.
DashboardScreen::DashboardScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("dashboard_screen"));
    setProperty("page", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(16);

    m_header = new SectionHeader(QString(), QString(), this);
    m_header->setObjectName(QStringLiteral("dashboardHeader"));
    // The button and F5 both start loadData; a load started while another runs makes the older
    // one's answer be dropped.
    m_refresh = new IconButton(QStringLiteral("refresh"), kRefreshTip, m_header);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(kRefreshTip + QStringLiteral(" (F5)"));
    m_refresh->setAccessibleName(kRefreshTip);
    m_refresh->setFocusPolicy(Qt::StrongFocus);
    m_header->addAction(m_refresh);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { loadData(); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while focus is inside the dashboard, so other screens in the same window keep
    // the key.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { loadData(); });
    layout->addWidget(m_header);
    // Above the figures, so it shows whether they load or not.
    layout->addWidget(new BackupNotice(m_context.backups, this));

    // Three pages: the problem state, the loading indicator and the scrolling cards; updateView
    // picks one of them through showLoadView.
    m_body = new QStackedWidget(this);
    m_loadingState = new LoadingState(m_body);
    m_problemState = new ProblemState(DataProblem::Other, m_body);
    m_problemState->setObjectName(QStringLiteral("dashboardProblem"));
    connect(m_problemState, &ProblemState::retryRequested, this, [this] { loadData(); });
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    // It scrolls to the focused card by itself; it is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget hands it to the scroll area, which then owns it.
    m_content = new QWidget;
    m_content->setProperty("page", true);
    m_scroll->setWidget(m_content);
    // The filter lets arrange run whenever the visible width changes.
    m_scroll->viewport()->installEventFilter(this);
    m_body->addWidget(m_problemState);
    m_body->addWidget(m_loadingState);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);

    // The widgets must exist before the header and figures are filled; with m_figures still
    // default-built the cards show zeros, and because m_loading starts true updateView shows the
    // loading indicator until the first load ends.
    buildContent();
    updateHeader();
    showFigures();
    updateView();

    // A change of store name or currency redraws from the figures already held, without reading
    // the database again.
    connect(&m_context.settings, &SettingsService::changed, this, [this] {
        updateHeader();
        showFigures();
    });
    // A restored file holds another shop's figures.
    connect(&m_context.db, &DatabaseService::restored, this, [this] { loadData(); });

    // Read once the screen stands in its window, so that the first frame
    // shows the indicator and a failure has a message bar.
    QMetaObject::invokeMethod(
        this, [this] { loadData(); }, Qt::QueuedConnection);
}

DashboardScreen::~DashboardScreen() = default;

void DashboardScreen::showEvent(QShowEvent* event)
{
    // A load that found low stock while the screen was hidden left m_alertDue set; the alert is
    // opened here, and it checks again whether it is still due.
    QWidget::showEvent(event);
    if (m_alertDue) {
        m_alertDue = false;
        showLowStockAlert();
    }
}

void DashboardScreen::setClock(std::function<QDateTime()> clock)
{
    // The header follows the new clock at once; the figures follow it from the next load.
    m_clock = std::move(clock);
    updateHeader();
}

void DashboardScreen::setFiguresSource(FiguresSource source)
{
    // Used from the next loadData on; a source set right after construction is still in time for
    // the first load, which is queued.
    m_source = std::move(source);
}

ProblemState* DashboardScreen::problemState() const
{
    // The problem state always exists as a page; it is handed out only while the last load has
    // failed.
    return m_failed ? m_problemState : nullptr;
}

KitDialog* DashboardScreen::lowStockDialog() const
{
    // The QPointer reads null once the dialog has been deleted.
    return m_dialog.data();
}

void DashboardScreen::buildContent()
{
    // From the top: the first-step notice, the card grid, then a stretch that keeps the cards at
    // the top of a tall viewport.
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    // A shop with no products is told where to start, above its zeros.
    m_firstStep = new EmptyState(QString(), QString(), QString(), m_content);
    m_firstStep->setObjectName(QStringLiteral("dashboardFirstStep"));
    // Adding a product from the notice reloads the figures, so the product count rises and
    // showFigures hides the notice.
    m_firstStep->setFirstStep(ProductFormScreen::firstProductStep(
        [this] { ProductFormScreen::addProduct(this, m_context, [this] { loadData(); }); }));
    m_firstStep->showFirstStep(true);
    // Hidden until showFigures decides from the product count.
    m_firstStep->hide();
    column->addWidget(m_firstStep);
    m_grid = new QGridLayout;
    m_grid->setSpacing(16);
    column->addLayout(m_grid);
    column->addStretch(1);

    const auto& theme = Kit::theme();
    m_revenueCard = new StatCard(QStringLiteral("payments"), kRevenue, QString(), theme.available(), m_content);
    m_revenueCard->setObjectName(QStringLiteral("revenueCard"));
    m_profitCard = new StatCard(QStringLiteral("trending_up"), kProfit, QString(), QColor(), m_content);
    m_profitCard->setObjectName(QStringLiteral("profitCard"));
    m_invoicesCard = new StatCard(QStringLiteral("receipt_long"), kInvoices, QString(), theme.highlight(), m_content);
    m_invoicesCard->setObjectName(QStringLiteral("invoicesCard"));
    m_productsCard = new StatCard(QStringLiteral("inventory_2"), kProducts, QString(), theme.lowStock(), m_content);
    m_productsCard->setObjectName(QStringLiteral("productsCard"));

    // The week's sales.
    m_chartCard = new Card(m_content);
    m_chartCard->setObjectName(QStringLiteral("chartCard"));
    auto* chartTop = new QHBoxLayout;
    chartTop->addWidget(cardTitle(kChartTitle, m_chartCard));
    chartTop->addStretch(1);
    // Shows the week's total; showFigures sets its text.
    m_weekSum = new TextLabel(TextStyle::TitleSmall, TextColor::Role::Primary, m_chartCard);
    m_weekSum->setObjectName(QStringLiteral("weekSum"));
    chartTop->addWidget(m_weekSum);
    m_chartCard->contentLayout()->addLayout(chartTop);
    m_chart = new ChartView(ChartView::Kind::Line, m_chartCard);
    m_chart->setObjectName(QStringLiteral("weekChart"));
    m_chart->setFixedHeight(kChartHeight);
    m_chartCard->contentLayout()->addWidget(m_chart);
    // Takes the chart's place when the week has no entries.
    m_noChartData = new TextLabel(kNoChartData, TextStyle::BodyMedium, TextColor::Role::TextMuted, m_chartCard);
    m_noChartData->setObjectName(QStringLiteral("noChartData"));
    m_noChartData->setAlignment(Qt::AlignCenter);
    m_noChartData->setMinimumHeight(kChartHeight);
    m_chartCard->contentLayout()->addWidget(m_noChartData);
    m_chartCard->contentLayout()->addStretch(1);

    // The newest sales.
    m_recentCard = new Card(m_content);
    m_recentCard->setObjectName(QStringLiteral("recentCard"));
    m_recentCard->contentLayout()->addWidget(cardTitle(kRecentTitle, m_recentCard));
    // Emptied and refilled by showRecentSales on every showing of the figures.
    m_recentRows = new QVBoxLayout;
    m_recentRows->setSpacing(10);
    m_recentCard->contentLayout()->addLayout(m_recentRows);
    m_recentCard->contentLayout()->addStretch(1);

    m_customersCard = new StatCard(QStringLiteral("people"), kCustomers, QString(), QColor(), m_content);
    m_customersCard->setObjectName(QStringLiteral("customersCard"));

    // Whether stock runs low.
    m_lowStockCard = new Card(m_content);
    m_lowStockCard->setObjectName(QStringLiteral("lowStockCard"));
    auto* lowRow = new QHBoxLayout;
    lowRow->setSpacing(14);
    // Its icon and colour, and the texts below, are switched by showLowStockCard between the good
    // and the alert state.
    m_lowStockIcon = new IconView(QStringLiteral("check_circle"), 26, QColor(), m_lowStockCard);
    m_lowStockIcon->setTile(48, 0.12, 14);
    lowRow->addWidget(m_lowStockIcon, 0, Qt::AlignTop);
    auto* lowTexts = new QVBoxLayout;
    lowTexts->setSpacing(4);
    m_lowStockTitle = new TextLabel(TextStyle::TitleMedium, TextColor::Role::TextPrimary, m_lowStockCard);
    m_lowStockTitle->setObjectName(QStringLiteral("lowStockTitle"));
    m_lowStockTitle->setWordWrap(true);
    m_lowStockTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lowStockNote = new TextLabel(TextStyle::BodyMedium, TextColor::Role::TextSecondary, m_lowStockCard);
    m_lowStockNote->setObjectName(QStringLiteral("lowStockNote"));
    m_lowStockNote->setWordWrap(true);
    m_lowStockNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lowTexts->addWidget(m_lowStockTitle);
    lowTexts->addWidget(m_lowStockNote);
    lowTexts->addStretch(1);
    lowRow->addLayout(lowTexts, 1);
    // The way to the whole list, also on the days the alert stays shut.
    m_lowStockAll = new KitButton(kShowAll, KitButton::Variant::Text, m_lowStockCard);
    m_lowStockAll->setObjectName(QStringLiteral("lowStockShowAll"));
    m_lowStockAll->setAccessibleName(kShowAll);
    m_lowStockAll->setFocusPolicy(Qt::StrongFocus);
    m_lowStockAll->hide();
    connect(m_lowStockAll, &QAbstractButton::clicked, this, &DashboardScreen::lowStockListRequested);
    lowRow->addWidget(m_lowStockAll, 0, Qt::AlignVCenter);
    m_lowStockCard->contentLayout()->addLayout(lowRow);

    arrange();
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the viewport are acted on; every event still goes on to the base class, so
    // none is swallowed.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}

// The cards on a grid of 20 columns: four stat cards of 5 (or two rows of
// 10 when narrow); the chart 12 and the recent sales 8 (each 20 when
// narrow); the customers and the low stock 10 each.
void DashboardScreen::arrange()
{
    // Measured on the viewport, not the window: a width of 899 is narrow, 900 is wide.
    const bool narrow = m_scroll->viewport()->width() < kNarrowWidth;
    // Nothing moves while the mode stays the same; m_arranged forces the first pass, when m_narrow
    // has no meaning yet.
    if (m_arranged && narrow == m_narrow)
        return;
    m_arranged = true;
    m_narrow = narrow;
    // All eight cards are taken out before being placed again, so none keeps its old cell
    // alongside the new one.
    for (QWidget* card : {static_cast<QWidget*>(m_revenueCard), static_cast<QWidget*>(m_profitCard),
                          static_cast<QWidget*>(m_invoicesCard), static_cast<QWidget*>(m_productsCard),
                          static_cast<QWidget*>(m_chartCard), static_cast<QWidget*>(m_recentCard),
                          static_cast<QWidget*>(m_customersCard), static_cast<QWidget*>(m_lowStockCard)})
        m_grid->removeWidget(card);
    // Twenty equal columns turn spans into shares: a span of 5 is a quarter, 12 and 8 split the
    // row 60 to 40.
    for (int column = 0; column < 20; ++column)
        m_grid->setColumnStretch(column, 1);
    const QList<StatCard*> stats = {m_revenueCard, m_profitCard, m_invoicesCard, m_productsCard};
    int row = 0;
    if (narrow) {
        for (int i = 0; i < stats.size(); ++i)
            m_grid->addWidget(stats[i], i / 2, (i % 2) * 10, 1, 10);
        row = 2;
        m_grid->addWidget(m_chartCard, row++, 0, 1, 20);
        m_grid->addWidget(m_recentCard, row++, 0, 1, 20);
    } else {
        for (int i = 0; i < stats.size(); ++i)
            m_grid->addWidget(stats[i], 0, i * 5, 1, 5);
        row = 1;
        m_grid->addWidget(m_chartCard, row, 0, 1, 12);
        // Only this call moves on a row, so the chart and the recent sales share row 1 and the
        // bottom pair goes to row 2.
        m_grid->addWidget(m_recentCard, row++, 12, 1, 8);
    }
    // The bottom pair lands on row 4 when narrow and on row 2 when wide.
    m_grid->addWidget(m_customersCard, row, 0, 1, 10);
    m_grid->addWidget(m_lowStockCard, row, 10, 1, 10);
}

void DashboardScreen::updateHeader()
{
    // One reading of the clock serves both the weekday and the date, so they cannot disagree
    // around midnight.
    const QDateTime now = m_clock();
    // The store name is read each time, so a renamed store shows after the settings change.
    m_header->setTitle(kGreeting + m_context.settings.get(settings::kStoreName) + kWave);
    m_header->setSubtitle(report_rules::weekdayName(now.date()) + kDateJoin + helpers::formatDate(now));
}

void DashboardScreen::updateView()
{
    // The dashboard is never empty: an empty shop shows its zeros.
    showLoadView(m_body, {m_problemState, m_loadingState, nullptr, m_scroll}, m_failed, m_loading, false);
}

QCoro::Task<void> DashboardScreen::loadData()
{
    // The screen can be destroyed while the figures are awaited; the QPointer tells the code after
    // the await whether it still may touch members.
    QPointer<DashboardScreen> self(this);
    // Each load takes the next number; e.g. load 1 still runs when F5 starts load 2, then load 1
    // ends, finds 1 against 2 and leaves the screen alone.
    const quint64 number = ++m_loadNumber;
    // The same instant goes to the figures source and, through the header, to the greeting.
    const QDateTime now = m_clock();
    updateHeader();
    m_loading = true;
    m_failed = false;
    updateView();
    ReportsService& reports = m_context.reports;
    FiguresSource source = m_source;
    DashboardFigures figures;
    try {
        // The source set by setFiguresSource when there is one, otherwise the reports service,
        // both asked for the figures as of `now`.
        auto loading = source ? source(now) : reports.getDashboardFigures(now);
        figures = co_await loading;
    } catch (const std::exception& e) {
        // Logged even when the load is stale or the screen gone; only the current load changes
        // what is shown.
        failures::logFailure(e, "loading the dashboard");
        if (!self || number != m_loadNumber)
            co_return;
        // The kind of data problem picks what the problem state tells the user.
        m_problemState->setProblem(classifyDataProblem(e));
        m_failed = true;
        m_loading = false;
        updateView();
        co_return;
    }
    if (!self || number != m_loadNumber)
        co_return; // closed, or a newer load has taken over
    // Replaced only on success; after a failure the older figures stay held but the problem page
    // covers them.
    m_figures = figures;
    m_loading = false;
    showFigures();
    updateView();
    // The alert comes after the figures are shown, and awaiting it keeps this load alive until the
    // dialog closes.
    if (m_figures.lowStockCount > 0)
        co_await showLowStockAlert();
}

void DashboardScreen::showFigures()
{
    // Read afresh, so a currency change reformats every amount.
    const QString currency = m_context.settings.get(settings::kCurrency);
    m_revenueCard->setValue(helpers::formatCurrency(m_figures.revenue, currency));
    m_profitCard->setValue(helpers::formatCurrency(m_figures.profit, currency));
    m_invoicesCard->setValue(QString::number(m_figures.salesCount));
    m_productsCard->setValue(QString::number(m_figures.productCount));
    m_customersCard->setValue(QString::number(m_figures.customerCount));
    nameCard(m_revenueCard, kRevenue);
    nameCard(m_profitCard, kProfit);
    nameCard(m_invoicesCard, kInvoices);
    nameCard(m_productsCard, kProducts);
    nameCard(m_customersCard, kCustomers);

    QList<ChartView::Entry> entries;
    // Each day is turned into whole cents before adding, so many fractional amounts do not drift:
    // 0.10 and 0.20 add as 10 and 20 cents and show as 0.30.
    money::Cents sum = 0;
    for (const auto& [key, amount] : m_figures.week) {
        // One entry per day of the week figures, in their order, labelled by its day of the month.
        entries.append({dayLabel(key), amount});
        sum += money::toCents(amount);
    }
    m_weekSum->setText(helpers::formatCurrency(money::fromCents(sum), currency));
    // The currency is captured by value, so the chart keeps formatting with the currency of this
    // showing.
    m_chart->setValueFormat([currency](double value) { return helpers::formatCurrency(value, currency); });
    m_chart->setEntries(entries);
    m_chart->setAccessibleName(kChartTitle);
    // Exactly one of the chart and the no-data label is visible.
    m_chart->setVisible(!entries.isEmpty());
    m_noChartData->setVisible(entries.isEmpty());
    m_chartCard->setAccessibleName(kChartTitle + QStringLiteral(": ") + m_weekSum->text());

    showRecentSales();
    showLowStockCard();
    // A shop without products sees the first-step notice instead of the low-stock card.
    m_firstStep->setVisible(m_figures.productCount == 0);
    m_lowStockCard->setVisible(m_figures.productCount > 0);
}

void DashboardScreen::showRecentSales()
{
    // Every old row is taken out; widgets are deleted from the event loop, and layout items, whose
    // layout() is null for widget items, are deleted at once.
    while (QLayoutItem* item = m_recentRows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item->layout();
        delete item;
    }
    const QString currency = m_context.settings.get(settings::kCurrency);
    // With no sales the card holds one centred placeholder instead of rows.
    if (m_figures.recentSales.isEmpty()) {
        auto* none = new TextLabel(kNoSales, TextStyle::BodyMedium, TextColor::Role::TextMuted, m_recentCard);
        none->setObjectName(QStringLiteral("noRecentSales"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(120);
        m_recentRows->addWidget(none);
        return;
    }
    for (const Sale& sale : m_figures.recentSales) {
        auto* row = new QWidget(m_recentCard);
        row->setObjectName(QStringLiteral("recentSale"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* icon = new IconView(QStringLiteral("receipt"), 20, QColor(), row);
        icon->setTile(40, 0.12, 10);
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        const QString number = kInvoiceNo + sale.shownNumber();
        auto* title = new TextLabel(number, TextStyle::TitleSmall, TextColor::Role::TextPrimary, row);
        title->setObjectName(QStringLiteral("recentNumber"));
        auto* time = new TextLabel(helpers::formatDateTime(sale.createdAt), TextStyle::BodySmall,
                                   TextColor::Role::TextSecondary, row);
        time->setObjectName(QStringLiteral("recentTime"));
        texts->addWidget(title);
        texts->addWidget(time);
        line->addLayout(texts);
        line->addStretch(1);
        auto* total = new TextLabel(helpers::formatCurrency(sale.totalAmount, currency), TextStyle::TitleSmall,
                                    TextColor::Role::Primary, row);
        total->setObjectName(QStringLiteral("recentTotal"));
        line->addWidget(total);
        // The row is announced as its invoice number, time and total, in the visible order.
        row->setAccessibleName(number + QStringLiteral("، ") + time->text() + QStringLiteral("، ") + total->text());
        m_recentRows->addWidget(row);
    }
}

void DashboardScreen::showLowStockCard()
{
    const auto& theme = Kit::theme();
    // Zero shows the good state; any other count shows the alert state with the count.
    const qint64 count = m_figures.lowStockCount;
    if (count == 0) {
        m_lowStockIcon->setIconName(QStringLiteral("check_circle"));
        m_lowStockIcon->setColor(theme.available());
        m_lowStockTitle->setText(kStockGood);
        m_lowStockNote->setText(kNoLowStock);
    } else {
        m_lowStockIcon->setIconName(QStringLiteral("warning"));
        m_lowStockIcon->setColor(theme.lowStock());
        m_lowStockTitle->setText(kStockAlert);
        m_lowStockNote->setText(kThere + QString::number(count) + kAboutToRunOut);
    }
    m_lowStockAll->setVisible(count > 0);
    // Set after both texts, so it reads the state just chosen.
    m_lowStockCard->setAccessibleName(m_lowStockTitle->text() + QStringLiteral(": ") + m_lowStockNote->text());
}

QCoro::Task<void> DashboardScreen::showLowStockAlert()
{
    // One dialog at a time: a load that ends while one is open (or about to
    // open) shows none.
    if (m_dialog || m_dialogPending)
        co_return;
    // The alert reads the clock again, since it may run long after the load began.
    const QDateTime now = m_clock();
    const qint64 count = m_figures.lowStockCount;
    // Compares the day and count remembered from the last alert with now and the current count.
    if (!low_stock_alert::isDue(lastShown(m_context.settings), now, count))
        co_return;
    // The alert belongs to the dashboard: when the cashier has gone on to
    // another section meanwhile, it waits until the dashboard shows again.
    if (!isVisible()) {
        m_alertDue = true;
        co_return;
    }
    QPointer<DashboardScreen> self(this);
    // Set before the products are awaited, so a load that ends meanwhile stops at the first check
    // instead of opening a second dialog.
    m_dialogPending = true;
    CatalogueService& catalogue = m_context.catalogue;
    QList<Product> products;
    try {
        // The first rows only: the whole list is the stock screen's.
        auto reading = catalogue.getLowStockProducts(low_stock_alert::kListedProducts);
        products = co_await reading;
    } catch (const std::exception& e) {
        // The card already tells of the low stock; the list is a courtesy.
        failures::logFailure(e, "reading the low-stock products");
        // Cleared only while the screen lives; afterwards its members are gone.
        if (self)
            m_dialogPending = false;
        co_return;
    }
    if (!self)
        co_return;
    m_dialogPending = false;
    // No rows means no dialog and nothing remembered, so the next load tries again.
    if (products.isEmpty())
        co_return;
    // The user may have left the dashboard while the products were read.
    if (!isVisible()) {
        m_alertDue = true;
        co_return;
    }
    // Seen today at this count: the next load opens it again only on
    // another day or for more products.
    try {
        // Remembered before the dialog shows; the count is capped at INT_MAX since it is kept as
        // an int, so a larger count is stored as INT_MAX.
        m_context.settings.save(
            SettingsChanges()
                .set(settings::kLowStockAlertDay, low_stock_alert::shopDay(now).toString(Qt::ISODate))
                .set(settings::kLowStockAlertCount, int(std::min<qint64>(count, INT_MAX))));
    } catch (const std::exception& e) {
        // Unremembered, the alert opens again on the next visit; it still
        // informs now.
        failures::logFailure(e, "remembering the low-stock alert");
    }

    const auto& theme = Kit::theme();
    // The dialog is a child of the screen, so it dies with it; the QPointer shows whether it still
    // exists after the await.
    QPointer<KitDialog> dialog = new KitDialog(kDialogTitle, this);
    dialog->setObjectName(QStringLiteral("lowStockDialog"));
    dialog->setContentWidth(kDialogWidth);
    auto* icon = new IconView(QStringLiteral("warning"), 32, theme.lowStock(), dialog.data());
    icon->setTile(56, 0.12, 16);
    dialog->contentLayout()->addWidget(icon, 0, Qt::AlignHCenter);
    auto* intro = new TextLabel(kDialogThere + QString::number(count) + kDialogAboutToRunOut, TextStyle::BodyMedium,
                                TextColor::Role::TextSecondary, dialog.data());
    intro->setObjectName(QStringLiteral("lowStockIntro"));
    intro->setWordWrap(true);
    dialog->contentLayout()->addWidget(intro);

    auto* list = new QWidget(dialog.data());
    list->setObjectName(QStringLiteral("lowStockList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const Product& product : products) {
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("lowStockRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        line->addWidget(new IconView(helpers::categoryIcon(product.category), 20, QColor(), row));
        auto* name = new TextLabel(product.name, TextStyle::BodyMedium, TextColor::Role::TextPrimary, row);
        name->setObjectName(QStringLiteral("lowStockName"));
        name->setElided(true);
        line->addWidget(name, 1);
        // A quantity of zero or less reads as sold out in the sold-out colour; a positive one
        // shows its number in the low-stock colour.
        const bool soldOut = product.quantity <= 0;
        auto* quantity =
            new TextLabel(soldOut ? kSoldOut : QString::number(product.quantity) + kOnly, TextStyle::LabelLarge,
                          soldOut ? TextColor::Role::SoldOut : TextColor::Role::LowStock, row);
        quantity->setObjectName(QStringLiteral("lowStockQuantity"));
        line->addWidget(quantity);
        row->setAccessibleName(product.name + QStringLiteral(": ") + quantity->text());
        rows->addWidget(row);
    }
    dialog->contentLayout()->addWidget(list);
    // Counted from the rows actually received: with 12 running low and 5 listed, the note tells of
    // 7 more.
    const qint64 more = count - products.size();
    if (more > 0) {
        auto* rest = new TextLabel(kMoreBefore + QString::number(more) + kMoreAfter, TextStyle::BodyMedium,
                                   TextColor::Role::TextSecondary, dialog.data());
        rest->setObjectName(QStringLiteral("lowStockMore"));
        rest->setWordWrap(true);
        dialog->contentLayout()->addWidget(rest);
    }

    // "حسناً" first: the keyboard starts on it, Tab goes on to "عرض الكل".
    KitButton* ok = dialog->addButton(kOk, KitButton::Variant::Filled, QDialog::Accepted);
    ok->setObjectName(QStringLiteral("lowStockOk"));
    ok->setDefault(true);
    // kShowAllResult differs from QDialog's Accepted and Rejected results, so the answer tells
    // this button apart from closing.
    KitButton* all = dialog->addButton(kShowAll, KitButton::Variant::Outlined, kShowAllResult);
    all->setObjectName(QStringLiteral("lowStockShowAll"));

    // Held while open, so lowStockDialog returns it and a further alert sees one is already shown.
    m_dialog = dialog;
    auto running = Dialogs::run(dialog);
    const int answer = co_await running;
    // Hidden and deleted only if it still exists; it is gone when the screen was destroyed during
    // the await.
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    // Members are touched only while the screen lives.
    if (!self)
        co_return;
    m_dialog = nullptr;
    // "عرض الكل" leads to the same signal as the card's button.
    if (answer == kShowAllResult)
        Q_EMIT lowStockListRequested();
}
