#include "money.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace money
{

namespace
{

// The magnitude of a finite double as its exact decimal expansion with every
// fractional digit, e.g. 2.675 -> "2.67499999999999982236431605997495353221893310546875".
std::string exactDecimal(double magnitude)
{
    // 309 integer digits at most, 1074 fractional digits at most.
    std::array<char, 1500> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, 1074);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

std::string centDigits(double magnitude)
{
    // Round the exact value on its decimal digits: the third decimal decides,
    // and a five there (a tie or above) rounds away from zero. printf would
    // round exact ties such as 0.125 to even.
    const std::string digits = exactDecimal(std::fabs(magnitude));
    const auto point = digits.find('.');
    std::string kept = digits.substr(0, point) + digits.substr(point + 1, 2);
    if (digits[point + 3] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
    }
    return kept;
}

Cents toCents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // Far beyond any shop's figures; clamp instead of overflowing.
    constexpr double kLimit = 9.0e16;
    if (std::fabs(amount) >= kLimit)
        return amount < 0 ? -static_cast<Cents>(kLimit) : static_cast<Cents>(kLimit);
    const std::string digits = centDigits(amount);
    Cents cents = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), cents);
    return amount < 0 ? -cents : cents;
}

double fromCents(Cents cents)
{
    return static_cast<double>(cents) / 100.0;
}

double round(double amount)
{
    return fromCents(toCents(amount));
}

bool isSettled(double remaining)
{
    return toCents(remaining) <= 0;
}

Cents percentOf(Cents amount, double percent)
{
    if (!std::isfinite(percent))
        return 0;
    // The product in cents is rounded once, on its exact value.
    return toCents(static_cast<double>(amount) * percent / 10000.0);
}

} // namespace money
