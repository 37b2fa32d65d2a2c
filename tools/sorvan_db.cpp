// sorvan-db: the shop's database from the command line.
//
//   sorvan-db migrate --from sorvan.db --to postgresql://user@host/db
//   sorvan-db migrate --from postgresql://user@host/db --to sorvan.db
//
// Exit codes: 0 done, 1 refused or failed (nothing written to the target),
// 2 a wrong call.
#include "core/db/database_service.h"
#include "core/db/shop_copy.h"
#include "tools/tool_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <exception>

namespace
{

constexpr char kToolName[] = "sorvan-db";

void fail(const QString& message)
{
    tool::fail(kToolName, message);
}

void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

bool isServerUrl(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

// The address of the URL, its password from PGPASSWORD when the URL has none.
std::optional<PgAddress> serverAddress(const QString& url)
{
    std::optional<PgAddress> address = PgAddress::fromUrl(url);
    if (address && address->password.isEmpty())
        address->password = qEnvironmentVariable("PGPASSWORD");
    return address;
}

// A task's result, or its exception rethrown here.
template <typename T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    std::optional<T> result;
    auto guarded = [&](QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            result.emplace(co_await inner);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    QCoro::waitFor(guarded(std::move(task)));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

void report(const shopCopy::Outcome& outcome, qint64 totalMs)
{
    for (const shopCopy::TableCount& table : outcome.tables)
        say(QStringLiteral("  %1 %2").arg(table.table, -16).arg(table.rows));
    const double rate = outcome.seconds > 0 ? outcome.rows / outcome.seconds : 0;
    say(QStringLiteral("copied %1 rows in %2 s (%3 rows/s); %4 s in all")
            .arg(outcome.rows)
            .arg(outcome.seconds, 0, 'f', 1)
            .arg(qRound64(rate))
            .arg(totalMs / 1000.0, 0, 'f', 1));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tool::nameAsTheProgram();

    QCommandLineParser parser;
    tool::describe(
        parser,
        QStringLiteral(
            "Moves a shop between its file and a PostgreSQL server.\n\n"
            "  sorvan-db migrate --from sorvan.db --to postgresql://user@host:5432/shop\n"
            "  sorvan-db migrate --from postgresql://user@host/shop --to sorvan.db\n\n"
            "From a file: an online backup is written beside it first (<file>.before-migrate-<date-time>), "
            "and that copy is brought to the current schema, checked and copied; the file itself is only read. "
            "The target must be empty (a server database without tables, or no file). Everything is written "
            "in one transaction, money rounded to the cent, and counts, sums, customers' balances and the "
            "summaries are compared before it commits.\n\n"
            "A server is written postgresql://user[:password]@host[:port]/database, or with a socket folder "
            "as postgresql://user@/database?host=/run/postgresql. Without a password in the URL, the "
            "environment's PGPASSWORD is used. Passwords are never printed.\n\n"
            "Exit codes: 0 done, 1 refused or failed, 2 a wrong call."));
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("migrate"));
    const QCommandLineOption fromOpt(QStringLiteral("from"), QStringLiteral("The shop's file or server URL."),
                                     QStringLiteral("FILE|URL"));
    const QCommandLineOption toOpt(QStringLiteral("to"), QStringLiteral("The empty server URL or new file."),
                                   QStringLiteral("URL|FILE"));
    parser.addOptions({fromOpt, toOpt});
    if (!parser.parse(app.arguments())) {
        fail(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        say(parser.helpText());
        return 0;
    }
    const QString from = parser.value(fromOpt);
    const QString to = parser.value(toOpt);
    if (parser.positionalArguments() != QStringList{QStringLiteral("migrate")} || from.isEmpty() || to.isEmpty()
        || isServerUrl(from) == isServerUrl(to)) {
        fail(QStringLiteral("usage: migrate --from FILE --to URL, or migrate --from URL --to FILE; see --help"));
        return 2;
    }
    const std::optional<PgAddress> server = serverAddress(isServerUrl(from) ? from : to);
    if (!server) {
        fail(QStringLiteral("not a server address: postgresql://user@host:port/database expected"));
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    try {
        const shopCopy::Progress progress = [](const QString& line) { say(line); };
        if (isServerUrl(to)) {
            say(QStringLiteral("migrating %1 to %2").arg(from, server->describe()));
            const shopCopy::Outcome outcome =
                await(shopCopy::fileToServer(DatabaseService::instance(), from, *server, progress));
            report(outcome, clock.elapsed());
            say(QStringLiteral("the file was left as it was; its backup: %1").arg(outcome.backupPath));
        } else {
            say(QStringLiteral("migrating %1 to %2").arg(server->describe(), to));
            const shopCopy::Outcome outcome = shopCopy::serverToFile(*server, to, progress);
            report(outcome, clock.elapsed());
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("migration failed, nothing was written to the target: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    say(QStringLiteral("done"));
    return 0;
}
