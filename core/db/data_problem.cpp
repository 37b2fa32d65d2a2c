#include "core/db/data_problem.h"

#include "core/db/data_errors.h"
#include "core/db/restore_error.h"
#include "core/db/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace
{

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

} // namespace

DataProblem classifyDataProblem(const std::exception& error)
{
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error))
        return fromSqliteCode(sqlite->code());
    if (dynamic_cast<const DatabaseInUseError*>(&error))
        return DataProblem::InUse;
    if (dynamic_cast<const ForeignDatabaseError*>(&error))
        return DataProblem::ForeignFile;
    if (const auto* restore = dynamic_cast<const RestoreError*>(&error)) {
        if (restore->reason() == RestoreError::Reason::InUseElsewhere)
            return DataProblem::InUse;
    }
    return DataProblem::Other;
}
