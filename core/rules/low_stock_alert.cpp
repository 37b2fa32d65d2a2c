/*
 * Decides when the dashboard's low-stock alert opens, from the local day and count it last showed.
 */
#include "core/rules/low_stock_alert.h"

namespace low_stock_alert
{

QDate shopDay(const QDateTime& now)
{
    return now.toLocalTime().date();
}

bool isDue(const Shown& last, const QDateTime& now, qint64 count)
{
    if (count <= 0)
        return false;
    if (!last.day.isValid() || last.day != shopDay(now))
        return true;
    return count > last.count;
}

} // namespace low_stock_alert
