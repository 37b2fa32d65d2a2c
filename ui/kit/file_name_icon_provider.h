#pragma once
// Icons and type names for the file dialogs decided by a file's name alone.
// Qt's own provider reads a file whose name does not tell its type (the shop's
// "sorvan.db", its "-wal" and "-shm") to guess it, and closing that read drops
// every lock the program holds on the file. This one never opens a file: a
// name without a known type is shown as a plain file.
#include <QFileIconProvider>

class FileNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
