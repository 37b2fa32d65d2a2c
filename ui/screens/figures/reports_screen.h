#pragma once
// The sales of one period, a calendar month or a range of days: total,
// invoices and average per day, the profit, the sales per day as bars and as
// a list, the best sellers and the sellers' commissions; the period can be
// exported as a workbook.
#include "core/records/shop_figures.h"
#include "core/rules/report_period.h"
#include "ui/app/app_context.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class KitButton;
class IconButton;
class LoadingState;
class ProblemState;
class ProfitCard;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SellersCard;
class TopProductsCard;

class ReportsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ReportsScreen(const AppContext& context, QWidget* parent = nullptr);
    ~ReportsScreen() override;

    // Where a period's count, revenue and days come from (the database by
    // default; tests put a slower or failing source in front of it).
    using FiguresReader = std::function<QCoro::Task<PeriodFigures>(QDateTime start, QDateTime end)>;
    void setFiguresReader(FiguresReader reader);

    const ReportPeriod& period() const { return m_period; }
    // The figures on screen (those of the latest load that answered).
    const PeriodFigures& figures() const { return m_figures; }
    bool isLoading() const { return m_loading; }
    // The state shown in place of the figures after a failed read; nullptr
    // when the last read did not fail.
    ProblemState* problemState() const { return m_failed ? m_problemState : nullptr; }
    // How many loads have started; only the latest one's answers are shown.
    quint64 loadCount() const { return m_loads; }
    // Some card still waits for its own figures.
    bool cardsWaiting() const;
    bool isExporting() const { return m_exporting; }

    // What the user can do, also driven by tests. Each ends once the figures
    // it asked for are shown (or dropped).
    QCoro::Task<void> loadFigures();
    QCoro::Task<void> showPeriod(ReportPeriod period);
    QCoro::Task<void> pickMonth();
    QCoro::Task<void> pickRange();
    QCoro::Task<void> exportReport();

private:
    void showState();
    void buildContent();
    void dropContent();
    void fail(const std::exception& error, const char* context);
    QCoro::Task<void> readProfit(quint64 load, QPointer<ProfitCard> card);
    QCoro::Task<void> readTopProducts(quint64 load, QPointer<TopProductsCard> card);
    QCoro::Task<void> readSellers(quint64 load, QPointer<SellersCard> card);

    AppContext m_context;
    ReportPeriod m_period;
    PeriodFigures m_figures;
    FiguresReader m_reader;
    quint64 m_loads = 0;
    bool m_loading = true;
    bool m_failed = false;
    bool m_exporting = false;

    KitButton* m_exportButton = nullptr;
    KitButton* m_rangeButton = nullptr;
    KitButton* m_periodButton = nullptr;
    IconButton* m_refreshButton = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingState* m_loadingState = nullptr;
    ProblemState* m_problemState = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_content;
};
