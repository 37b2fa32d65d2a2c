#pragma once
// The ways bytes reach the receipt printer: a network printer (raw TCP, port
// 9100), the system's print queue as a raw job, and a device file. Each
// send() blocks until the printer has taken every byte, so it runs on the
// printer service's worker thread, never on the window's thread. None waits
// longer than its timeout for the printer to make progress; every failure is
// a PrinterError whose what() is an Arabic sentence fit for the message bar.
//
// A transport that hears the printer (network, device file) asks for its
// real-time status before the job and after it: a printer out of paper, with
// its cover open, offline or in error gets no job and is reported by name,
// and a fault that appears while it prints is reported once the job is
// delivered. A printer that does not answer, or answers something that is
// not a status, is printed to as if it had not been asked, and is not asked
// again after the job.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <stdexcept>

// The receipt printer could not be reached or stopped taking data.
class PrinterError : public std::runtime_error
{
public:
    explicit PrinterError(const QString& message);
    using std::runtime_error::runtime_error;
};

// The printer reported a fault (no paper, cover open, an error, offline)
// when asked before the job: nothing of the job was sent.
class PrinterNotReadyError : public PrinterError
{
public:
    using PrinterError::PrinterError;
};

class PrinterTransport
{
public:
    virtual ~PrinterTransport();
    // Delivers all of `bytes` or throws PrinterError.
    virtual void send(const QByteArray& bytes) = 0;

    // Whether send() asks the printer for its status around the job (on by
    // default). The drawer's pulse is sent without asking: the drawer must
    // open even when the paper has run out.
    void setStatusChecks(bool on) { m_statusChecks = on; }
    bool statusChecks() const { return m_statusChecks; }

    // How long a printer may take to answer a status request; the printer
    // that takes longer is taken as one that does not answer.
    void setStatusTimeout(std::chrono::milliseconds timeout) { m_statusTimeout = timeout; }
    std::chrono::milliseconds statusTimeout() const { return m_statusTimeout; }

private:
    bool m_statusChecks = true;
    std::chrono::milliseconds m_statusTimeout = std::chrono::milliseconds(500);
};

// A printer on the network that prints whatever arrives on a TCP port.
//
// POSIX sockets in non-blocking mode, every wait a poll() bounded by the
// timeout: connecting, and each step of writing (a printer that stops reading
// fills the socket's buffers and the write times out instead of hanging).
// After the last byte the sender waits, within the same timeout, until the
// printer has acknowledged everything, so a printer that drops the connection
// before taking the tail of the job is reported rather than counted as
// printed. The host name is resolved with the system's resolver, which has
// its own limits; shop printers are addressed by IP.
class NetworkPrinter : public PrinterTransport
{
public:
    explicit NetworkPrinter(QString host, quint16 port = 9100,
                            std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The socket's send buffer in bytes (SO_SNDBUF) instead of the system's;
    // tests shrink it so that a printer that never reads blocks the write
    // early. 0 keeps the system's size.
    void setSendBufferSize(int bytes) { m_sendBufferSize = bytes; }

    void send(const QByteArray& bytes) override;

    // "host:port" as shown in messages ("[v6]:port" for an IPv6 address).
    QString displayAddress() const;

private:
    QString m_host;
    quint16 m_port;
    std::chrono::milliseconds m_timeout;
    int m_sendBufferSize = 0;
};

// A queue of the operating system's print spooler, fed as a raw job (the
// bytes go to the printer untouched): CUPS through libcups on Linux, the
// Windows spooler elsewhere.
class QueuePrinter : public PrinterTransport
{
public:
    explicit QueuePrinter(QString queueName, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    void send(const QByteArray& bytes) override;

    // The spooler's queues, for choosing one; empty when the spooler cannot be
    // reached.
    static QStringList queues();

private:
    QString m_queueName;
    std::chrono::milliseconds m_timeout;
};

// A printer seen as a device file (/dev/usb/lp0). Opened non-blocking and
// written with poll() so a printer that is off or out of paper times out.
// Only a character device is asked for its status (opened for reading too
// when the system allows it); a plain file or a pipe cannot answer.
class DevicePrinter : public PrinterTransport
{
public:
    explicit DevicePrinter(QString path, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    void send(const QByteArray& bytes) override;

private:
    QString m_path;
    std::chrono::milliseconds m_timeout;
};
