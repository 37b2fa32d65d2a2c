/*
 * Counts the POSIX record locks a process holds on a file by reading the Linux /proc/locks table
 * and matching each entry's device and inode against stat() of the path.
 */
#include "proc_locks.h"

#include <QFile>
#include <QList>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace procLocks
{

bool available()
{
    return QFile::exists(QStringLiteral("/proc/locks"));
}

// Returns 0 when the path cannot be stat'ed or the table cannot be read. The table prints the
// device as hex major:minor and the inode in decimal.
int held(qint64 pid, const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    // "1: POSIX  ADVISORY  WRITE 4242 08:01:131074 128 128"; a waiter has
    // "->" after its number.
    for (const QByteArray& line : list.readAll().split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        // Removing the arrow lines a waiter's fields up with a holder's, so a lock still being
        // waited for is counted as well.
        if (fields.size() > 1 && fields[1] == "->")
            fields.removeAt(1);
        if (fields.size() < 6 || fields[1] != "POSIX" || fields[4].toLongLong() != pid)
            continue;
        const QList<QByteArray> id = fields[5].split(':');
        if (id.size() == 3 && id[0].toUInt(nullptr, 16) == major(info.st_dev)
            && id[1].toUInt(nullptr, 16) == minor(info.st_dev) && id[2].toULongLong() == info.st_ino) {
            ++count;
        }
    }
    return count;
}

} // namespace procLocks
