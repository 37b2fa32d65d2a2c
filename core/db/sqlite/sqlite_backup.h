#pragma once
// SQLite's online backup between two open connections.
class SqliteConnection;

// Copies every page of `source` into `destination` with SQLite's online
// backup: the copy is one consistent state even while the source is in use.
// Throws SqliteError.
void copyDatabase(SqliteConnection& source, SqliteConnection& destination);
