#pragma once
// Money inside the core is a whole number of hundredths. Amounts arrive as
// doubles (records, typed text, REAL columns) and are turned into cents once,
// rounded half away from zero; sums, differences and comparisons are done on
// cents, so 0.1 + 0.2 paid with 0.3 leaves exactly nothing.
#include <QtGlobal>

#include <string>

namespace money
{

using Cents = qint64;

// The nearest cent, halves away from zero, decided on the exact decimal value
// of the double (2.675 is stored as 2.67499… and gives 267, as it is shown).
// Not-a-number and infinities give 0.
Cents toCents(double amount);
double fromCents(Cents cents);
// `amount` rounded to the cent.
double round(double amount);
// A remaining amount below half a cent counts as paid (older files may hold
// leftovers such as 2.8e-17).
bool isSettled(double remaining);
// `amount` × `percent` / 100, rounded to the cent, halves away from zero,
// with the rate taken as the decimal it reads as (a tax, a discount or a
// commission rate).
Cents percentOf(Cents amount, double percent);

} // namespace money

namespace money
{
// The digits of |amount| rounded to the cent, without the point ("267" for
// 2.675, "13" for 0.125): the one rounding shared by toCents and the display.
std::string centDigits(double magnitude);
} // namespace money
