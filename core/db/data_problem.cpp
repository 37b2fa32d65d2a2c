/*
 * Sorts the exception a data operation ended with into a DataProblem kind. classifyDataProblem
 * tries the concrete exception types in a fixed order. An SqliteError goes by its SQLite result
 * code. The lock and foreign-file refusals map straight to a kind. A RestoreError counts only when
 * it says the file is in use elsewhere. Any other DbError goes by its engine-neutral kind, and
 * anything else is Other.
 */
#include "core/db/data_problem.h"

#include "core/db/data_errors.h"
#include "core/db/engine/db_error.h"
#include "core/db/restore_error.h"
#include "core/db/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace
{

// The code is matched as given. CANTOPEN reads here as a permission problem, while fromKind reads
// DbErrorKind::CantOpen as NoSuchDatabase.
DataProblem fromSqliteCode(int code)
{
    switch (code) {
    case SQLITE_NOTADB:
        return DataProblem::NotADatabase;
    case SQLITE_CORRUPT:
        return DataProblem::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DataProblem::NoPermission;
    case SQLITE_FULL:
        return DataProblem::DiskFull;
    case SQLITE_READONLY:
        return DataProblem::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DataProblem::InUse;
    default:
        return DataProblem::Other;
    }
}

// A failure of either engine by its kind; SQLite's keep their codes above.
DataProblem fromKind(DbErrorKind kind)
{
    switch (kind) {
    case DbErrorKind::Busy:
        return DataProblem::InUse;
    case DbErrorKind::ReadOnly:
        return DataProblem::ReadOnly;
    case DbErrorKind::Full:
        return DataProblem::DiskFull;
    case DbErrorKind::CantOpen:
        return DataProblem::NoSuchDatabase;
    case DbErrorKind::NotADatabase:
        return DataProblem::NotADatabase;
    case DbErrorKind::Corrupt:
        return DataProblem::Damaged;
    case DbErrorKind::Unreachable:
        return DataProblem::ServerUnreachable;
    case DbErrorKind::AuthFailed:
        return DataProblem::LoginRefused;
    case DbErrorKind::LockTimeout:
        return DataProblem::StoreBusy;
    case DbErrorKind::Conflict:
        return DataProblem::Conflict;
    case DbErrorKind::Cancelled:
        return DataProblem::Cancelled;
    case DbErrorKind::NoSchema:
        return DataProblem::NoSchema;
    case DbErrorKind::SchemaNewer:
        return DataProblem::SchemaNewer;
    // Constraint and Other fall through to the return below the switch.
    case DbErrorKind::Constraint:
    case DbErrorKind::Other:
        break;
    }
    // This return is also reached by a kind value the switch does not list.
    return DataProblem::Other;
}

} // namespace

DataProblem classifyDataProblem(const std::exception& error)
{
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error))
        return fromSqliteCode(sqlite->code());
    if (dynamic_cast<const DatabaseInUseError*>(&error))
        return DataProblem::InUse;
    if (dynamic_cast<const ForeignDatabaseError*>(&error))
        return DataProblem::ForeignFile;
    // A RestoreError of any other reason goes on to the checks below, ending as Other unless it is
    // also a DbError.
    if (const auto* restore = dynamic_cast<const RestoreError*>(&error)) {
        if (restore->reason() == RestoreError::Reason::InUseElsewhere)
            return DataProblem::InUse;
    }
    if (const auto* engine = dynamic_cast<const DbError*>(&error))
        return fromKind(engine->kind());
    return DataProblem::Other;
}
