#pragma once
// Asking the user for files: importing a picture into the application's own
// images folder, choosing a backup to restore and choosing where to save one.
// The dialogs themselves come from a provider that the user interface installs
// at start-up, so this service stays free of widgets and tests can answer the
// dialogs.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

class ImageService
{
public:
    static ImageService& instance();

    // Installs the dialogs; without a provider every dialog call throws.
    void setDialogProvider(std::shared_ptr<FileDialogProvider> provider);
    std::shared_ptr<FileDialogProvider> dialogProvider() const;

    // Lets the user pick a picture and copies it into the images folder.
    // Gives the copy's path, the picked file's own path when the copy cannot
    // be made, or nothing when the user cancelled.
    QCoro::Task<std::optional<QString>> pickAndCopyImage();
    // One existing file with one of `extensions` (given without a dot), or
    // nothing when the user cancelled.
    QCoro::Task<std::optional<QString>> openFileDialog(QStringList extensions);
    // Where to save, starting from `suggestedName`; empty when cancelled.
    QCoro::Task<QString> saveFileDialog(QString suggestedName, QStringList extensions);

    // "sorvan_images" inside the documents folder.
    static QString imagesDir();
    // Copies `source` into the images folder as "product_<ms><ext>", where ms
    // starts at `msecsSinceEpoch` and moves on while the name is taken. Gives
    // the copy's path, or `source` itself when the copy fails. Blocking.
    static QString copyIntoImages(const QString& source, qint64 msecsSinceEpoch);
    // The filter shown for `extensions`: "Files (*.a,*.b)" with patterns *.a and *.b.
    static FileDialogRequest filterFor(const QStringList& extensions);

private:
    ImageService() = default;
    std::shared_ptr<FileDialogProvider> requireProvider() const;

    std::shared_ptr<FileDialogProvider> m_provider;
};
