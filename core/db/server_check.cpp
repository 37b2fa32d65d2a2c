/*
 * Opens one server connection and reads its version and the shop's schema version. From these it
 * sorts the database into one of four states. Without a schema version, any table in the current
 * schema makes it Foreign.
 */
#include "core/db/server_check.h"

#include "core/db/database_schema.h"
#include "core/db/pg/pg_connection.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>
#include <optional>

ServerCheck checkServer(const PgAddress& address)
{
    PgConnection connection(address);
    ServerCheck check;
    check.serverVersion = connection.serverVersion();
    if (const std::optional<int> version = serverSchemaVersion(connection)) {
        check.schemaVersion = *version;
        check.state = *version > kSchemaVersion ? ServerCheck::State::Newer : ServerCheck::State::Ready;
        return check;
    }
    DbStatement tables = connection.prepare(
        QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"));
    tables.step();
    check.state = tables.columnInt64(0) == 0 ? ServerCheck::State::Empty : ServerCheck::State::Foreign;
    return check;
}

QCoro::Task<ServerCheck> checkServerAsync(PgAddress address)
{
    // The answer or the failure crosses back to the awaiting thread.
    struct Outcome
    {
        std::optional<ServerCheck> check;
        std::exception_ptr error;
    };
    // The blocking check runs on a pool thread. Its exception is caught there and rethrown after
    // the await, so the awaiting caller gets the same PgError.
    QFuture<Outcome> future = QtConcurrent::run([address] {
        Outcome outcome;
        try {
            outcome.check = checkServer(address);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return *outcome.check;
}
