#pragma once
// The line under a list of search matches cut at its first `shown` rows:
// typing more of the name finds the others.
#include <QString>

namespace selling
{

QString foundMoreNote(int shown);

} // namespace selling
