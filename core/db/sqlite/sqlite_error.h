#pragma once
// The one error type of the database layer: the SQLite result code and a
// UTF-8 message that carries SQLite's own explanation.
#include <stdexcept>
#include <string>

struct sqlite3;

class SqliteError : public std::runtime_error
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
