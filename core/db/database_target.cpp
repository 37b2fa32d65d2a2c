/*
 * Accepts till codes of one to three characters from A-Z and 0-9.
 */
#include "core/db/database_target.h"

namespace tills
{

bool isValidCode(const QString& code)
{
    if (code.isEmpty() || code.size() > 3)
        return false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        const bool letter = c >= u'A' && c <= u'Z';
        const bool digit = c >= u'0' && c <= u'9';
        // Digits are accepted only after position 0: "A1" passes, "1A" fails.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace tills
