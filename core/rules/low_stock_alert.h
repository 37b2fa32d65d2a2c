#pragma once
// When the dashboard's low-stock alert opens: once a day, the shop's local
// day, and again on that day only when more products have run low than it
// showed last time. Plain values: the screen keeps the day and the count it
// last showed in the preferences.
#include <QDate>
#include <QDateTime>

namespace low_stock_alert
{

// How many products the alert lists; the rest are on the stock list's
// "منخفض" tab.
inline constexpr int kListedProducts = 5;

// What the alert showed last: the shop's day and the number of products
// running low; an invalid day when it never opened.
struct Shown
{
    QDate day;
    qint64 count = 0;
};

// The shop's day at `now`: the local date.
QDate shopDay(const QDateTime& now);

// Whether the alert opens at `now` for `count` products running low, after
// it last showed `last`. Nothing running low opens nothing; a day other than
// the last one (the next, or an earlier one after the clock was set back)
// opens it; the same day opens it only for a larger count.
bool isDue(const Shown& last, const QDateTime& now, qint64 count);

} // namespace low_stock_alert
