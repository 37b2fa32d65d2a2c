#include "ui/kit/file_name_icon_provider.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace
{

// The type the name's pattern gives ("*.pdf"); invalid when no pattern fits.
// Matching by pattern reads nothing from the disk.
QMimeType typeByName(const QFileInfo& info)
{
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(info.fileName());
    return types.isEmpty() ? QMimeType() : types.first();
}

} // namespace

QIcon FileNameIconProvider::icon(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    const QMimeType type = typeByName(info);
    if (type.isValid()) {
        QIcon themed = QIcon::fromTheme(type.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(type.genericIconName());
        if (!themed.isNull())
            return themed;
    }
    return QFileIconProvider::icon(File);
}

QString FileNameIconProvider::type(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType type = typeByName(info);
    if (type.isValid())
        return type.comment().isEmpty() ? type.name() : type.comment();
    // Qt's own words, so its translation names them.
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return QCoreApplication::translate("QAbstractFileIconProvider", "File");
    return QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(suffix);
}
