/*
 * Serves the provider's open and save requests through the kit's file dialogs, opened over
 * whichever window is active at the time of the request, with each request's filter rewritten by
 * qtFilter; the chosen path is awaited and passed back unchanged.
 */
#include "ui/app/kit_dialog_provider.h"

#include "ui/kit/file_dialogs.h"

#include <QApplication>
#include <QWidget>

QString KitDialogProvider::qtFilter(const FileDialogRequest& request)
{
    QString name = request.filterName;
    // A name that already carries its patterns is cut at " (": "Excel (*.xlsx)" with patterns
    // {"*.xlsx"} gives "Excel (*.xlsx)" again, not the patterns twice.
    const int paren = name.indexOf(QLatin1String(" ("));
    if (paren >= 0)
        name.truncate(paren);
    if (name.isEmpty())
        name = QStringLiteral("Files");
    return name + QStringLiteral(" (") + request.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<QString> KitDialogProvider::openFile(FileDialogRequest request)
{
    auto dialog = FileDialogs::openFile(QApplication::activeWindow(), request.title, qtFilter(request));
    const QString chosen = co_await dialog;
    co_return chosen;
}

QCoro::Task<QString> KitDialogProvider::saveFile(FileDialogRequest request)
{
    auto dialog =
        FileDialogs::saveFile(QApplication::activeWindow(), request.title, request.suggestedName, qtFilter(request));
    const QString chosen = co_await dialog;
    co_return chosen;
}

std::shared_ptr<FileDialogProvider> kitDialogProvider()
{
    static const std::shared_ptr<FileDialogProvider> provider = std::make_shared<KitDialogProvider>();
    return provider;
}
