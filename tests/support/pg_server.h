#pragma once
// A throwaway PostgreSQL server for the tests of the server engine.
//
//   PgTestServer& server = PgTestServer::shared();   // started on first use
//   PgConnection db(server.freshDatabase());         // a new empty database
//   server.makeTemplate("shop", [](DbConnection& db) { ... });
//   PgConnection db(server.freshDatabase("shop"));   // a clone of the template
//
// On first use in a test process it runs initdb into a new temporary folder
// (as the "postgres" user when the tests run as root) and starts the server
// on a Unix socket in that folder, with durability off (fsync,
// synchronous_commit, full_page_writes): a test's data need not survive a
// crash of the machine. The server is stopped and the folder removed when
// the process ends; folders a crashed run left behind are cleared at the
// next start. When SORVAN_TEST_PG_URL is set ("postgresql://user@host/db",
// a role allowed to create databases), that server is used instead and the
// databases made here are dropped at exit. SORVAN_PG_BIN names the folder
// of initdb and pg_ctl where they are neither in /usr/lib/postgresql/*/bin
// nor on PATH.
//
// A missing server program or a failed start throws: the suite fails, it
// never skips.
#include "core/db/engine/db_connection.h"
#include "core/db/pg/pg_address.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class PgTestServer
{
public:
    static PgTestServer& shared();

    // The server's address on one of its databases ("postgres" by default,
    // the maintenance database), as the superuser (or the URL's role).
    PgAddress address(const QString& database = QStringLiteral("postgres")) const;

    // A new database with a name of its own, cloned from `templateName`
    // ("template0": empty, UTF-8 with the C.UTF-8 locale, as the program
    // creates a shop's database; or a name given to makeTemplate).
    PgAddress freshDatabase(const QString& templateName = QStringLiteral("template0"));

    // Creates the database `name` (lower-case letters, digits, '_'), runs
    // `fill` on a connection to it, closes it and marks it a template for
    // freshDatabase. Once per name in a process: later calls do nothing.
    void makeTemplate(const QString& name, const std::function<void(DbConnection&)>& fill);

    // True for the server started here, false for SORVAN_TEST_PG_URL's.
    bool isOwn() const;

    // A role that logs in only with its password (scram-sha-256 over the
    // socket), for the tests of a refused login; its password is
    // kLoginPassword. Only on the server started here.
    static constexpr char kLoginRole[] = "sorvan_login";
    static constexpr char kLoginPassword[] = "right horse battery";
    PgAddress loginAddress(const QString& password) const;

    // How long initdb and the start took; zero for a server given by URL.
    std::chrono::milliseconds initTime() const;
    std::chrono::milliseconds startTime() const;

    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

private:
    PgTestServer();
    struct State;
    std::unique_ptr<State> m_state;
};
