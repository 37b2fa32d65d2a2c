#pragma once
// SQLite's error: its result code and a UTF-8 message that carries SQLite's
// own explanation, sorted into the engine-neutral kinds of DbError.
#include "core/db/engine/db_error.h"

#include <string>

struct sqlite3;

class SqliteError : public DbError
{
public:
    SqliteError(int code, const std::string& message);
    // `context` names what was being done; SQLite's error text of `db` follows it.
    static SqliteError fromConnection(sqlite3* db, int code, const std::string& context);

    // Primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...).
    int code() const { return m_code & 0xff; }
    // Extended result code as SQLite reported it.
    int extendedCode() const { return m_code; }

private:
    int m_code;
};
