/*
 * Copies one open SQLite database into another in one pass of SQLite's online backup, raising
 * SqliteError on failure.
 */
#include "core/db/sqlite/sqlite_backup.h"

#include "core/db/sqlite/sqlite_connection.h"

void copyDatabase(SqliteConnection& source, SqliteConnection& destination)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
    if (!backup)
        throw SqliteError::fromConnection(destination.handle(), sqlite3_errcode(destination.handle()), "backup");
    // Step -1 copies all pages at once; finish runs before any throw, so the backup handle is
    // always released.
    const int stepResult = sqlite3_backup_step(backup, -1);
    const int finishResult = sqlite3_backup_finish(backup);
    // A failed step leaves no message on either connection; the code says it.
    if (stepResult != SQLITE_DONE)
        throw SqliteError::fromConnection(nullptr, stepResult, "backup");
    if (finishResult != SQLITE_OK)
        throw SqliteError::fromConnection(nullptr, finishResult, "backup");
}
