#pragma once
// The one reader of numbers the user types. Digits may be ASCII, Arabic-Indic
// (٠–٩) or Extended Arabic-Indic (۰–۹), mixed freely; the decimal separator is
// "." or the Arabic "٫". Spaces around the number and one leading sign ("+",
// "-" or the minus sign U+2212) are accepted; anything else (letters, groups,
// exponents, "inf", two separators) makes the text not a number.
#include "core/base/money.h"

#include <QString>

#include <optional>

namespace numbers
{

// `text` with every Arabic digit and "٫" replaced by its ASCII form; other
// characters are kept.
QString toAsciiDigits(const QString& text);
// The number typed, or none when the text is not one (also when empty).
std::optional<double> parseNumber(const QString& text);
// A whole number typed (no separator), or none.
std::optional<qint64> parseInteger(const QString& text);
// An amount of money typed, rounded to the cent (halves away from zero).
std::optional<money::Cents> parseMoney(const QString& text);

} // namespace numbers
