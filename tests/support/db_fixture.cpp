/*
 * Gives each test its own database behind the shared DatabaseService: a file in the test's
 * documents folder, or a fresh clone of a template database on a shared server when
 * SORVAN_TEST_ENGINE is "server". The query helpers run SQL on the service's connection and block
 * until the result is back. failOnInsert installs a trigger that fails inserts into a table from
 * the nth one onward, and the destructor drops these triggers before closing. settle lets queued
 * events and database work drain.
 */
#include "db_fixture.h"

#include "core/db/database_schema.h"
#include "core/db/database_target.h"
#include "pg_server.h"

#include <QCoreApplication>

bool testsRunOnServer()
{
    return qEnvironmentVariable("SORVAN_TEST_ENGINE") == QLatin1String("server");
}

TempDatabase::TempDatabase(const QString& fileName)
    : m_path(m_env.documentsDir() + QLatin1Char('/') + fileName)
    , m_onServer(testsRunOnServer())
{
    // Closes whatever database the service had open before pointing it at this test's database.
    awaitResult(DatabaseService::instance().closeDb());
    if (!m_onServer) {
        DatabaseService::instance().setDatabasePath(m_path);
        return;
    }
    // The schema is made once per test process, as the program makes it on
    // a shop's empty database, and cloned for every test.
    PgTestServer& server = PgTestServer::shared();
    server.makeTemplate(QStringLiteral("sorvan_shop"), [](DbConnection& db) { prepareServerDatabase(db); });
    DatabaseTarget target;
    target.kind = DatabaseTarget::Kind::Server;
    target.server = server.freshDatabase(QStringLiteral("sorvan_shop"));
    DatabaseService::instance().setTarget(target);
}

TempDatabase::~TempDatabase()
{
    // A destructor must not throw, so any failure while dropping triggers or closing is swallowed.
    try {
        // Triggers are dropped before the close, while the connection that holds them is still
        // open.
        clearInjectedFailures();
        awaitResult(DatabaseService::instance().closeDb());
    } catch (...) { }
}

void TempDatabase::exec(const QString& sql)
{
    awaitResult(DatabaseService::instance().run([sql](DbConnection& db) { db.exec(sql); }));
}

QVariant TempDatabase::scalar(const QString& sql, const QVariantList& values)
{
    return awaitResult(DatabaseService::instance().run([sql, values](DbConnection& db) {
        DbStatement statement = db.prepare(sql);
        // Placeholders are numbered from 1, so values[0] fills the first one.
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        // Returns only the first column of the first row, or an invalid QVariant when there is no
        // row.
        return statement.step() ? statement.columnValue(0) : QVariant();
    }));
}

QList<QVariantMap> TempDatabase::rows(const QString& sql, const QVariantList& values)
{
    return awaitResult(DatabaseService::instance().run([sql, values](DbConnection& db) {
        DbStatement statement = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        QList<QVariantMap> result;
        // Collects every row as a column-name map, in the order the statement returns them.
        while (statement.step())
            result.append(statement.rowMap());
        return result;
    }));
}

void TempDatabase::failOnInsert(const QString& table, int n)
{
    if (m_onServer) {
        // A test's database is its own: the trigger may be a real one.
        const QString name = QStringLiteral("injected_failure_") + table;
        // %1 names the function, trigger and counter table, %2 the table and %3 the count. Each
        // insert raises the counter, and the insert that brings it to n fails. For example, with n
        // = 3 two inserts pass and the third fails, as does each later one.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1_count (n BIGINT);"
                            "DELETE FROM %1_count; INSERT INTO %1_count VALUES (0);"
                            "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "  UPDATE %1_count SET n = n + 1;"
                            "  IF (SELECT n FROM %1_count) >= %3 THEN RAISE EXCEPTION 'injected failure'; END IF;"
                            "  RETURN NEW; END $$;"
                            "DROP TRIGGER IF EXISTS %1 ON %2;"
                            "CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1();")
                 .arg(name, table)
                 .arg(n));
        // Kept as name/table because dropping a server trigger needs the table it is on.
        m_triggers << name + QLatin1Char('/') + table;
        return;
    }
    // Temporary objects live on the service's connection only and never reach the file.
    const QString counter = QStringLiteral("injected_count_") + table;
    const QString trigger = QStringLiteral("injected_failure_") + table;
    // Each call resets the counter to zero, so calling again for the same table restarts the
    // count.
    exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (n INTEGER);"
                        "DELETE FROM %1; INSERT INTO %1 VALUES (0);"
                        "DROP TRIGGER IF EXISTS temp.%2;"
                        "CREATE TEMP TRIGGER %2 BEFORE INSERT ON main.%3 BEGIN "
                        "  UPDATE %1 SET n = n + 1;"
                        "  SELECT RAISE(ABORT, 'injected failure') WHERE (SELECT n FROM %1) >= %4;"
                        "END;")
             .arg(counter, trigger, table)
             .arg(n));
    m_triggers << trigger;
}

void TempDatabase::clearInjectedFailures()
{
    // std::as_const keeps the range loop from detaching the list.
    for (const QString& trigger : std::as_const(m_triggers)) {
        if (m_onServer) {
            exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2")
                     .arg(trigger.section(QLatin1Char('/'), 0, 0), trigger.section(QLatin1Char('/'), 1, 1)));
        } else {
            exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(trigger));
        }
    }
    // Emptied so a second call, such as the one in the destructor, drops nothing twice.
    m_triggers.clear();
}

void settle()
{
    // Three rounds of processing events and then waiting on an empty job, so work queued by either
    // side gets to run. A final processEvents handles what the last job queued.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        awaitResult(DatabaseService::instance().run([](DbConnection&) {}));
    }
    QCoreApplication::processEvents();
}
