/*
 * Builds file dialog requests from bare extensions, setting only the filter fields.
 */
#include "core/documents/file_dialog_provider.h"

FileDialogRequest fileDialogFor(const QStringList& extensions, const QString& kind)
{
    FileDialogRequest request;
    for (const QString& extension : extensions)
        request.patterns << QStringLiteral("*.") + extension;
    // The list {png} under Images gives Images (*.png).
    request.filterName = kind + QStringLiteral(" (") + request.patterns.join(QLatin1Char(',')) + QStringLiteral(")");
    return request;
}
