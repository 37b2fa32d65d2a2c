/*
 * Reads numbers typed with ASCII, Arabic-Indic or Extended Arabic-Indic digits. Each parser first
 * passes the text through normalized. That step maps the digits to ASCII, trims the text and
 * checks the shape [sign] digits [. digits]. The ASCII form is then converted: by parseNumber with
 * from_chars to a double, by parseInteger to a qint64, and by parseMoney digit by digit to cents.
 */
#include "core/base/number_input.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace numbers
{

namespace
{

constexpr char16_t kArabicDecimalSeparator = u'\u066B'; // ٫
constexpr char16_t kMinusSign = u'\u2212';

// The number's characters in ASCII with its sign, or an empty text when the
// input is not a number: [sign] digits [separator digits] with at least one
// digit.
std::string normalized(const QString& text)
{
    const QString ascii = toAsciiDigits(text).trimmed();
    std::string out;
    out.reserve(static_cast<size_t>(ascii.size()));
    int digits = 0;
    bool separator = false;
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        const char16_t c = ascii.at(i).unicode();
        // A sign counts only as the first character after trimming. "+" is dropped, while "-" and
        // U+2212 both become '-'; a sign anywhere else, as in "5-", rejects the text.
        if (i == 0 && (c == u'+' || c == u'-' || c == kMinusSign)) {
            if (c != u'+')
                out.push_back('-');
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            out.push_back(static_cast<char>(c));
            ++digits;
            continue;
        }
        // Only one point is allowed, and it may come first or last; a lone "." gets through the
        // loop and is rejected only by the digit count.
        if (c == u'.' && !separator) {
            separator = true;
            out.push_back('.');
            continue;
        }
        return {};
    }
    // A lone sign or point has no digit, so it gives the same empty text as any other invalid
    // input.
    if (digits == 0)
        return {};
    return out;
}

} // namespace

QString toAsciiDigits(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // The Arabic thousands separator is not mapped, so a text such as "1٬000" is rejected
        // later by normalized.
        if (c >= u'\u0660' && c <= u'\u0669')
            ch = QChar(u'0' + (c - u'\u0660'));
        else if (c >= u'\u06F0' && c <= u'\u06F9')
            ch = QChar(u'0' + (c - u'\u06F0'));
        else if (c == kArabicDecimalSeparator)
            ch = QChar(u'.');
    }
    return out;
}

std::optional<double> parseNumber(const QString& text)
{
    const std::string number = normalized(text);
    if (number.empty())
        return std::nullopt;
    // "5." and ".5" are numbers; from_chars wants a digit before the point.
    std::string readable = number;
    const bool negative = !readable.empty() && readable.front() == '-';
    if (negative)
        readable.erase(readable.begin());
    // normalized keeps at least one digit, so the text is never empty here, even after the sign is
    // removed.
    if (readable.front() == '.')
        readable.insert(readable.begin(), '0');
    double value = 0;
    const auto result = std::from_chars(readable.data(), readable.data() + readable.size(), value);
    // A value too large for a double makes from_chars report out of range, which gives nullopt.
    if (result.ec != std::errc() || result.ptr != readable.data() + readable.size())
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<qint64> parseInteger(const QString& text)
{
    const std::string number = normalized(text);
    if (number.empty() || number.find('.') != std::string::npos)
        return std::nullopt;
    qint64 value = 0;
    // The '-' stays in the text because from_chars reads it for signed integers; a value outside
    // the qint64 range reports an error and gives nullopt.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return std::nullopt;
    return value;
}

std::optional<money::Cents> parseMoney(const QString& text)
{
    // Rounded on the decimal digits as typed ("10.005" is 10.01), not on the
    // nearest double (which lies below 10.005).
    std::string number = normalized(text);
    if (number.empty())
        return std::nullopt;
    const bool negative = number.front() == '-';
    if (negative)
        number.erase(number.begin());
    const auto point = number.find('.');
    std::string whole = number.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : number.substr(point + 1);
    // Leading zeros go before the length check, so "000123" counts as three digits; an all-zero
    // whole part becomes empty and adds nothing.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() > 15)
        return std::nullopt; // beyond any amount a shop types
    // Padding to three decimals means the third digit can always be read: "12.5" gives 1250 cents,
    // and "10.005" gives 1000 plus one for its third digit 5; digits past the third are ignored,
    // so "0.0049" gives 0.
    fraction.resize(std::max<size_t>(fraction.size(), 3), '0');
    money::Cents cents = 0;
    for (char c : whole + fraction.substr(0, 2))
        cents = cents * 10 + (c - '0');
    if (fraction[2] >= '5')
        ++cents;
    // Negating zero cents gives plain 0, so "-0.004" returns 0.
    return negative ? -cents : cents;
}

} // namespace numbers
