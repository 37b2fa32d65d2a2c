#pragma once
// Turns every remaining row of a statement into a record.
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
