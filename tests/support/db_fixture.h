#pragma once
// Helpers for tests that use the real database service on a temporary file.
//
//   TempDatabase db;                       // fresh folder, service pointed at db.path()
//   QCoro::waitFor(DataAreas::shared().catalogue.insertCustomer(...));
//   db.scalar("SELECT COUNT(*) FROM customers")      -> QVariant (storage class kept)
//   db.rows("SELECT * FROM sales ORDER BY id")        -> QList<QVariantMap>
//   db.exec("UPDATE ...")                             -> runs on the service's own connection
//   db.failOnInsert("sale_items", 3)                  -> the 3rd insert into sale_items from now on
//                                                        fails with "injected failure"
//   db.clearInjectedFailures()
//
//   awaitResult(task)   -> like QCoro::waitFor, but an exception of the task is
//                          rethrown here. (QCoro 0.8's waitFor loses the
//                          exception and never returns: use this for any task
//                          that may fail, e.g. inside EXPECT_THROW.)
//
// Everything runs through DatabaseService::run, i.e. on the service's
// connection and worker, so the checks see exactly what the program sees.
// The destructor closes the service's connection so the next test starts
// clean.
#include "core/db/areas/data_areas.h"
#include "test_env.h"

#include "core/db/database_service.h"
#include "core/db/database_worker.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Lets the program finish what it has set going: the events already posted
// on this thread, every job already given to the database worker, the
// answers' continuations and what those set going in turn (three rounds). A
// check that something did not happen is then exact, not a guess of how
// long it takes.
void settle();

template <typename T>
T awaitResult(QCoro::Task<T> task)
{
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<dbdetail::JobOutcome<T>> {
        dbdetail::JobOutcome<T> outcome;
        try {
            if constexpr (std::is_void_v<T>)
                co_await inner;
            else
                outcome.value.emplace(co_await inner);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    return QCoro::waitFor(guarded(std::move(task))).take();
}

// The engine the database tests run on: the file (SQLite), or, when the
// environment says SORVAN_TEST_ENGINE=server, a fresh database on the
// throwaway PostgreSQL server of tests/support/pg_server.h. ctest runs the
// suites of the data areas once on each.
bool testsRunOnServer();

class TempDatabase
{
public:
    // A new database: the file `fileName` in a fresh documents folder, or a
    // fresh clone of the shop's schema on the test server (testsRunOnServer),
    // with the service pointed at it.
    explicit TempDatabase(const QString& fileName = QStringLiteral("sorvan.db"));
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // The file's path; on the server the path a file would have had (tests
    // of the file itself do not run there).
    QString path() const { return m_path; }
    bool onServer() const { return m_onServer; }
    const TestEnv& env() const { return m_env; }

    void exec(const QString& sql);
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    QList<QVariantMap> rows(const QString& sql, const QVariantList& values = {});
    // From now on, the n-th insert into `table` (counting from 1) aborts its
    // statement with the error "injected failure".
    void failOnInsert(const QString& table, int n);
    void clearInjectedFailures();

private:
    TestEnv m_env;
    QString m_path;
    bool m_onServer = false;
    QStringList m_triggers;
};
