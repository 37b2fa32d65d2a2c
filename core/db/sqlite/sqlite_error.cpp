#include "core/db/sqlite/sqlite_error.h"

#include <sqlite3.h>

SqliteError::SqliteError(int code, const std::string& message)
    : std::runtime_error(message)
    , m_code(code)
{ }

SqliteError SqliteError::fromConnection(sqlite3* db, int code, const std::string& context)
{
    std::string text = context;
    const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (detail && *detail) {
        if (!text.empty())
            text += ": ";
        text += detail;
    }
    if (db) {
        // sqlite3_errmsg may describe a later call; keep the code the caller saw.
        const int reported = sqlite3_extended_errcode(db);
        if ((reported & 0xff) == (code & 0xff))
            code = reported;
    }
    return SqliteError(code, text);
}
