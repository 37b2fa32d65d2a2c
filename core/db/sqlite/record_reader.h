#pragma once
// A record's row map stored as a new row (records are read by position:
// services/data/*_rows.h).
#include "core/db/sqlite/sqlite_connection.h"
#include "core/db/sqlite/sqlite_statement.h"

#include <QVariantMap>

// Inserts `row` (a record's row map) with its "id" left to SQLite and gives
// the id SQLite assigned.
inline qint64 insertNewRow(SqliteConnection& db, const QString& sql, QVariantMap row)
{
    row.insert(QStringLiteral("id"), QVariant());
    SqliteStatement insert = db.prepare(sql);
    insert.bindNamed(row);
    insert.execute();
    return db.lastInsertRowId();
}
