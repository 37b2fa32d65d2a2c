#pragma once
// Asking the user for a file: the request as the user will see it, and the
// provider that shows it. The user interface installs its provider at start-up
// and hands it to the screens through the context (`AppContext::dialogs`);
// tests answer the dialogs with one of their own.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

// One file dialog as the user will see it.
struct FileDialogRequest
{
    QString title; // empty: the dialog's default title
    QString filterName; // the filter as shown, e.g. "Files (*.db)"
    QStringList patterns; // the patterns it stands for, e.g. {"*.db"}
    QString suggestedName; // save dialogs only
};

class FileDialogProvider
{
public:
    virtual ~FileDialogProvider() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QCoro::Task<QString> openFile(FileDialogRequest request) = 0;
    virtual QCoro::Task<QString> saveFile(FileDialogRequest request) = 0;
};

// A request for files with one of `extensions` (given without a dot), shown
// under `kind`: "Files (*.a,*.b)" with the patterns *.a and *.b.
FileDialogRequest fileDialogFor(const QStringList& extensions, const QString& kind = QStringLiteral("Files"));
