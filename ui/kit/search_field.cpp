/*
 * A TextField preset with the search icon, a hint and a clear button.
 */
#include "ui/kit/search_field.h"

SearchField::SearchField(const QString& hint, QWidget* parent)
    : TextField(QString(), QStringLiteral("search"), parent)
{
    setHint(hint);
    setClearButtonEnabled(true);
}
