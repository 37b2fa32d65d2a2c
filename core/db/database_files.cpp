/*
 * Resolves the paths of the shop's database and decides whether a path names one of its files.
 * canonicalPath resolves as much of a path as exists. ownFiles builds the side-file names from
 * that resolved path. isOwnFile compares a candidate to each of them, first by resolved name and
 * then by file identity.
 */
#include "core/db/database_files.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace databaseFiles
{

namespace
{

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Both paths name one existing file: compared by identity, never opened on
// POSIX systems (stat only).
bool sameExistingFile(const QString& a, const QString& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(fsPath(a), fsPath(b), error);
    // std::filesystem::equivalent reports an error when a path does not exist, so a missing file
    // reads as not the same file and nothing throws.
    return !error && same;
}

} // namespace

QString canonicalPath(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    // If "/data/new.db" does not exist but "/data" is a link, the result is the link's resolved
    // target followed by "/new.db".
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

QStringList ownFiles(const QString& dbPath)
{
    const QString file = canonicalPath(dbPath);
    return {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), file + QStringLiteral("-journal"),
            file + QStringLiteral(".lock")};
}

bool isOwnFile(const QString& candidate, const QString& dbPath)
{
    if (candidate.isEmpty())
        return false;
    const QString resolved = canonicalPath(candidate);
    for (const QString& own : ownFiles(dbPath)) {
        // Comparing names catches a file not created yet, and comparing identities catches a hard
        // link spelled differently.
        if (resolved == own || sameExistingFile(candidate, own))
            return true;
    }
    return false;
}

} // namespace databaseFiles
