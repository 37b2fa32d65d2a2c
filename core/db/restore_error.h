#pragma once
// Why a restore was refused. The core says what happened (a reason and an
// English technical detail); the screen that shows it chooses the words.
#include <stdexcept>
#include <string>

class RestoreError : public std::runtime_error
{
public:
    enum class Reason
    {
        SourceMissing, // the chosen path is not a file
        SameAsCurrent, // the chosen file is the shop's file itself
        NotADatabase, // SQLite cannot read the chosen file
        Damaged, // the integrity check found problems
        NotThisProgram, // a database, but not one of this program (tables, columns, kinds)
        InUseElsewhere, // another process holds the shop's file
        CopyFailed, // the local copy into the documents folder failed (disk full, no permission)
    };

    RestoreError(Reason reason, const std::string& detail)
        : std::runtime_error(detail)
        , m_reason(reason)
    { }

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};
