#include "core/db/engine/db_transaction.h"

#include "core/db/engine/db_connection.h"

DbTransaction::DbTransaction(DbConnection& connection, Mode mode)
    : m_connection(connection)
{
    if (!connection.isAutocommit()) {
        // Savepoints nest; ROLLBACK TO and RELEASE act on the innermost of a name.
        m_savepoint = QStringLiteral("nested");
        connection.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else if (connection.isPostgres()) {
        // Rows are locked where they are changed; every till waits at most
        // five seconds for a row another holds.
        connection.exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL lock_timeout = '5s'"));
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

DbTransaction::~DbTransaction()
{
    if (!m_active)
        return;
    try {
        rollback();
    } catch (...) {
        // Nothing can be reported from a destructor; the engine rolls back an
        // unfinished transaction on its own when the connection closes.
    }
}

void DbTransaction::commit()
{
    if (!m_active)
        return;
    if (m_savepoint.isEmpty())
        m_connection.exec(QStringLiteral("COMMIT"));
    else
        m_connection.exec(QStringLiteral("RELEASE ") + m_savepoint);
    m_active = false;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_savepoint.isEmpty()) {
        // Some errors (disk full, I/O, a broken connection) end the
        // transaction by themselves.
        if (!m_connection.isAutocommit())
            m_connection.exec(QStringLiteral("ROLLBACK"));
    } else if (!m_connection.isAutocommit()) {
        m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_connection.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}
