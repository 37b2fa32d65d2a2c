#pragma once
// Importing a picture into the application's own images folder. The dialog
// comes from a provider that the user interface installs at start-up, so this
// service stays free of widgets and tests can answer the dialog.
#include "core/documents/file_dialog_provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ImageService
{
public:
    static ImageService& instance();

    // Installs the dialogs; without a provider every dialog call throws.
    void setDialogProvider(std::shared_ptr<FileDialogProvider> provider);

    // Lets the user pick a picture and copies it into the images folder.
    // Gives the copy's path, the picked file's own path when the copy cannot
    // be made, or nothing when the user cancelled.
    QCoro::Task<std::optional<QString>> pickAndCopyImage();

    // "sorvan_images" inside the documents folder.
    static QString imagesDir();
    // Copies `source` into the images folder as "product_<ms><ext>", where ms
    // starts at `msecsSinceEpoch` and moves on while the name is taken. Gives
    // the copy's path, or `source` itself when the copy fails. Blocking.
    static QString copyIntoImages(const QString& source, qint64 msecsSinceEpoch);

private:
    ImageService() = default;
    std::shared_ptr<FileDialogProvider> requireProvider() const;

    std::shared_ptr<FileDialogProvider> m_provider;
};
