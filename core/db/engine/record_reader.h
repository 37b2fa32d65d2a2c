#pragma once
// A record's row map stored as a new row (records are read by position:
// core/db/areas/*_rows.h).
#include "core/db/engine/db_connection.h"

#include <QVariantMap>

// Inserts `row` (a record's row map) by `sql`, an INSERT that names every
// column but the id, with "RETURNING id", and gives the id the database
// assigned. The row's own "id" is not bound.
inline qint64 insertNewRow(DbConnection& db, const QString& sql, QVariantMap row)
{
    row.remove(QStringLiteral("id"));
    DbStatement insert = db.prepare(sql);
    insert.bindNamed(row);
    if (!insert.step())
        throw DbError(DbErrorKind::Other, "insert gave back no id");
    return insert.columnInt64(0);
}
