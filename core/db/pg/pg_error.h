#pragma once
// An error reported by a shop's PostgreSQL server or by the client library
// on the way to it. The five-character SQLSTATE sorts it into a DbErrorKind;
// the message is the server's own (English) text with its detail, never the
// password.
#include "core/db/engine/db_error.h"

#include <string>

struct pg_conn;
struct pg_result;

class PgError : public DbError
{
public:
    PgError(DbErrorKind kind, const std::string& message, std::string sqlstate = {}, std::string constraint = {});

    // `context` names what was being done; the server's message follows it.
    // A broken connection reports Unreachable whatever the server said last.
    static PgError fromResult(const pg_result* result, const pg_conn* connection, const std::string& context);
    // A failure without a result: the connection could not be made or broke.
    static PgError fromConnection(const pg_conn* connection, const std::string& context);

    // "23505"; empty when the error did not come from the server.
    const std::string& sqlstate() const { return m_sqlstate; }

    // The kind of error a SQLSTATE stands for.
    static DbErrorKind kindOf(const std::string& sqlstate);

private:
    std::string m_sqlstate;
};
