#pragma once
// A window to drive one screen in a widget test: the application's fonts and
// light look, a temporary database and preferences, and helpers to read the
// message bar and to find widgets by object name.
#include "support/db_fixture.h"
#include "ui/app/app_context.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class FileDialogProvider;
class PrinterService;
class SettingsService;

class ScreenHarness
{
public:
    // Points the documents folder (HOME) and the preferences at a temporary
    // folder and the database service at a fresh file in it.
    ScreenHarness();
    ~ScreenHarness();

    TempDatabase& db() { return *m_db; }
    QWidget* window() { return m_window.get(); }
    // Puts `screen` into the window (which owns it) and shows the window.
    void show(QWidget* screen);
    // The text of the message bar on show, or an empty text.
    QString message() const;

    // The application's shared services, with `settings` in place of the
    // shared store, `printer` in place of the tests' printer service and
    // `dialogs` in place of the kit's file dialogs when given. The tests'
    // service reaches no printer: every job fails.
    static AppContext context(SettingsService* settings = nullptr, PrinterService* printer = nullptr,
                              FileDialogProvider* dialogs = nullptr);
    // Applies the light or dark look with the default accent, as the root does.
    static void applyLook(bool dark);
    // Saves a picture of the window when SORVAN_SCREENSHOTS names a folder.
    void screenshot(const QString& name) const;

private:
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<QWidget> m_window;
};

// True when `widget` is drawn whole: shown, and inside `window` and every
// widget between them (a scrolled area clips what is scrolled away). `why`
// says what cuts it otherwise.
bool wholeInSight(QWidget* widget, QWidget* window, QString* why = nullptr);

// Widgets under `root` of type T with the given object name, in creation order.
template <typename T>
QList<T*> findAll(QWidget* root, const QString& objectName)
{
    return root->findChildren<T*>(objectName);
}
