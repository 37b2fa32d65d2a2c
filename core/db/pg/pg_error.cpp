#include "core/db/pg/pg_error.h"

#include <libpq-fe.h>

#include <cctype>
#include <utility>

namespace
{

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// libpq's message of a failed connection, trimmed: the connection's messages
// run over several lines ending in a newline, the location lines (asked for
// so the SQLSTATE shows) are of no use to a reader.
std::string tidyConnectionMessage(const char* raw, std::string* sqlstate)
{
    std::string text = raw ? raw : "";
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || startsWith(line.substr(first), "LOCATION:"))
            continue;
        if (!kept.empty())
            kept += "; ";
        kept += line.substr(first);
    }
    // The server's part reads "FATAL:  28P01: password authentication ...":
    // the code is taken out of the text and kept apart.
    for (const char* severity : {"FATAL:  ", "ERROR:  ", "PANIC:  "}) {
        const std::size_t at = kept.find(severity);
        if (at == std::string::npos)
            continue;
        const std::size_t code = at + std::char_traits<char>::length(severity);
        if (code + 6 <= kept.size() && kept[code + 5] == ':') {
            bool valid = true;
            for (std::size_t i = code; i < code + 5; ++i)
                valid = valid
                    && (std::isdigit(static_cast<unsigned char>(kept[i]))
                        || std::isupper(static_cast<unsigned char>(kept[i])));
            if (valid) {
                *sqlstate = kept.substr(code, 5);
                kept.erase(code, 6);
                if (code < kept.size() && kept[code] == ' ')
                    kept.erase(code, 1);
            }
        }
        break;
    }
    return kept;
}

} // namespace

PgError::PgError(DbErrorKind kind, const std::string& message, std::string sqlstate, std::string constraint)
    : DbError(kind, message, std::move(constraint))
    , m_sqlstate(std::move(sqlstate))
{ }

DbErrorKind PgError::kindOf(const std::string& sqlstate)
{
    if (sqlstate.size() != 5)
        return DbErrorKind::Other;
    if (startsWith(sqlstate, "08"))
        return DbErrorKind::Unreachable;
    // The server going down (an administrator's command, a crash of another
    // backend, a shutdown) ends this connection too.
    if (sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03")
        return DbErrorKind::Unreachable;
    if (sqlstate == "28000" || sqlstate == "28P01")
        return DbErrorKind::AuthFailed;
    if (startsWith(sqlstate, "23"))
        return DbErrorKind::Constraint;
    if (sqlstate == "40001" || sqlstate == "40P01")
        return DbErrorKind::Conflict;
    if (sqlstate == "55P03")
        return DbErrorKind::LockTimeout;
    if (sqlstate == "57014")
        return DbErrorKind::Cancelled;
    if (sqlstate == "3D000")
        return DbErrorKind::CantOpen;
    if (sqlstate == "25006")
        return DbErrorKind::ReadOnly;
    if (sqlstate == "53100")
        return DbErrorKind::Full;
    // 42P01 (no such table) stays Other: whether a missing table means a
    // database without the shop's schema is the caller's decision.
    return DbErrorKind::Other;
}

PgError PgError::fromResult(const pg_result* result, const pg_conn* connection, const std::string& context)
{
    if (!result)
        return fromConnection(connection, context);
    const auto field = [result](int code) {
        const char* value = PQresultErrorField(result, code);
        return std::string(value ? value : "");
    };
    std::string sqlstate = field(PG_DIAG_SQLSTATE);
    std::string message = field(PG_DIAG_MESSAGE_PRIMARY);
    if (message.empty()) {
        // An error made by the client library itself (the connection lost
        // while the statement ran) has only the whole message.
        message = PQresultErrorMessage(result);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
    }
    const std::string detail = field(PG_DIAG_MESSAGE_DETAIL);
    if (!detail.empty())
        message += " (" + detail + ")";
    const std::string where = field(PG_DIAG_CONTEXT);
    if (!where.empty())
        message += " [" + where + "]";

    DbErrorKind kind = kindOf(sqlstate);
    if (connection && PQstatus(connection) == CONNECTION_BAD)
        kind = DbErrorKind::Unreachable;
    std::string constraint = kind == DbErrorKind::Constraint ? field(PG_DIAG_CONSTRAINT_NAME) : std::string();
    return PgError(kind, context + ": " + message, std::move(sqlstate), std::move(constraint));
}

PgError PgError::fromConnection(const pg_conn* connection, const std::string& context)
{
    if (!connection)
        return PgError(DbErrorKind::Unreachable, context + ": out of memory for the connection");
    std::string sqlstate;
    std::string message = tidyConnectionMessage(PQerrorMessage(connection), &sqlstate);
    if (message.empty())
        message = "the connection to the server was lost";
    DbErrorKind kind = sqlstate.empty() ? DbErrorKind::Unreachable : kindOf(sqlstate);
    // The server asked for a password and none was given.
    if (PQconnectionNeedsPassword(connection))
        kind = DbErrorKind::AuthFailed;
    // A server that answers but refuses for another reason (too many
    // connections, starting up) is still one the program cannot work on.
    if (kind == DbErrorKind::Other)
        kind = DbErrorKind::Unreachable;
    return PgError(kind, context + ": " + message, std::move(sqlstate));
}
