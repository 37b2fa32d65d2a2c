/*
 * Builds the note shown under a search list cut at its first `shown` matches.
 */
#include "ui/screens/selling/found_more_note.h"

namespace selling
{

QString foundMoreNote(int shown)
{
    return QStringLiteral("تظهر أول %1 نتيجة فقط، اكتب في البحث لتجد الباقي").arg(shown);
}

} // namespace selling
