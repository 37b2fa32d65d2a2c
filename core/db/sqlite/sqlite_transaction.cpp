#include "core/db/sqlite/sqlite_transaction.h"

#include "core/db/sqlite/sqlite_connection.h"

SqliteTransaction::SqliteTransaction(SqliteConnection& connection, Mode mode)
    : m_connection(connection)
{
    if (!connection.isAutocommit()) {
        // Savepoints nest; ROLLBACK TO and RELEASE act on the innermost of a name.
        m_savepoint = QStringLiteral("nested");
        connection.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        switch (mode) {
        case Mode::Deferred:
            connection.exec(QStringLiteral("BEGIN DEFERRED"));
            break;
        case Mode::Immediate:
            connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
            break;
        case Mode::Exclusive:
            connection.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            break;
        }
    }
    m_active = true;
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_active)
        return;
    try {
        rollback();
    } catch (...) {
        // Nothing can be reported from a destructor; SQLite rolls back an
        // unfinished transaction on its own when the connection closes.
    }
}

void SqliteTransaction::commit()
{
    if (!m_active)
        return;
    if (m_savepoint.isEmpty())
        m_connection.exec(QStringLiteral("COMMIT"));
    else
        m_connection.exec(QStringLiteral("RELEASE ") + m_savepoint);
    m_active = false;
}

void SqliteTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_savepoint.isEmpty()) {
        // Some errors (disk full, I/O) make SQLite roll back by itself.
        if (!m_connection.isAutocommit())
            m_connection.exec(QStringLiteral("ROLLBACK"));
    } else if (!m_connection.isAutocommit()) {
        m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_connection.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}
