#pragma once
// The cards of the reports screen: the profit of the period, the sales per
// day as bars and as a list, the best-selling products and the sellers'
// commissions. Plain views: the screen reads the figures and hands them over.
#include "core/records/shop_figures.h"

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/kit/card.h"

class ChartView;
class QVBoxLayout;
class Spinner;

// A horizontal track filled to a fraction (0 … 1) in the accent colour.
class MeterBar : public QWidget
{
    Q_OBJECT
public:
    explicit MeterBar(double fraction, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0;
};

// A card that reads its own figures: a small progress indicator until the
// screen hands them over.
class LoadingCard : public Card
{
    Q_OBJECT
public:
    explicit LoadingCard(QWidget* parent = nullptr);
    bool isWaiting() const { return m_waiting; }

protected:
    // Drops the progress indicator; the content goes into `body()`.
    void stopWaiting();
    QVBoxLayout* body() const { return m_body; }

private:
    Spinner* m_spinner = nullptr;
    QVBoxLayout* m_body = nullptr;
    bool m_waiting = true;
};

// Gross profit, returns and net profit of the period, with how it is reckoned.
class ProfitCard : public LoadingCard
{
    Q_OBJECT
public:
    ProfitCard(QString currency, QWidget* parent = nullptr);
    void showProfit(const ProfitFigures& profit);

private:
    QString m_currency;
};

// The period's sales per day as bars, with each day's date and amount under
// them; only a short note when nothing was sold.
class SalesChartCard : public Card
{
    Q_OBJECT
public:
    // The chart's height.
    static constexpr int kChartHeight = 220;
    SalesChartCard(const QList<DayAmount>& days, const QString& currency, QWidget* parent = nullptr);
    // nullptr without sales.
    ChartView* chart() const { return m_chart; }

private:
    ChartView* m_chart = nullptr;
};

// One row per day with sales, oldest first, each bar against the largest day.
class DailySalesCard : public Card
{
    Q_OBJECT
public:
    DailySalesCard(const QList<DayAmount>& days, const QString& currency, QWidget* parent = nullptr);
};

// The best sellers of the period, most pieces first.
class TopProductsCard : public LoadingCard
{
    Q_OBJECT
public:
    explicit TopProductsCard(QString currency, QWidget* parent = nullptr);
    void showProducts(const QList<ProductSales>& rows);

private:
    QString m_currency;
};

// Each seller's sales, returns, net and commission at the shop's rate.
class SellersCard : public LoadingCard
{
    Q_OBJECT
public:
    SellersCard(QString currency, double ratePercent, QWidget* parent = nullptr);
    void showSellers(const QList<SellerSales>& rows);

private:
    QString m_currency;
    double m_rate = 0;
};
