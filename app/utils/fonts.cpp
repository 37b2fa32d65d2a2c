/*
 * Finds the fonts folder as the first existing directory among three paths relative to the
 * program's folder and registers each listed file with QFontDatabase. A process-wide table of
 * paths already registered makes later load calls skip those files, so a repeated call only tries
 * files that were missing or failed before. load stops at the first missing or unreadable file and
 * reports it through the optional error text; files registered before it stay registered.
 */
#include "fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace Fonts
{

namespace
{

// Cairo in every weight the text styles use (400, 500, 600, 700, 900) and the
// three icon styles.
const QStringList& fontFiles()
{
    // Built once on first use; the order here is the order files are registered and checked.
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
    // Never cleared, so a path stays skipped for the rest of the run.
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
    for (const QString& dir : candidateDirs()) {
        const QFileInfo info(dir);
        // The candidate order decides which folder wins when several exist.
        if (info.isDir())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return QString();
}

bool load(QString* error)
{
    const QString dir = fontsDir();
    if (dir.isEmpty()) {
        // The message lists every cleaned candidate so the user sees where the folder was
        // expected.
        QStringList tried;
        for (const QString& candidate : candidateDirs())
            tried << QDir::cleanPath(candidate);
        setError(error,
                 QStringLiteral("The fonts folder was not found; looked in: %1").arg(tried.join(QStringLiteral(", "))));
        return false;
    }

    for (const QString& name : fontFiles()) {
        const QString path = dir + QLatin1Char('/') + name;
        // The skip comes before the existence check, so a registered file that is later deleted is
        // not reported.
        if (registered().contains(path))
            continue;
        if (!QFileInfo(path).isFile()) {
            setError(error, QStringLiteral("The font file %1 is missing.").arg(path));
            return false;
        }
        // A negative id means Qt could not read the file as a font.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            setError(error, QStringLiteral("The font file %1 could not be loaded.").arg(path));
            return false;
        }
        registered().insert(path, id);
    }
    return true;
}

} // namespace Fonts
