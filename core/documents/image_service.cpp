/*
 * Copies a picture the user picks into the images folder. pickAndCopyImage asks the installed
 * provider for a file, then runs copyIntoImages on a worker thread. The provider must be set
 * through setDialogProvider before any pick.
 */
#include "core/documents/image_service.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace
{

const QStringList kImageExtensions = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
                                      QStringLiteral("jpg"), QStringLiteral("png")};

} // namespace

ImageService& ImageService::instance()
{
    static ImageService service;
    return service;
}

void ImageService::setDialogProvider(std::shared_ptr<FileDialogProvider> provider)
{
    m_provider = std::move(provider);
}

std::shared_ptr<FileDialogProvider> ImageService::requireProvider() const
{
    // Returns a copy of the shared pointer, so the provider stays alive across the awaited dialog
    // even if another one is installed meanwhile.
    if (!m_provider)
        throw std::runtime_error("no file dialog is available");
    return m_provider;
}

QString ImageService::imagesDir()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(docs).filePath(QStringLiteral("sorvan_images"));
}

QString ImageService::copyIntoImages(const QString& source, qint64 msecsSinceEpoch)
{
    const QString dir = imagesDir();
    // When the folder cannot be made, or later when the copy fails, the caller gets the picked
    // file's own path instead of an error.
    if (!QDir().mkpath(dir))
        return source;
    const QString suffix = QFileInfo(source).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    qint64 stamp = msecsSinceEpoch;
    QString target;
    // If stamp is 1700 and product_1700.png is taken, the loop tries product_1701.png next. A
    // source without a suffix gives names without an extension.
    do {
        target = QDir(dir).filePath(QStringLiteral("product_%1%2").arg(stamp).arg(extension));
        ++stamp;
    } while (QFileInfo::exists(target));
    if (!QFile::copy(source, target))
        return source;
    return target;
}

QCoro::Task<std::optional<QString>> ImageService::pickAndCopyImage()
{
    auto provider = requireProvider();
    const FileDialogRequest request = fileDialogFor(kImageExtensions, QStringLiteral("Images"));
    // Tasks and futures are named before they are awaited: g++ 12 destroys
    // temporaries of a co_await expression twice.
    auto dialog = provider->openFile(request);
    const QString chosen = co_await dialog;
    if (chosen.isEmpty())
        co_return std::nullopt;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The path and the time are captured by value, so the blocking copy on the worker does not
    // read the coroutine's locals.
    QFuture<QString> copy = QtConcurrent::run([chosen, now] { return copyIntoImages(chosen, now); });
    const QString stored = co_await copy;
    co_return stored;
}
