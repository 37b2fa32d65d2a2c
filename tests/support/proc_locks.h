#pragma once
// The POSIX advisory locks a process holds on a file, as Linux lists them in
// /proc/locks (by device and inode, so any spelling of the path works).
#include <QString>

namespace procLocks
{

// False where there is no /proc/locks to read.
bool available();
// How many lock ranges process `pid` holds on the file at `path`; 0 when the
// file does not exist.
int held(qint64 pid, const QString& path);

} // namespace procLocks
