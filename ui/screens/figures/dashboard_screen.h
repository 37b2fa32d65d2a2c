#pragma once
// The dashboard, the screen the program opens on: a greeting with the store's
// name and today's date, the shop's all-time figures, the last seven days'
// sales as a line chart, the newest sales, the customers and a low-stock
// warning, with an alert naming the products lowest in stock, once a day
// unless more run low.
#include "core/records/shop_figures.h"
#include "ui/app/app_context.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class ChartView;
class Card;
class EmptyState;
class IconButton;
class KitButton;
class IconView;
class KitDialog;
class LoadingState;
class ProblemState;
class QGridLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SectionHeader;
class StatCard;
class TextLabel;

class DashboardScreen : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardScreen(const AppContext& context, QWidget* parent = nullptr);
    ~DashboardScreen() override;

    // Reads every figure again (the refresh button and F5); a newer load
    // drops the answer of any older one still running. Shows the low-stock
    // alert when products run low and it is due (low_stock_alert::isDue),
    // unless it is already open.
    QCoro::Task<void> loadData();

    // Seams for tests: the clock the greeting and the week follow, and where
    // the figures come from (the database by default).
    using FiguresSource = std::function<QCoro::Task<DashboardFigures>(QDateTime now)>;
    void setClock(std::function<QDateTime()> clock);
    void setFiguresSource(FiguresSource source);

    bool isLoading() const { return m_loading; }
    // The state shown in place of the figures when the last load failed;
    // nullptr when it did not.
    ProblemState* problemState() const;
    const DashboardFigures& figures() const { return m_figures; }
    ChartView* chart() const { return m_chart; }
    IconButton* refreshButton() const { return m_refresh; }
    // The low-stock dialog while it is open.
    KitDialog* lowStockDialog() const;

Q_SIGNALS:
    // "عرض الكل": the user asks for every product running low (the stock
    // list on its "منخفض" tab).
    void lowStockListRequested();

private:
    void buildContent();
    void arrange();
    void updateHeader();
    void updateView();
    void showFigures();
    void showRecentSales();
    void showLowStockCard();
    QCoro::Task<void> showLowStockAlert();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    AppContext m_context;
    std::function<QDateTime()> m_clock;
    FiguresSource m_source;

    SectionHeader* m_header = nullptr;
    IconButton* m_refresh = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingState* m_loadingState = nullptr;
    ProblemState* m_problemState = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QGridLayout* m_grid = nullptr;
    bool m_narrow = false;
    bool m_arranged = false;

    StatCard* m_revenueCard = nullptr;
    StatCard* m_profitCard = nullptr;
    StatCard* m_invoicesCard = nullptr;
    StatCard* m_productsCard = nullptr;
    StatCard* m_customersCard = nullptr;

    Card* m_chartCard = nullptr;
    TextLabel* m_weekSum = nullptr;
    ChartView* m_chart = nullptr;
    TextLabel* m_noChartData = nullptr;

    Card* m_recentCard = nullptr;
    QVBoxLayout* m_recentRows = nullptr;

    Card* m_lowStockCard = nullptr;
    EmptyState* m_firstStep = nullptr; // shown while the shop has no products
    IconView* m_lowStockIcon = nullptr;
    TextLabel* m_lowStockTitle = nullptr;
    TextLabel* m_lowStockNote = nullptr;
    KitButton* m_lowStockAll = nullptr;

    QPointer<KitDialog> m_dialog;
    bool m_dialogPending = false;
    // A load ended with low stock while the dashboard was out of sight.
    bool m_alertDue = false;

    bool m_loading = true;
    bool m_failed = false;
    quint64 m_loadNumber = 0;
    DashboardFigures m_figures;
};
