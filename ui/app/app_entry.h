#pragma once
// The application module's entry, called by the host once the Qt application
// object exists.
#include "ui/app/app_context.h"
#include "ui/app/sorvan_app.h"

#include <QStringList>

class QWidget;

// The context of the one shared instance of each service.
AppContext sharedAppContext();

// Installs Qt's own Arabic texts (standard buttons, file, print and colour
// dialogs) from Qt's translations folder and keeps the layout left to right,
// which installing an Arabic translator would otherwise turn. Returns false
// when the translation file is missing; the toolkit's texts then stay English.
bool installQtArabic();

// Prepares fonts, the SQLite library and the settings store, then builds the
// root view (splash, then the shell) inside `window`. `arguments` are the
// command-line arguments without the program name. The program starts as its
// first start decides (set-up, demo or the shop); a tool that names its file
// starts over that file (SorvanApp::Start::Shop). Returns false, after
// printing the reason on standard error, when the user interface cannot start.
bool sorvanMain(QWidget* window, const QStringList& arguments, SorvanApp::Start start = SorvanApp::Start::Guided);
