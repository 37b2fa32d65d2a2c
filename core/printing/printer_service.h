#pragma once
// Sends receipts and drawer pulses to the receipt printer. One worker thread
// of its own (never the database's) runs every job in the order started: the
// job's bytes are built there (a receipt is rendered as an image, too slow
// for the window's thread), then written through the configured transport.
// The awaiting coroutine resumes on its own thread; a failure arrives there
// as a PrinterError.
//
// g++ 12: name the task before awaiting it when the job is a lambda
//     auto printing = printer.print(config, [sale] { return receiptBytes(sale); });
//     co_await printing;
#include "core/printing/printer_config.h"
#include "core/printing/printer_transport.h"

#include <QByteArray>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class PrinterService : public QObject
{
    Q_OBJECT

public:
    using TransportFactory = std::function<std::unique_ptr<PrinterTransport>(const PrinterConfig&)>;

    static PrinterService& instance();

    // `transports` makes the transport of a job from its configuration
    // (makeTransport unless a test gives its own). It is called on the worker.
    explicit PrinterService(QObject* parent = nullptr, TransportFactory transports = makeTransport);
    // Waits for the job that is running (at most its transport's timeout);
    // jobs not started yet fail with PrinterError and are never run.
    ~PrinterService() override;

    // Builds the job's bytes with `buildJob` on the worker, then sends them
    // to the printer of `config`. An exception of buildJob that is not a
    // PrinterError arrives as a PrinterError with its message.
    QCoro::Task<void> print(PrinterConfig config, std::function<QByteArray()> buildJob);
    // Pulses the cash drawer connected to the printer of `config`, without
    // asking the printer's status first.
    QCoro::Task<void> openDrawer(PrinterConfig config);

private:
    QCoro::Task<void> submit(std::function<void()> job);

    struct Worker;
    std::unique_ptr<Worker> m_worker;
    TransportFactory m_transports;
};
