#pragma once
// The base of the errors a database engine reports. Each engine's own error
// (SqliteError, PgError) derives from it and sorts itself into a kind, so
// the rest of the program decides what to say and whether to retry without
// knowing which engine answered.
#include <stdexcept>
#include <string>

enum class DbErrorKind
{
    Other,
    Busy, // another connection holds what this one needs (SQLite's lock)
    Constraint, // a unique, foreign key, not-null or check rule refused a row
    ReadOnly, // the database can be read but not written
    Full, // no room left on the disk
    CantOpen, // the file or folder cannot be opened
    NotADatabase,
    Corrupt,
    Unreachable, // the server cannot be reached or the connection broke
    AuthFailed, // the server refused the user or password
    LockTimeout, // a row held by another till longer than the wait allows
    Conflict, // a serialization failure or deadlock: the whole operation may run again
    Cancelled, // stopped on request (a long report closed)
    NoSchema, // a server database without the shop's tables
    SchemaNewer, // a database made by a newer version of the program
};

class DbError : public std::runtime_error
{
public:
    DbError(DbErrorKind kind, const std::string& message, std::string constraint = {})
        : std::runtime_error(message)
        , m_kind(kind)
        , m_constraint(std::move(constraint))
    { }

    DbErrorKind kind() const { return m_kind; }
    // For a Constraint refusal, the rule's name where the engine gives it
    // ("sales_sale_uuid_key"); empty otherwise.
    const std::string& constraint() const { return m_constraint; }

protected:
    void setKind(DbErrorKind kind) { m_kind = kind; }

private:
    DbErrorKind m_kind;
    std::string m_constraint;
};
