#include "core/printing/printer_service.h"

#include "core/printing/escpos.h"

#include <QFuture>
#include <QPromise>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace
{

struct Job
{
    std::function<void()> work;
    QPromise<void> promise;
};

// Runs one job and settles its promise; every failure becomes a PrinterError.
void runJob(Job& job)
{
    job.promise.start();
    try {
        job.work();
    } catch (const PrinterError&) {
        job.promise.setException(std::current_exception());
    } catch (const std::exception& e) {
        job.promise.setException(std::make_exception_ptr(PrinterError(e.what())));
    } catch (...) {
        job.promise.setException(std::make_exception_ptr(PrinterError("unknown failure while printing")));
    }
    job.promise.finish();
}

// The coroutine that waits for a job's future; it touches nothing but the
// future, so it may resume after the service is gone.
QCoro::Task<void> awaitJob(QFuture<void> done)
{
    // A QFuture<void> rethrows the job's exception when awaited.
    co_await done;
}

} // namespace

struct PrinterService::Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs; // guarded by mutex
    bool stopping = false; // guarded by mutex
    std::unique_ptr<QThread> thread;

    void loop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            runJob(job);
        }
    }
};

PrinterService& PrinterService::instance()
{
    // Never destroyed, like the other services: jobs may still be queued at exit.
    static PrinterService* service = new PrinterService();
    return *service;
}

PrinterService::PrinterService(QObject* parent, TransportFactory transports)
    : QObject(parent)
    , m_worker(std::make_unique<Worker>())
    , m_transports(std::move(transports))
{
    Worker* worker = m_worker.get();
    m_worker->thread.reset(QThread::create([worker] { worker->loop(); }));
    m_worker->thread->setObjectName(QStringLiteral("printer"));
    m_worker->thread->start();
}

PrinterService::~PrinterService()
{
    std::deque<Job> abandoned;
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
        abandoned.swap(m_worker->jobs);
    }
    m_worker->wake.notify_all();
    m_worker->thread->wait();
    // Their awaiters hear of it through the future; nothing here is touched
    // when they resume.
    for (Job& job : abandoned) {
        job.promise.start();
        job.promise.setException(std::make_exception_ptr(PrinterError("the printer service was stopped")));
        job.promise.finish();
    }
}

QCoro::Task<void> PrinterService::submit(std::function<void()> work)
{
    Job job{std::move(work), QPromise<void>()};
    QFuture<void> done = job.promise.future();
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->jobs.push_back(std::move(job));
    }
    m_worker->wake.notify_one();
    return awaitJob(std::move(done));
}

QCoro::Task<void> PrinterService::print(PrinterConfig config, std::function<QByteArray()> buildJob)
{
    return submit([config, buildJob = std::move(buildJob), transports = m_transports] {
        // The printer is checked before the (slow) job is built.
        const std::unique_ptr<PrinterTransport> transport = transports(config);
        const QByteArray bytes = buildJob ? buildJob() : QByteArray();
        transport->send(bytes);
    });
}

QCoro::Task<void> PrinterService::openDrawer(PrinterConfig config)
{
    return submit([config, transports = m_transports] {
        const std::unique_ptr<PrinterTransport> transport = transports(config);
        // The drawer opens whatever the paper or the cover: the cash must come out.
        transport->setStatusChecks(false);
        transport->send(escpos::openDrawer(config.drawerPin));
    });
}
