#include "core/db/database_target.h"

namespace tills
{

namespace
{

constexpr int kMaxCodeLength = 3;
constexpr int kReceiptDigits = 6;

bool isCapitalLatin(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isLatinDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool isValidCode(const QString& code)
{
    if (code.isEmpty() || code.size() > kMaxCodeLength || !isCapitalLatin(code.front()))
        return false;
    for (const QChar c : code) {
        if (!isCapitalLatin(c) && !isLatinDigit(c))
            return false;
    }
    return true;
}

QString receiptLabel(const QString& tillCode, qint64 receiptNo)
{
    return tillCode + QLatin1Char('-') + QStringLiteral("%1").arg(receiptNo, kReceiptDigits, 10, QLatin1Char('0'));
}

} // namespace tills
