/*
 * Formats money, dates and colours for display and picks a category's icon. formatCurrency uses
 * the same rounding as money::centDigits, and formatDateTime builds on formatDate. The month names
 * and category keywords are static tables built once, on first use.
 */
#include "core/base/helpers.h"

#include "core/base/money.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace helpers
{

namespace
{

const std::array<QString, 12>& monthNames()
{
    // The table is indexed by month minus one, so month 1 maps to the first name.
    static const std::array<QString, 12> names = {
        QStringLiteral("يناير"),  QStringLiteral("فبراير"), QStringLiteral("مارس"),   QStringLiteral("أبريل"),
        QStringLiteral("مايو"),   QStringLiteral("يونيو"),  QStringLiteral("يوليو"),  QStringLiteral("أغسطس"),
        QStringLiteral("سبتمبر"), QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر"),
    };
    return names;
}

struct CategoryKeyword
{
    QString keyword;
    QString icon;
};

// Tested in this order; the first keyword contained in the category wins.
const std::array<CategoryKeyword, 22>& categoryKeywords()
{
    // When a category holds keywords from several groups, the earliest entry wins: a text with
    // both a men's keyword and a shirt keyword gives "boy".
    static const std::array<CategoryKeyword, 22> keywords = {{
        {QStringLiteral("رجال"), QStringLiteral("boy")},
        {QStringLiteral("رجالي"), QStringLiteral("boy")},
        {QStringLiteral("نساء"), QStringLiteral("girl")},
        {QStringLiteral("حريم"), QStringLiteral("girl")},
        {QStringLiteral("سيدات"), QStringLiteral("girl")},
        {QStringLiteral("طفل"), QStringLiteral("child_care")},
        {QStringLiteral("أطفال"), QStringLiteral("child_care")},
        {QStringLiteral("اطفال"), QStringLiteral("child_care")},
        {QStringLiteral("قميص"), QStringLiteral("checkroom")},
        {QStringLiteral("تيشيرت"), QStringLiteral("checkroom")},
        {QStringLiteral("تي شيرت"), QStringLiteral("checkroom")},
        {QStringLiteral("حذاء"), QStringLiteral("ice_skating")},
        {QStringLiteral("جزمة"), QStringLiteral("ice_skating")},
        {QStringLiteral("كوتشي"), QStringLiteral("ice_skating")},
        {QStringLiteral("بنطال"), QStringLiteral("wb_shade")},
        {QStringLiteral("جينز"), QStringLiteral("wb_shade")},
        {QStringLiteral("بنطلون"), QStringLiteral("wb_shade")},
        {QStringLiteral("عباية"), QStringLiteral("style")},
        {QStringLiteral("فستان"), QStringLiteral("style")},
        {QStringLiteral("جاكيت"), QStringLiteral("dry_cleaning")},
        {QStringLiteral("بليزر"), QStringLiteral("dry_cleaning")},
        {QStringLiteral("بلوفر"), QStringLiteral("dry_cleaning")},
    }};
    return keywords;
}

} // namespace

QString formatCurrency(double amount, const QString& currency)
{
    // NaN and infinities skip the cent rounding, which handles finite values only, and are written
    // by QString::number.
    if (!std::isfinite(amount))
        return QString::number(amount) + QLatin1Char(' ') + currency;

    // centDigits works on the magnitude and always gives the whole digits plus two decimals, at
    // least three characters, so the point goes before the last two: 1234.5 gives "123450", then
    // "1234.50", and 0.05 gives "005", then "0.05".
    std::string kept = money::centDigits(amount);
    kept.insert(kept.size() - 2, 1, '.');

    // Something that rounds to zero is shown without a sign (also -0.0).
    const bool isZero = kept.find_first_not_of("0.") == std::string::npos;
    QString text;
    if (amount < 0 && !isZero)
        text += QLatin1Char('-');
    text += QString::fromLatin1(kept.data(), static_cast<qsizetype>(kept.size()));
    text += QLatin1Char(' ');
    text += currency;
    return text;
}

QString formatDate(const QDateTime& time)
{
    const QDate date = time.date();
    if (!date.isValid())
        return QString();
    // arg with width 4 and a '0' fill pads the year, so 987 shows as "0987".
    return QString::number(date.day()) + QLatin1Char(' ') + monthNames()[date.month() - 1] + QLatin1Char(' ')
        + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime& time)
{
    // The whole date-time is checked here, so an invalid one gives an empty text rather than a
    // bare time.
    if (!time.isValid())
        return QString();
    const QTime clock = time.time();
    return formatDate(time) + QStringLiteral(" - ")
        + QStringLiteral("%1:%2")
              .arg(clock.hour(), 2, 10, QLatin1Char('0'))
              .arg(clock.minute(), 2, 10, QLatin1Char('0'));
}

QString categoryIcon(const QString& category)
{
    const QString trimmed = category.trimmed();
    for (const CategoryKeyword& entry : categoryKeywords()) {
        if (trimmed.contains(entry.keyword))
            return entry.icon;
    }
    return QStringLiteral("style");
}

std::optional<QString> productImageFile(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    // QFileInfo::isFile is false for a directory as well as for a missing path, and it reads the
    // disk on every call.
    if (!QFileInfo(*path).isFile())
        return std::nullopt;
    return *path;
}

std::optional<QColor> hexToColor(const QString& text)
{
    QString digits = text;
    // Only the first "#" is removed; any second "#" is not a hex digit and makes the result
    // nullopt.
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    // The prefix gives six-digit input full opacity: "#1A2B3C" reads as FF1A2B3C. With eight
    // digits the FF is shifted out of the 32 bits, so the text's own alpha stays: "80112233" gives
    // 0x80112233.
    digits.prepend(QStringLiteral("FF"));

    // Only the low 32 bits of the number matter, so longer texts wrap.
    std::uint32_t value = 0;
    for (const QChar c : std::as_const(digits)) {
        const char16_t u = c.unicode();
        std::uint32_t nibble = 0;
        if (u >= u'0' && u <= u'9')
            nibble = u - u'0';
        else if (u >= u'a' && u <= u'f')
            nibble = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            nibble = u - u'A' + 10;
        else
            return std::nullopt;
        value = (value << 4) | nibble;
    }
    return QColor::fromRgba(static_cast<QRgb>(value));
}

QString colorToHex(const QColor& color)
{
    const auto channel = [](float value) {
        // Channels are rounded from the floating values and clamped to 0..255: a channel of 0.5
        // gives 127.5, which lround takes away from zero to 128.
        const long scaled = std::lround(static_cast<double>(value) * 255.0);
        return static_cast<int>(std::clamp(scaled, 0L, 255L));
    };
    // Width 2 with a '0' fill keeps each channel at two lowercase digits: a red of 10 is written
    // "0a".
    return QStringLiteral("#%1%2%3")
        .arg(channel(color.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(color.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(color.blueF()), 2, 16, QLatin1Char('0'));
}

} // namespace helpers
