#pragma once
// The period a report covers, a calendar month or a range of whole days, and
// the rules that turn a period's sales into the figures the reports screen
// and the dashboard show. Plain values: no widgets, no database.
#include "core/base/money.h"
#include "core/records/shop_figures.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class ReportPeriod
{
public:
    // The earliest day any period picker offers.
    static QDate earliestDay() { return QDate(2020, 1, 1); }

    // The calendar month holding `anyMoment` (local time).
    static ReportPeriod month(const QDateTime& anyMoment);
    // The days `first` … `last`, both included (last ≥ first).
    static ReportPeriod range(const QDate& first, const QDate& last);

    bool isRange() const { return m_range; }
    // The first instant of the first day: its local midnight, or the first
    // valid local time where the clock jumps over midnight.
    QDateTime start() const;
    // The first instant of the day after the last day (for a month: the
    // first of the next month, December rolling over).
    QDateTime end() const;
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }

    // The period's calendar days: the length of the month or the number of
    // days chosen. Calendar days, so a month across a daylight-saving change
    // keeps all its days.
    int days() const;
    // The days an average per day divides by at `now` (its local date is
    // today): the days from the first day to today, today included, while
    // the period runs; all its days once it is over; 0 before it starts.
    int daysSoFar(const QDateTime& now) const;
    // The period is running at `now`: it has begun and days are left after
    // today.
    bool isRunning(const QDateTime& now) const
    {
        const int sofar = daysSoFar(now);
        return sofar > 0 && sofar < days();
    }
    // total ÷ daysSoFar(now), to the cent (halves away from zero); 0 without
    // sales or before the period starts.
    money::Cents averagePerDay(money::Cents total, qint64 salesCount, const QDateTime& now) const;

    // The period button's text: "مايو 2024" for a month; for a range the
    // two dates, each isolated, joined by " ← " inside a right-to-left
    // isolate, so that they read in order whatever surrounds them.
    QString label() const;

    // The month picker's initial date: a day of this period's month,
    // clamped into [earliestDay(), today].
    QDate monthPickerInitial(const QDate& today) const;
    // The range pickers' initial dates, clamped into what each picker can
    // show: the first picker into [earliestDay(), today], the second into
    // [chosenFirst, today] (it starts on this period's last day).
    QDate firstPickerInitial(const QDate& today) const;
    QDate secondPickerInitial(const QDate& chosenFirst, const QDate& today) const;

private:
    bool m_range = false;
    QDate m_first;
    QDate m_last;
};

namespace report_rules
{

// The Arabic name of the month 1 … 12 ("يناير" … "ديسمبر") and of the
// weekday of `day` ("الأحد" … "السبت").
QString monthName(int month);
QString weekdayName(const QDate& day);

// A value axis from 0 to 1.2 × the largest value with a grid line every
// quarter of the largest value, never closer than 0.1. A series whose values
// are all 0 gets the axis 0 … 1 with no grid step below 0.1, so its line lies
// flat along the bottom.
struct ValueAxis
{
    double max = 1;
    double gridStep = 0.25;
};
ValueAxis valueAxis(double largest);

// The dashboard's week: from the first instant of the day six days before
// `now`'s day up to `now`.
QDateTime weekStart(const QDateTime& now);

// A seller's row: net = sales − returns, commission = net × rate ÷ 100 (to
// the cent, halves away from zero); the total is the sum of the rows'
// commissions as each is shown. The badge shows the rate with no decimals,
// halves upwards ("3%" for 2.5; "0%" for a rate that is not a number). The
// reports screen and the workbook both show these.
money::Cents commission(money::Cents net, double ratePercent);
money::Cents totalCommission(const QList<SellerSales>& sellers, double ratePercent);
QString rateBadge(double ratePercent);

} // namespace report_rules
