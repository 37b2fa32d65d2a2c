/*
 * Turns typed tax-rate text into a percentage: blank text is 0, a finite number from 0 to 100 is
 * kept, and anything else gives nothing.
 */
#include "core/rules/shop_details.h"

#include "core/base/number_input.h"

#include <cmath>

namespace shopDetails
{

std::optional<double> readTaxRate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> rate = numbers::parseNumber(text);
    if (!rate || !std::isfinite(*rate) || *rate < 0.0 || *rate > 100.0)
        return std::nullopt;
    return *rate;
}

} // namespace shopDetails
