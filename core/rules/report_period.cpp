/*
 * Holds a report period as local first and last days plus a month-or-range flag. From these it
 * derives the half-open span [start, end), day counts, per-day averages, the button label and
 * picker defaults. report_rules adds names, chart axes, the week start and commissions.
 */
#include "core/rules/report_period.h"

#include "core/base/bidi_text.h"
#include "core/base/helpers.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

QDate clampDay(const QDate& day, const QDate& earliest, const QDate& latest)
{
    if (day > latest)
        return std::max(latest, earliest);
    return std::max(day, earliest);
}

// A day's first instant: its local midnight, or the first valid time where the
// clock jumps over midnight (Africa/Cairo on the last Friday of April goes
// from 00:00 straight to 01:00), so a period never starts on a time that
// does not exist.
QDateTime dayStart(const QDate& day)
{
    return day.startOfDay();
}

} // namespace

ReportPeriod ReportPeriod::month(const QDateTime& anyMoment)
{
    const QDate day = anyMoment.toLocalTime().date();
    ReportPeriod period;
    // Converts to local time first, so the month is the shop's own.
    period.m_first = QDate(day.year(), day.month(), 1);
    period.m_last = QDate(day.year(), day.month(), day.daysInMonth());
    return period;
}

ReportPeriod ReportPeriod::range(const QDate& first, const QDate& last)
{
    ReportPeriod period;
    period.m_range = true;
    period.m_first = first;
    // A reversed pair collapses to the single day first.
    period.m_last = std::max(first, last);
    return period;
}

QDateTime ReportPeriod::start() const
{
    return dayStart(m_first);
}

QDateTime ReportPeriod::end() const
{
    // The end is the next day's start, so the span is half-open; the last day plus one rolls into
    // the next month or year.
    return dayStart(m_last.addDays(1));
}

int ReportPeriod::days() const
{
    // A month counts all the days of its month: 29 for February 2024.
    if (!m_range)
        return m_first.daysInMonth();
    return int(m_first.daysTo(m_last)) + 1;
}

int ReportPeriod::daysSoFar(const QDateTime& now) const
{
    const QDate today = now.toLocalTime().date();
    if (today < m_first)
        return 0;
    // Clamped to the last day, so a finished period gives its full length; a range of 1–10 March
    // queried on 4 March gives 4.
    return int(m_first.daysTo(std::min(today, m_last))) + 1;
}

money::Cents ReportPeriod::averagePerDay(money::Cents total, qint64 salesCount, const QDateTime& now) const
{
    const qint64 divisor = daysSoFar(now);
    if (salesCount <= 0 || divisor < 1)
        return 0;
    // Halves away from zero, in whole numbers.
    const qint64 twice = 2 * total + (total < 0 ? -divisor : divisor);
    // Truncating toward zero after adding the signed divisor rounds halves outward: 1001 cents
    // over 2 days gives 2004 / 4 = 501, and 1000 over 3 gives 2003 / 6 = 333.
    return twice / (2 * divisor);
}

QString ReportPeriod::label() const
{
    if (!m_range)
        return report_rules::monthName(m_first.month()) + QLatin1Char(' ') + QString::number(m_first.year());
    return bidi::isolateRtl(bidi::isolate(helpers::formatDate(start())) + QStringLiteral(" ← ")
                            + bidi::isolate(helpers::formatDate(dayStart(m_last))));
}

QDate ReportPeriod::monthPickerInitial(const QDate& today) const
{
    return clampDay(m_first, earliestDay(), today);
}

QDate ReportPeriod::firstPickerInitial(const QDate& today) const
{
    return clampDay(m_first, earliestDay(), today);
}

QDate ReportPeriod::secondPickerInitial(const QDate& chosenFirst, const QDate& today) const
{
    return clampDay(m_last, chosenFirst, today);
}

namespace report_rules
{

QString monthName(int month)
{
    static const std::array<QString, 12> names = {
        QStringLiteral("يناير"),  QStringLiteral("فبراير"), QStringLiteral("مارس"),   QStringLiteral("أبريل"),
        QStringLiteral("مايو"),   QStringLiteral("يونيو"),  QStringLiteral("يوليو"),  QStringLiteral("أغسطس"),
        QStringLiteral("سبتمبر"), QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر"),
    };
    if (month < 1 || month > 12)
        return QString();
    return names[size_t(month - 1)];
}

QString weekdayName(const QDate& day)
{
    // From Sunday; Qt counts Monday as 1 and Sunday as 7.
    static const std::array<QString, 7> names = {
        QStringLiteral("الأحد"),  QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"),
        QStringLiteral("الخميس"), QStringLiteral("الجمعة"),  QStringLiteral("السبت"),
    };
    if (!day.isValid())
        return QString();
    // % 7 turns Sunday's 7 into 0 and leaves Monday at 1, which matches the Sunday-first array.
    return names[size_t(day.dayOfWeek() % 7)];
}

ValueAxis valueAxis(double largest)
{
    if (!(largest > 0))
        return ValueAxis{1, 0.25};
    // Largest 100 gives max 120 with a step of 25; largest 0.2 gives a step of 0.1 instead of
    // 0.05.
    return ValueAxis{largest * 1.2, std::max(largest / 4, 0.1)};
}

QDateTime weekStart(const QDateTime& now)
{
    return dayStart(now.toLocalTime().date().addDays(-6));
}

money::Cents commission(money::Cents net, double ratePercent)
{
    return money::percentOf(net, ratePercent);
}

money::Cents totalCommission(const QList<SellerSales>& sellers, double ratePercent)
{
    money::Cents total = 0;
    for (const SellerSales& seller : sellers)
        total += commission(seller.net(), ratePercent);
    return total;
}

QString rateBadge(double ratePercent)
{
    // Clamped so that the whole number always exists.
    const qint64 shown =
        std::isfinite(ratePercent) ? qint64(std::floor(std::clamp(ratePercent, -1e15, 1e15) + 0.5)) : 0;
    // floor(x + 0.5) rounds halves up: 2.5 gives 3, and −2.5 gives −2.
    return QString::number(shown) + QLatin1Char('%');
}

} // namespace report_rules
