#pragma once
// The figures the dashboard and the reports screen show, as the data layer
// gives them in one answer each.
#include "models/sale.h"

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
