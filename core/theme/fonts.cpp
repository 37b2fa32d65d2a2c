/*
 * Finds the fonts folder beside the program and registers fonts with Qt's application font
 * database in two ways. load() registers the interface fonts by file path and records each path's
 * id in a process-wide table, so a repeated call only registers what earlier calls did not.
 * documentFamily() reads the two document Cairo files itself and caches each file's family by a
 * hash of its bytes, under a mutex, so the same content is registered once whichever folder it
 * comes from. Both find the folder through the same ordered list of candidates.
 */
#include "core/theme/fonts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace Fonts
{

namespace
{

// Cairo in every weight the text styles use (400, 500, 600, 700, 900) and the
// three icon styles.
const QStringList& fontFiles()
{
    static const QStringList files = {
        QStringLiteral("Cairo-Regular.ttf"),
        QStringLiteral("Cairo-Medium.ttf"),
        QStringLiteral("Cairo-SemiBold.ttf"),
        QStringLiteral("Cairo-Bold.ttf"),
        QStringLiteral("Cairo-Black.ttf"),
        QStringLiteral("MaterialIcons-Regular.ttf"),
        QStringLiteral("MaterialIconsOutlined-Regular.ttf"),
        QStringLiteral("MaterialIconsRound-Regular.ttf"),
    };
    return files;
}

// Tried in this order, and the first folder that exists wins. All candidates hang off the
// executable's folder, so the current working directory plays no part.
QStringList candidateDirs()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    return {
        appDir + QStringLiteral("/../share/sorvan/fonts"),
        appDir + QStringLiteral("/assets/fonts"),
        appDir + QStringLiteral("/../assets/fonts"),
    };
}

// Files already registered, by absolute path, so a second load adds nothing.
QHash<QString, int>& registered()
{
    static QHash<QString, int> ids;
    return ids;
}

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

QString fontsDir()
{
    // The returned path is absolute and cleaned: "<appdir>/../share/sorvan/fonts" comes back
    // without the "..", as the share folder's own path.
    for (const QString& dir : candidateDirs()) {
        const QFileInfo info(dir);
        if (info.isDir())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return QString();
}

bool load(QString* error)
{
    const QString dir = fontsDir();
    if (dir.isEmpty()) {
        QStringList tried;
        for (const QString& candidate : candidateDirs())
            tried << QDir::cleanPath(candidate);
        setError(error,
                 QStringLiteral("The fonts folder was not found; looked in: %1").arg(tried.join(QStringLiteral(", "))));
        return false;
    }

    for (const QString& name : fontFiles()) {
        const QString path = dir + QLatin1Char('/') + name;
        // A path registered by an earlier call is skipped. Files registered before a failure stay
        // recorded, so a later call only works on what is still missing.
        if (registered().contains(path))
            continue;
        if (!QFileInfo(path).isFile()) {
            setError(error, QStringLiteral("The font file %1 is missing.").arg(path));
            return false;
        }
        // Qt returns a negative id when the file is not a usable font. The loop stops at the first
        // such file and does not register the files after it.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            setError(error, QStringLiteral("The font file %1 could not be loaded.").arg(path));
            return false;
        }
        registered().insert(path, id);
    }
    return true;
}

namespace
{

// Registers one font file and gives its family; empty with `error` set when
// it cannot be read or is not a font.
QString registerDocumentFont(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("Cannot read the font file %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return QString();
    }
    // The whole file is read on every call, and its SHA-1 is the cache key. Changed bytes at the
    // same path register anew, while identical bytes at another path reuse the cached family.
    const QByteArray data = file.readAll();
    const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha1);

    static QMutex mutex;
    static QHash<QByteArray, QString> families;
    // The lock covers both the cache lookup and the registration, so two threads handed the same
    // new file register it only once.
    QMutexLocker lock(&mutex);
    if (const auto it = families.constFind(key); it != families.cend())
        return *it;
    // Empty data never reaches Qt and is reported as not a usable font.
    const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
    const QStringList found = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (found.isEmpty()) {
        *error = QStringLiteral("The font file %1 is not a usable font").arg(QDir::toNativeSeparators(path));
        return QString();
    }
    // Only the first family the file declares is cached and returned.
    families.insert(key, found.first());
    return found.first();
}

} // namespace

QString documentFamily(const QString& dir, QString* error)
{
    QString ignored;
    // With no `error` given, messages go to a local string, so the helper can always write through
    // its pointer.
    QString& reason = error ? *error : ignored;
    const QString folder = dir.isEmpty() ? fontsDir() : dir;
    if (folder.isEmpty()) {
        reason = QStringLiteral("The fonts folder of the application was not found");
        return QString();
    }
    // The bold file must register too, but only the regular file's family is returned. The bold
    // file is tried only after the regular one succeeded.
    const QString family = registerDocumentFont(QDir(folder).filePath(QStringLiteral("Cairo-Regular.ttf")), &reason);
    if (family.isEmpty()
        || registerDocumentFont(QDir(folder).filePath(QStringLiteral("Cairo-Bold.ttf")), &reason).isEmpty())
        return QString();
    return family;
}

} // namespace Fonts
