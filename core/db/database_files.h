#pragma once
// The files that make up the shop's database on disk, and whether a path names
// one of them. Only SQLite's own connection may open these files: on POSIX
// systems closing any other descriptor of a file drops every lock the process
// holds on it, and another program would then fold and delete the journal the
// program is still writing into. The checks here only look at names and at
// the files' identities (device and inode); they never open anything.
#include <QString>
#include <QStringList>

namespace databaseFiles
{

// The path with links and "." / ".." resolved. A file that does not exist yet
// is named inside its folder's resolved path; a folder that does not exist
// either leaves the cleaned absolute path.
QString canonicalPath(const QString& path);

// The database file, the side files SQLite keeps beside it (-wal, -shm,
// -journal) and the program's lock beside the file itself.
QStringList ownFiles(const QString& dbPath);

// True when `candidate` is one of ownFiles(dbPath): the same file however it
// is spelled (a link, "..", a hard link), or, for a file not there yet, the
// same resolved name.
bool isOwnFile(const QString& candidate, const QString& dbPath);

} // namespace databaseFiles
