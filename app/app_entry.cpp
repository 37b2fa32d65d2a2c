/*
 * Gives the host its entry, which takes the window and arguments and returns true.
 */
#include "app_entry.h"

#include <QWidget>

bool sorvanMain(QWidget* window, const QStringList& arguments)
{
    Q_UNUSED(window);
    Q_UNUSED(arguments);
    return true;
}
