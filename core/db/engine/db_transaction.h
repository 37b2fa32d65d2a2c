#pragma once
// A transaction that rolls back unless it was committed. On SQLite writes
// begin IMMEDIATE so the write lock is taken at the start, not half way
// through; on a server they run at READ COMMITTED with a lock wait of at
// most five seconds (a row another till holds longer ends the operation
// with a LockTimeout error). Opened inside another transaction it becomes a
// savepoint of that one.
#include <QString>

class DbConnection;

class DbTransaction
{
public:
    enum class Mode
    {
        Deferred,
        Immediate,
        Exclusive
    };

    explicit DbTransaction(DbConnection& connection, Mode mode = Mode::Immediate);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    DbConnection& m_connection;
    QString m_savepoint;
    bool m_active = false;
};
