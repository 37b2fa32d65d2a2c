#pragma once
// The figures the dashboard and the reports screen show, as the data layer
// gives them in one answer each.
#include "core/base/money.h"
#include "core/records/sale.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

struct DashboardFigures
{
    qint64 salesCount = 0; // every sale ever stored
    double revenue = 0; // Σ their totals
    double profit = 0; // as getTotalProfit
    qint64 productCount = 0;
    qint64 customerCount = 0;
    qint64 lowStockCount = 0; // quantity ≤ 5
    QList<Sale> recentSales; // the five newest
    // Day key -> that day's sales, as getDailySalesRange gives them for the
    // week that ends now: seven days, oldest first, today last.
    QList<QPair<QString, double>> week;
};

// Every sale ever stored: how many and the sum of their totals.
struct SalesTotals
{
    qint64 salesCount = 0;
    money::Cents revenue = 0;
    bool operator==(const SalesTotals&) const = default;
};

// A period's profit: the lines' prices less their products' costs, and the
// amounts given back in the period.
struct ProfitFigures
{
    money::Cents grossProfit = 0;
    money::Cents returns = 0;
    money::Cents netProfit() const { return grossProfit - returns; }
    bool operator==(const ProfitFigures&) const = default;
};

// One of a period's best sellers: pieces sold and what they brought in.
struct ProductSales
{
    QString productName; // as the lines stored it; empty for a line without one
    qint64 pieces = 0;
    money::Cents revenue = 0;
    bool operator==(const ProductSales&) const = default;
};

// One seller's sales of a period and what was given back on them, whatever
// the date of the return.
struct SellerSales
{
    QString sellerName;
    qint64 saleCount = 0;
    money::Cents sales = 0;
    money::Cents returns = 0;
    money::Cents net() const { return sales - returns; }
    bool operator==(const SellerSales&) const = default;
};

struct DayAmount
{
    QDate day;
    double amount = 0;
    bool operator==(const DayAmount&) const = default;
};

// One period's sales at a glance: what its metric cards, bar chart and daily
// list show.
struct PeriodFigures
{
    qint64 salesCount = 0;
    double revenue = 0;
    QList<DayAmount> days; // the days that had sales, oldest first
};
