#pragma once
// The rules of the shop's own details, kept once for the settings page and
// the first start's set-up.
#include <QString>

#include <optional>

namespace shopDetails
{

// A tax rate as typed, a percentage: Arabic or ASCII digits, "." or "٫";
// empty is no tax. Nothing when it is not a number from 0 to 100.
std::optional<double> readTaxRate(const QString& text);

} // namespace shopDetails
