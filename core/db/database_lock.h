#pragma once
// The lock beside a database file ("sorvan.db.lock") that lets one program at
// a time use the file: the shop, the demo generator and the benchmarks. It
// lies beside the file itself (links and ".." resolved), so every spelling of
// the path finds the same lock.
#include <QLockFile>
#include <QString>

#include <memory>

// Takes the lock beside `dbPath` (its folder is created). Throws
// DatabaseInUseError when another process holds it. A lock left by a process
// that is gone is taken over. Gives nullptr when no lock can be written
// there (a read-only medium), where no other copy can change the file either.
std::unique_ptr<QLockFile> lockDatabaseFile(const QString& dbPath);
