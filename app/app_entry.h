#pragma once
// The application module's entry, called by the host once the Qt application
// object exists.
#include "app_context.h"

#include <QStringList>

class QWidget;

// The context of the one shared instance of each service.
AppContext sharedAppContext();

// Prepares fonts, the SQLite library and the settings store, then builds the
// root view (splash, then the shell) inside `window`. `arguments` are the
// command-line arguments without the program name. Returns false, after
// printing the reason on standard error, when the user interface cannot start.
bool sorvanMain(QWidget* window, const QStringList& arguments);
