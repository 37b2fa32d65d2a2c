#pragma once
// Records in and out of statements: every remaining row of a statement turned
// into a record, and a record's row map stored as a new row.
#include "services/sqlite/sqlite_connection.h"
#include "services/sqlite/sqlite_statement.h"

#include <QList>
#include <QVariantMap>

template <typename Record>
QList<Record> readAll(SqliteStatement& statement)
{
    QList<Record> records;
    // One row map serves every row: its keys are made once and only the
    // values change, which keeps long lists cheap to read.
    QVariantMap row;
    while (statement.step()) {
        statement.fillRowMap(row);
        records.append(Record::fromMap(row));
    }
    return records;
}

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
