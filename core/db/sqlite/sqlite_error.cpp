/*
 * Builds SqliteError from SQLite result codes. The primary code picks the engine-neutral
 * DbErrorKind. fromConnection joins the caller's context with SQLite's text and keeps the
 * connection's extended code only when it agrees with the caller's.
 */
#include "core/db/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace
{

DbErrorKind kindOf(int code)
{
    // Extended codes carry the primary code in the low byte, so SQLITE_BUSY_SNAPSHOT maps to Busy
    // just as SQLITE_BUSY does.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbErrorKind::Busy;
    case SQLITE_CONSTRAINT:
        return DbErrorKind::Constraint;
    case SQLITE_READONLY:
        return DbErrorKind::ReadOnly;
    case SQLITE_FULL:
        return DbErrorKind::Full;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbErrorKind::CantOpen;
    case SQLITE_NOTADB:
        return DbErrorKind::NotADatabase;
    case SQLITE_CORRUPT:
        return DbErrorKind::Corrupt;
    case SQLITE_INTERRUPT:
        return DbErrorKind::Cancelled;
    default:
        return DbErrorKind::Other;
    }
}

} // namespace

SqliteError::SqliteError(int code, const std::string& message)
    : DbError(kindOf(code), message)
    , m_code(code)
{ }

SqliteError SqliteError::fromConnection(sqlite3* db, int code, const std::string& context)
{
    std::string text = context;
    const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (detail && *detail) {
        // An empty context gives the detail alone, with no leading separator.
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
