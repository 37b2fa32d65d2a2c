#pragma once
// How a DatabaseService operation hands its work to the worker thread. Only
// the service's own files (and tests that submit a raw job) include this
// header; screens see the lean database_service.h.
//
// g++ 12 destroys a temporary lambda or brace-initialised record that is
// created inside a co_await expression twice. Every operation is therefore a
// plain function that returns the task:
//     QCoro::Task<X> DatabaseService::op(A a)
//     {
//         return run([a](DbConnection& db) { return area::op(db, a); });
//     }
// The lambda holds copies of the arguments (the caller may be gone by the time
// the worker runs it) and is never a coroutine parameter.
#include "core/db/database_service.h"
#include "core/db/engine/db_connection.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/sqlite/sqlite_connection.h"

#include <QFuture>
#include <QLockFile>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace dbdetail
{

// The value or the exception of one job, carried from the worker back to the
// awaiting thread.
template <typename R>
struct JobOutcome
{
    std::optional<R> value;
    std::exception_ptr error;

    R take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct JobOutcome<void>
{
    std::exception_ptr error;

    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// Waits for a job of the worker without blocking the calling thread and
// gives its value, or rethrows its exception, there.
template <typename R>
QCoro::Task<R> awaitJob(QFuture<JobOutcome<R>> future)
{
    JobOutcome<R> outcome = co_await future;
    if constexpr (std::is_void_v<R>)
        outcome.take();
    else
        co_return outcome.take();
}

} // namespace dbdetail

// The service's state behind its lean header.
struct DatabaseService::Worker
{
    QThreadPool pool; // one thread: jobs run in the order started
    mutable QMutex pathMutex;
    DatabaseTarget target; // guarded by pathMutex
    std::atomic<bool> online{true};
    std::atomic<qint64> clockOffsetMs{0};
    PgAddress connectedServer; // the server `connection` is open on; worker thread only
    std::unique_ptr<DbConnection> connection; // worker thread only
    QString connectionPath; // the file `connection` holds open; worker thread only
    // The lock beside the file this process uses; worker thread only. Held
    // from the first open until the connection is closed.
    std::unique_ptr<QLockFile> lock;
    QString lockedPath; // the database file `lock` guards; worker thread only
    std::atomic<int> openCount{0};
    std::atomic<bool> readOnly{false}; // the open file was opened read-only
    std::atomic<bool> forceReadOnly{false};
};

// run() and runOnWorker() are plain functions that hand the job to the worker
// and return the coroutine that awaits it, so the caller's lambda never
// becomes a coroutine parameter.
template <typename F>
auto DatabaseService::runOnWorker(F work) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    QFuture<dbdetail::JobOutcome<R>> future = QtConcurrent::run(&m_worker->pool, [work = std::move(work)]() mutable {
        dbdetail::JobOutcome<R> outcome;
        try {
            if constexpr (std::is_void_v<R>)
                work();
            else
                outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    return dbdetail::awaitJob<R>(std::move(future));
}

// On a server, an operation another till's collided with (a serialization
// failure, a deadlock, the same sale confirmed at once on two connections)
// was rolled back whole and runs again, up to three more times; a lost server
// marks the service offline.
template <typename F>
auto DatabaseService::run(F work) -> QCoro::Task<std::invoke_result_t<F, DbConnection&>>
{
    using R = std::invoke_result_t<F, DbConnection&>;
    return runOnWorker([this, work = std::move(work)]() mutable -> R {
        for (int attempt = 1;; ++attempt) {
            try {
                return work(connection());
            } catch (const DbError& e) {
                if (!mayRunAgain(e, attempt))
                    throw;
            }
        }
    });
}
