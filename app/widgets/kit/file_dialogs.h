#pragma once
// Open and save file dialogs opened with open() (native where the platform
// offers it) and awaited. An empty text means the user cancelled. Tests answer
// the next call through setNextAnswer without any window.
#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace FileDialogs
{

// `filter` in Qt's form, e.g. "Files (*.db)"; several separated by ";;".
QCoro::Task<QString> openFile(QWidget* parent, QString title, QString filter);
QCoro::Task<QString> saveFile(QWidget* parent, QString title, QString suggestedName, QString filter);

// An existing folder; the dialog starts in `start` when it is one.
QCoro::Task<QString> chooseFolder(QWidget* parent, QString title, QString start);

// Test seam: the next openFile/saveFile/chooseFolder completes with `path` ("" = cancel)
// without showing anything. Answers queue up in call order.
void setNextAnswer(const QString& path);
void resetTestHooks();

} // namespace FileDialogs
