#pragma once
// Open and save file dialogs opened with open() and awaited. An empty text
// means the user cancelled. Tests answer the next call through setNextAnswer
// without any window.
//
// The dialogs never open a file they list: a file dialog that reads the
// shop's database, its journal or its shared memory to guess their type
// drops SQLite's locks on them when it closes the file again (POSIX locks
// belong to the process, not to a descriptor). So Qt's own dialog is used,
// with icons and types decided by name (FileNameIconProvider), except on
// Windows, whose locks do not work that way and whose own dialog is kept.
// Native dialogs of other platforms may read files in the program's process.
// A file of the shop's database is never given back either: the dialog says
// so and stays open.
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace FileDialogs
{

// `filter` in Qt's form, e.g. "Files (*.db)"; several separated by ";;".
QCoro::Task<QString> openFile(QWidget* parent, QString title, QString filter);
QCoro::Task<QString> saveFile(QWidget* parent, QString title, QString suggestedName, QString filter);

// An existing folder; the dialog starts in `start` when it is one.
QCoro::Task<QString> chooseFolder(QWidget* parent, QString title, QString start);

// The shop's database file, asked for when a file is chosen: it, its side
// files and its lock are refused (databaseFiles::isOwnFile). The entry sets
// it once.
void protectDatabase(std::function<QString()> databasePath);

// Test seam: the next openFile/saveFile/chooseFolder completes with `path` ("" = cancel)
// without showing anything. Answers queue up in call order.
void setNextAnswer(const QString& path);
void resetTestHooks();

} // namespace FileDialogs
