#pragma once
// Formatting and display helpers shared by every screen and document: money,
// dates, the icon of a product category, a product's picture on disk and the
// conversions between the stored accent-colour text and a colour.
#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace helpers
{

// The amount with exactly two decimals (the exact double rounded, ties away
// from zero), a point, no grouping, then one space and the currency word:
// formatCurrency(1234.5, "ج.م") == "1234.50 ج.م".
QString formatCurrency(double amount, const QString& currency);

// "5 مارس 2025": day without leading zero, Arabic month name, four-digit year.
QString formatDate(const QDateTime& time);

// formatDate, " - ", then hours and minutes on the 24-hour clock: "… - 09:07".
QString formatDateTime(const QDateTime& time);

// Name of the Material icon (rounded style) that stands for a category, chosen
// by the first keyword the trimmed text contains; "style" when none matches.
QString categoryIcon(const QString& category);

// The path when a file exists there now; nullopt for an absent or empty path
// or a missing file.
std::optional<QString> productImageFile(const std::optional<QString>& path);

// Reads "#RRGGBB", "RRGGBB" or eight digits "AARRGGBB" (the first "#" anywhere
// is dropped, either letter case). Fewer than six digits leave the upper
// channels zero. nullopt when what remains is not hexadecimal.
std::optional<QColor> hexToColor(const QString& text);

// "#rrggbb" in lowercase; alpha is not written.
QString colorToHex(const QColor& color);

} // namespace helpers
