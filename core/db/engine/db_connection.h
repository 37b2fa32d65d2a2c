#pragma once
// One open database of either engine: the embedded SQLite file or a shop's
// PostgreSQL server. The data areas are written once against this; where
// the two engines need different SQL, the two texts sit side by side in
// sql_dialect.h. Compiled statements are kept per SQL text and reused. A
// connection is used by one thread at a time (cancel() excepted).
#include "core/db/engine/db_error.h"
#include "core/db/engine/db_statement.h"

#include <QString>

class DbConnection
{
public:
    enum class Engine
    {
        Sqlite,
        Postgres,
    };

    virtual ~DbConnection() = default;
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    virtual Engine engine() const = 0;
    bool isPostgres() const { return engine() == Engine::Postgres; }

    // Runs one or more statements without parameters (schema, settings).
    virtual void exec(const QString& sql) = 0;
    // A statement ready for binding; reuses a cached compile of the same text.
    // Parameters are written as SQLite writes them ("?", "?1", ":name") on
    // both engines.
    virtual DbStatement prepare(const QString& sql) = 0;

    // The id the last insert into a table with an id column was given on
    // this connection. Prefer INSERT ... RETURNING id on hot paths.
    virtual qint64 lastInsertRowId() = 0;
    // Rows changed by the last statement that changed rows.
    virtual int changes() const = 0;
    // False while a transaction is open.
    virtual bool isAutocommit() const = 0;
    // Asks the statement running on this connection to stop; it ends with a
    // DbError of kind Cancelled. The one call that may come from another
    // thread.
    virtual void cancel() = 0;

protected:
    DbConnection() = default;
};
