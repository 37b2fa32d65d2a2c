#include "core/base/money.h"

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
    // The rate as the decimal it was typed as: the shortest text that reads
    // back as the same double (2.5, 0.4999). amount × digits ÷ (100 × 10^k)
    // is then worked out in integers and rounded once, so an exact half cent
    // (99.50 at 5 % = 4.975) goes away from zero, which the quotient of
    // doubles (4.97499…) would not.
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), percent, std::chars_format::fixed);
    __int128 digits = 0;
    int decimals = 0;
    int count = 0;
    bool afterPoint = false;
    bool exact = written.ec == std::errc();
    for (const char* c = buffer.data(); exact && c != written.ptr; ++c) {
        if (*c == '-')
            continue;
        if (*c == '.') {
            afterPoint = true;
            continue;
        }
        digits = digits * 10 + (*c - '0');
        decimals += afterPoint ? 1 : 0;
        // Beyond 18 digits the integers below could overflow.
        exact = digits == 0 || ++count <= 18;
    }
    constexpr Cents kLargest = Cents(1) << 62;
    if (!exact || amount >= kLargest || amount <= -kLargest)
        return toCents(static_cast<double>(amount) * percent / 10000.0);
    __int128 divisor = 100;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    const __int128 product = static_cast<__int128>(amount < 0 ? -amount : amount) * digits;
    __int128 cents = product / divisor;
    if ((product % divisor) * 2 >= divisor)
        ++cents;
    const bool negative = (amount < 0) != (percent < 0);
    constexpr __int128 kLimit = static_cast<__int128>(9.0e16);
    if (cents > kLimit)
        cents = kLimit;
    return static_cast<Cents>(negative ? -cents : cents);
}

} // namespace money
