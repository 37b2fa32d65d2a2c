#include "core/db/database_lock.h"

#include "core/db/data_errors.h"
#include "core/db/database_files.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

std::unique_ptr<QLockFile> lockDatabaseFile(const QString& dbPath)
{
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    // Named after the file itself, not the spelling it was reached by: a copy
    // started through a link or ".." finds the same lock.
    auto lock = std::make_unique<QLockFile>(databaseFiles::canonicalPath(dbPath) + QStringLiteral(".lock"));
    // Never stale by age: the program keeps its file for hours. A lock whose
    // process is gone (killed, crashed) is recognised by its process id.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        lock->getLockInfo(&pid, &host, &app);
        throw DatabaseInUseError(dbPath.toStdString(), pid);
    }
    if (lock->error() == QLockFile::PermissionError && QFileInfo::exists(dbPath))
        return nullptr;
    throw std::runtime_error("cannot create the lock file " + lock->fileName().toStdString());
}
