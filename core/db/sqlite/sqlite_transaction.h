#pragma once
// A transaction that rolls back unless it was committed. Writes begin
// IMMEDIATE so the write lock is taken at the start, not half way through.
// Opened inside another transaction it becomes a savepoint of that one.
#include <QString>

class SqliteConnection;

class SqliteTransaction
{
public:
    enum class Mode
    {
        Deferred,
        Immediate,
        Exclusive
    };

    explicit SqliteTransaction(SqliteConnection& connection, Mode mode = Mode::Immediate);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    SqliteConnection& m_connection;
    QString m_savepoint;
    bool m_active = false;
};
