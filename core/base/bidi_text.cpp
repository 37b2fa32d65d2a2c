/*
 * Wraps text in Unicode directional isolates. isolate and isolateRtl bracket a whole piece, while
 * isolateLtrRuns scans once from left to right, copying non-number characters unchanged and
 * wrapping each number it finds, so "12:30" becomes LRI 12:30 PDI.
 */
#include "core/base/bidi_text.h"

#include <algorithm>

namespace bidi
{

namespace
{

// A separator only counts between two digits, because the scan looks at the next character before
// taking one; a trailing "." or "1, " stays outside the number.
bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u':':
    case u'/':
    case u'-':
    case u' ':
    case 0x00A0: // no-break space
    case 0x066B: // Arabic decimal separator
    case 0x066C: // Arabic thousands separator
        return true;
    default:
        return false;
    }
}

bool isSign(QChar c)
{
    return c == u'-' || c == u'+' || c == u'#' || c.unicode() == 0x2212;
}

} // namespace

QString isolate(const QString& piece)
{
    return QChar(kFirstStrongIsolate) + piece + QChar(kPopDirectionalIsolate);
}

QString isolateRtl(const QString& text)
{
    return QChar(kRightToLeftIsolate) + text + QChar(kPopDirectionalIsolate);
}

QString isolateLtrRuns(const QString& text)
{
    const qsizetype n = text.size();
    QString out;
    out.reserve(n + 8);
    qsizetype i = 0;
    while (i < n) {
        // A sign starts a number only when a digit follows at once: "-5" is one run that begins at
        // the minus, while in "- 5" the minus is copied as plain text.
        const bool signed_ = isSign(text.at(i)) && i + 1 < n && text.at(i + 1).isDigit();
        if (!signed_ && !text.at(i).isDigit()) {
            out.append(text.at(i));
            ++i;
            continue;
        }
        qsizetype end = signed_ ? i + 1 : i;
        while (end < n) {
            if (text.at(end).isDigit()) {
                ++end;
            } else if (isSeparator(text.at(end)) && end + 1 < n && text.at(end + 1).isDigit()) {
                end += 2;
            } else {
                break;
            }
        }
        const QStringView run = QStringView(text).mid(i, end - i);
        // Arabic-Indic digits stay Arabic numbers inside the isolate, and
        // their groups would still turn round: an override makes them read
        // left to right as well.
        const bool arabicDigits =
            std::any_of(run.begin(), run.end(), [](QChar c) { return c.isDigit() && c.unicode() > 0x7F; });
        out.append(QChar(kLeftToRightIsolate));
        if (arabicDigits) {
            out.append(QChar(kLeftToRightOverride));
        }
        out.append(run);
        if (arabicDigits) {
            out.append(QChar(kPopDirectionalFormatting));
        }
        out.append(QChar(kPopDirectionalIsolate));
        i = end;
    }
    return out;
}

} // namespace bidi
