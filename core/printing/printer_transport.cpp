/*
 * Delivers raw printer bytes by one of three routes: a TCP socket to a network printer, a device
 * file, or the system print queue (the Windows spooler or CUPS). Socket and device sends share the
 * non-blocking helpers at the top. When the transport asks for status checks, they wrap the write
 * in sendBetweenStatusChecks, which asks the printer for its real-time status before and after the
 * job. A failure leaves send as a PrinterError, or as a PrinterNotReadyError when the printer
 * refuses before any byte is written, with a message for the cashier. Each send opens and closes
 * its own connection.
 */
#include "core/printing/printer_transport.h"

#include "core/printing/escpos.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
// winsock2.h first: windows.h would otherwise bring the old winsock.h.
#include <windows.h>
#include <winspool.h>
#else
#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#endif

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the cashier reads.
PrinterError noAnswer(const QString& address)
{
    // The address is whatever the caller names the printer by: the display address of a network
    // printer, or a device path.
    return PrinterError(QStringLiteral("لا تستجيب الطابعة %1").arg(address));
}

PrinterError cannotConnect(const QString& address)
{
    return PrinterError(QStringLiteral("تعذر الاتصال بالطابعة %1").arg(address));
}

PrinterError dropped(const QString& reason = QString())
{
    const QString message = QStringLiteral("انقطع الاتصال بالطابعة أثناء الطباعة");
    // A non-empty reason is appended after a colon; an empty one leaves the base message alone.
    return PrinterError(reason.isEmpty() ? message : message + QStringLiteral(": ") + reason);
}

PrinterError cannotOpen(const QString& printer, const QString& reason)
{
    return PrinterError(QStringLiteral("تعذر فتح الطابعة %1: %2").arg(printer, reason));
}

// What the printer's status says is wrong, naming the printer.
QString faultText(escpos::PrinterFault fault, const QString& printer)
{
    // Offline and None fall through to the general stopped message below, which also serves any
    // value not listed.
    switch (fault) {
    case escpos::PrinterFault::PaperOut:
        return QStringLiteral("نفد الورق في الطابعة %1").arg(printer);
    case escpos::PrinterFault::CoverOpen:
        return QStringLiteral("الغطاء مفتوح في الطابعة %1").arg(printer);
    case escpos::PrinterFault::Error:
        return QStringLiteral("حدث عطل في الطابعة %1").arg(printer);
    case escpos::PrinterFault::Offline:
    case escpos::PrinterFault::None:
        break;
    }
    return QStringLiteral("الطابعة %1 متوقفة عن العمل").arg(printer);
}

// The printer refused the job before a byte of it was sent.
PrinterNotReadyError faultBeforeJob(escpos::PrinterFault fault, const QString& printer)
{
    return PrinterNotReadyError(faultText(fault, printer));
}

// The job was delivered, but the printer reported a fault afterwards: the
// paper may hold part of it, or nothing.
PrinterError faultAfterJob(escpos::PrinterFault fault, const QString& printer)
{
    // This is a plain PrinterError, not a PrinterNotReadyError, because bytes have already gone
    // out.
    return PrinterError(faultText(fault, printer) + QStringLiteral(" أثناء الطباعة، وقد لا تكون الطباعة قد اكتملت"));
}

QString systemReason(int code)
{
    // strerror text is in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(code));
}

// Milliseconds left until `deadline`, at least 0, as poll() takes them.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    // The result is clamped to one hour so it fits the int that poll takes. A deadline already
    // passed gives 0, which makes poll return at once.
    return static_cast<int>(std::clamp<long long>(left, 0, 1000 * 60 * 60));
}

// The socket calls that differ between POSIX and Windows.
#ifdef Q_OS_WIN
using SocketHandle = SOCKET;
const SocketHandle kNoSocket = INVALID_SOCKET;
constexpr int kSendFlags = 0;
int lastSocketError()
{
    return WSAGetLastError();
}
bool isPending(int code)
{
    // These codes mean the operation has not finished, not that it failed; callers poll and try
    // again.
    return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS || code == WSAEINTR;
}
// Shuts down the sending side first, so the printer sees the end of the data, then releases the
// handle.
void closeSocket(SocketHandle s)
{
    ::shutdown(s, SD_SEND);
    ::closesocket(s);
}
bool makeNonBlocking(SocketHandle s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
// Returns the number of ready sockets, 0 on timeout or a negative value on error. revents is
// copied out in every case.
int pollOne(SocketHandle s, short events, int ms, short& revents)
{
    WSAPOLLFD entry{s, events, 0};
    const int ready = ::WSAPoll(&entry, 1, ms);
    revents = entry.revents;
    return ready;
}
QString socketReason(int code)
{
    return QStringLiteral("error %1").arg(code);
}
// Winsock is started once for the process.
void startSockets()
{
    // A function-local static runs WSAStartup at most once, however many sends call this.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    Q_UNUSED(started);
}
#else
using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;
// A peer that has gone must give an error, not SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
int lastSocketError()
{
    return errno;
}
bool isPending(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS || code == EINTR;
}
void closeSocket(SocketHandle s)
{
    ::shutdown(s, SHUT_WR);
    ::close(s);
}
bool makeNonBlocking(SocketHandle s)
{
    const int flags = ::fcntl(s, F_GETFL, 0);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
// poll is retried when a signal interrupts it, each time with the full ms again.
int pollOne(int fd, short events, int ms, short& revents)
{
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, ms);
    } while (ready < 0 && errno == EINTR);
    revents = entry.revents;
    return ready;
}
QString socketReason(int code)
{
    return systemReason(code);
}
void startSockets()
{ }
#endif

// Owns one socket handle and closes it on destruction. Moves transfer the handle, which lets
// connectTo pass a connected socket out through its result parameter.
class Socket
{
public:
    explicit Socket(SocketHandle handle = kNoSocket)
        : m_handle(handle)
    { }
    ~Socket()
    {
        if (m_handle != kNoSocket)
            closeSocket(m_handle);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept
        : m_handle(std::exchange(other.m_handle, kNoSocket))
    { }
    // Swapping gives the old handle to the source, whose destructor then closes it.
    Socket& operator=(Socket&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }

    SocketHandle get() const { return m_handle; }
    bool valid() const { return m_handle != kNoSocket; }

private:
    SocketHandle m_handle;
};

// Reads SO_ERROR, where a non-blocking connect or a reset leaves its result. If getsockopt itself
// fails, its own error is returned instead.
int pendingSocketError(SocketHandle s)
{
    int code = 0;
    socklen_t size = sizeof(code);
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &size) != 0)
        return lastSocketError();
    return code;
}

enum class ConnectOutcome
{
    Connected,
    TimedOut,
    Refused,
};

// One attempt at one address, bounded by `deadline`.
ConnectOutcome connectTo(const addrinfo& address, Clock::time_point deadline, int sendBufferSize, Socket& result)
{
    // Each attempt makes its own socket. A failed attempt closes it when s goes out of scope and
    // leaves result untouched.
    Socket s(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
    if (!s.valid() || !makeNonBlocking(s.get()))
        return ConnectOutcome::Refused;
    // A positive size sets SO_SNDBUF before connecting. The result of setsockopt is not checked,
    // so the system's size may stay.
    if (sendBufferSize > 0) {
        ::setsockopt(s.get(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBufferSize),
                     sizeof(sendBufferSize));
    }
    // A non-blocking connect usually reports in-progress. The socket becoming writable within the
    // deadline, with SO_ERROR 0, then means it is connected. A zero from poll is a timeout, which
    // the caller reports as the printer not answering.
    if (::connect(s.get(), address.ai_addr, static_cast<socklen_t>(address.ai_addrlen)) != 0) {
        if (!isPending(lastSocketError()))
            return ConnectOutcome::Refused;
        short revents = 0;
        const int ready = pollOne(s.get(), POLLOUT, msLeft(deadline), revents);
        if (ready == 0)
            return ConnectOutcome::TimedOut;
        if (ready < 0 || pendingSocketError(s.get()) != 0)
            return ConnectOutcome::Refused;
    }
    result = std::move(s);
    return ConnectOutcome::Connected;
}

// How a status exchange reaches the printer: a socket, or a device file
// (POSIX only).
enum class Channel
{
    Socket,
    Device,
};

// Sockets go through send and recv so that kSendFlags applies; a device file takes plain write and
// read. On Windows every handle here is a socket.
long long writeSome(SocketHandle s, Channel channel, const char* data, qsizetype size)
{
#ifdef Q_OS_WIN
    Q_UNUSED(channel);
    return ::send(s, data, static_cast<int>(size), kSendFlags);
#else
    return channel == Channel::Socket ? ::send(s, data, static_cast<size_t>(size), kSendFlags)
                                      : ::write(s, data, static_cast<size_t>(size));
#endif
}

long long readSome(SocketHandle s, Channel channel, char* data, qsizetype size)
{
#ifdef Q_OS_WIN
    Q_UNUSED(channel);
    return ::recv(s, data, static_cast<int>(size), 0);
#else
    return channel == Channel::Socket ? ::recv(s, data, static_cast<size_t>(size), 0)
                                      : ::read(s, data, static_cast<size_t>(size));
#endif
}

// Drops whatever the printer has sent and nobody read (a late answer), so it
// is not taken for the answer to the next request.
void dropPendingInput(SocketHandle s, Channel channel)
{
    // Reads in 512-byte pieces until nothing is ready at once, or until a read gives end of data
    // or an error. The poll timeout of 0 keeps it from blocking.
    for (;;) {
        short revents = 0;
        if (pollOne(s, POLLIN, 0, revents) <= 0 || !(revents & POLLIN))
            return;
        char unread[512];
        if (readSome(s, channel, unread, sizeof(unread)) <= 0)
            return;
    }
}

// Asks for the printer's real-time status and waits up to `timeout` for the
// three answers. Nothing when the printer does not answer in time, closes,
// or answers something that is not a status.
std::optional<escpos::PrinterStatus> askStatus(SocketHandle s, Channel channel, milliseconds timeout)
{
    // One deadline covers the drain, the request and all three answers.
    const Clock::time_point deadline = Clock::now() + timeout;
    dropPendingInput(s, channel);
    const QByteArray request = escpos::statusRequests();
    qsizetype sent = 0;
    // A partial write advances sent, and a pending error counts as 0 bytes before the loop polls
    // again. POLLERR or POLLHUP means the link is gone.
    while (sent < request.size()) {
        short revents = 0;
        if (pollOne(s, POLLOUT, msLeft(deadline), revents) <= 0 || (revents & (POLLERR | POLLHUP)))
            return std::nullopt;
        const long long written = writeSome(s, channel, request.constData() + sent, request.size() - sent);
        if (written < 0 && !isPending(lastSocketError()))
            return std::nullopt;
        sent += std::max(0LL, written);
    }
    // One byte answers each request.
    constexpr qsizetype kAnswers = 3;
    QByteArray answers;
    while (answers.size() < kAnswers) {
        short revents = 0;
        if (pollOne(s, POLLIN, msLeft(deadline), revents) <= 0)
            return std::nullopt;
        char buffer[kAnswers];
        // Asks only for the bytes still missing, so nothing past the third answer is consumed. For
        // example, after one byte has arrived, at most two are read.
        const long long got = readSome(s, channel, buffer, kAnswers - answers.size());
        if (got == 0 || (got < 0 && !isPending(lastSocketError())))
            return std::nullopt;
        if (got < 0 && Clock::now() >= deadline)
            return std::nullopt;
        answers.append(buffer, static_cast<qsizetype>(std::max(0LL, got)));
    }
    // statusFrom decides whether the three bytes make a status; if they do not, nothing is
    // returned.
    return escpos::statusFrom(answers);
}

// Sends the job through `deliver` between two status requests when the
// transport asks: refuses the job when the printer reports a fault, and
// reports one that appears during the job. A printer that does not answer
// the first request is not asked the second time.
template <typename Deliver>
void sendBetweenStatusChecks(const PrinterTransport& transport, SocketHandle s, Channel channel, const QString& printer,
                             Deliver deliver)
{
    // before stays empty when checks are off or the printer did not answer. In that case the
    // second request is skipped.
    std::optional<escpos::PrinterStatus> before;
    if (transport.statusChecks()) {
        before = askStatus(s, channel, transport.statusTimeout());
        // Throwing here means deliver never runs.
        if (before && before->fault() != escpos::PrinterFault::None)
            throw faultBeforeJob(before->fault(), printer);
    }
    deliver();
    if (before) {
        // A printer that is silent after the job is not an error; only a fault it reports is.
        const std::optional<escpos::PrinterStatus> after = askStatus(s, channel, transport.statusTimeout());
        if (after && after->fault() != escpos::PrinterFault::None)
            throw faultAfterJob(after->fault(), printer);
    }
}

// Waits, while the printer keeps acknowledging, until the system holds none
// of the job unacknowledged. Data the printer sends back (status bytes) is
// read and dropped. Linux only: elsewhere the job counts as delivered once
// written.
void waitUntilAcknowledged(SocketHandle s, milliseconds timeout, const QString& address)
{
#ifdef Q_OS_LINUX
    // -1 differs from any real count, so the first pass records progress.
    int lastQueued = -1;
    Clock::time_point lastProgress = Clock::now();
    bool peerFinished = false;
    for (;;) {
        // A reset (the printer closed with our data unread) leaves its error
        // on the socket; the queue may read empty after it.
        if (const int error = pendingSocketError(s); error != 0)
            throw dropped(socketReason(error));
        int queued = 0;
        // SIOCOUTQ gives the bytes sent but not yet acknowledged; zero means the printer holds the
        // whole job. A failing ioctl also ends the wait, after a last check for an error left on
        // the socket.
        if (::ioctl(s, SIOCOUTQ, &queued) != 0 || queued == 0) {
            if (const int error = pendingSocketError(s); error != 0)
                throw dropped(socketReason(error));
            return;
        }
        // The timeout counts from the last change in the queue, so a slow printer that keeps
        // taking data is waited for. For example, with a 5000 ms timeout, a count stuck at 1200
        // bytes for 5 s gives noAnswer.
        if (queued != lastQueued) {
            lastQueued = queued;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= timeout) {
            throw noAnswer(address);
        }
        short revents = 0;
        // Each pass waits at most 20 ms. Once the printer has closed its side, no input events are
        // asked for, so repeated end-of-data reads cannot keep waking the loop.
        pollOne(s, peerFinished ? 0 : POLLIN, 20, revents);
        if (revents & POLLERR)
            throw dropped(socketReason(pendingSocketError(s)));
        if (revents & POLLIN) {
            char reply[512];
            const ssize_t got = ::recv(s, reply, sizeof(reply), 0);
            if (got == 0)
                peerFinished = true; // the printer closed its side; it may still take our tail
            else if (got < 0 && !isPending(errno))
                throw dropped(socketReason(errno));
        }
    }
#else
    Q_UNUSED(s);
    Q_UNUSED(timeout);
    Q_UNUSED(address);
#endif
}

} // namespace

PrinterError::PrinterError(const QString& message)
    : std::runtime_error(message.toStdString())
{ }

PrinterTransport::~PrinterTransport() = default;

// ---------------------------------------------------------------- network

NetworkPrinter::NetworkPrinter(QString host, quint16 port, milliseconds timeout)
    : m_host(std::move(host))
    , m_port(port)
    , m_timeout(timeout)
{ }

// A host containing a colon is IPv6, so it is bracketed to keep the port apart, the form
// parseNetworkAddress reads.
QString NetworkPrinter::displayAddress() const
{
    if (m_host.contains(QLatin1Char(':')))
        return QStringLiteral("[%1]:%2").arg(m_host).arg(m_port);
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void NetworkPrinter::send(const QByteArray& bytes)
{
    // Winsock has to be started before getaddrinfo; on POSIX this does nothing.
    startSockets();
    const QString address = displayAddress();
    // Connecting to all candidate addresses shares this one deadline.
    const Clock::time_point deadline = Clock::now() + m_timeout;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as a decimal number, so no service-name lookup happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(m_port);
    if (::getaddrinfo(m_host.toUtf8().constData(), service.c_str(), &hints, &found) != 0 || !found)
        throw cannotConnect(address);
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);

    Socket socket;
    bool timedOut = false;
    // Addresses are tried in the order getaddrinfo returns them until one connects. If any attempt
    // timed out, or the deadline ran out, the failure reads as no answer; if every attempt was
    // refused, it reads as cannot connect.
    for (const addrinfo* candidate = found; candidate && !socket.valid(); candidate = candidate->ai_next) {
        if (Clock::now() >= deadline) {
            timedOut = true;
            break;
        }
        if (connectTo(*candidate, deadline, m_sendBufferSize, socket) == ConnectOutcome::TimedOut)
            timedOut = true;
    }
    if (!socket.valid())
        throw timedOut ? noAnswer(address) : cannotConnect(address);

    sendBetweenStatusChecks(*this, socket.get(), Channel::Socket, address, [&] {
        // Each wait is bounded by the timeout: the clock restarts with every
        // chunk the printer takes.
        const char* data = bytes.constData();
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            short revents = 0;
            // A zero from poll means the socket did not become writable within m_timeout. A poll
            // error falls through to send, whose own error decides.
            const int ready = pollOne(socket.get(), POLLOUT, static_cast<int>(m_timeout.count()), revents);
            if (ready == 0)
                throw noAnswer(address);
            // At most 64 KiB go to each send call. For example, a 150000-byte job is offered as
            // 65536, 65536 and 18928 bytes, or in more pieces if send takes less.
            const qsizetype chunk = std::min<qsizetype>(bytes.size() - sent, 64 * 1024);
            const auto written = ::send(socket.get(), data + sent, static_cast<int>(chunk), kSendFlags);
            if (written < 0) {
                const int code = lastSocketError();
                // Would-block goes back to poll instead of counting as a failure.
                if (isPending(code))
                    continue;
                throw dropped(socketReason(code));
            }
            sent += written;
        }
        // On Linux this returns only once the printer has acknowledged every byte, so a reset that
        // comes up now still fails the job as dropped.
        waitUntilAcknowledged(socket.get(), m_timeout, address);
    });
}

// ---------------------------------------------------------------- device

DevicePrinter::DevicePrinter(QString path, milliseconds timeout)
    : m_path(std::move(path))
    , m_timeout(timeout)
{ }

#ifdef Q_OS_WIN

// Windows names its ports (LPT1, \\.\COM3) as files; the spooler's own
// timeouts bound the write.
void DevicePrinter::send(const QByteArray& bytes)
{
    // ExistingOnly stops QFile from creating a file when the port name is wrong.
    QFile device(m_path);
    if (!device.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        throw cannotOpen(m_path, device.errorString());
    // A short write or a failed flush counts as a dropped connection and carries QFile's error
    // text.
    if (device.write(bytes) != bytes.size() || !device.flush())
        throw dropped(device.errorString());
}

#else

void DevicePrinter::send(const QByteArray& bytes)
{
    const QByteArray path = m_path.toLocal8Bit();
    // Never created: a missing device is an error, not a new file.
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A printer's device is opened for reading too, to hear its status; one
    // that only lets us write is printed to without asking.
    struct stat info
    { };
    // Only a character device is asked for status. A regular file, or a path stat cannot read, is
    // opened write-only.
    const bool canAnswer = ::stat(path.constData(), &info) == 0 && S_ISCHR(info.st_mode);
    bool readable = canAnswer && statusChecks();
    // If the read-write open fails, for example for lack of read permission, a write-only open is
    // tried and status checks are skipped.
    int fd = readable ? ::open(path.constData(), O_RDWR | kFlags) : -1;
    if (fd < 0) {
        readable = false;
        fd = ::open(path.constData(), O_WRONLY | kFlags);
    }
    if (fd < 0)
        throw cannotOpen(m_path, systemReason(errno));
    // The descriptor is closed on every exit, including a throw from deliver or from the status
    // checks.
    const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* held) {
        ::close(*held);
        delete held;
    });

    const auto deliver = [&] {
        const char* data = bytes.constData();
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            // Writes as much as the device takes. On would-block, the loop waits up to m_timeout
            // for POLLOUT and then writes again.
            const ssize_t written = ::write(fd, data + sent, static_cast<size_t>(bytes.size() - sent));
            if (written >= 0) {
                sent += written;
                continue;
            }
            if (!isPending(errno))
                throw dropped(systemReason(errno));
            short revents = 0;
            if (pollOne(fd, POLLOUT, static_cast<int>(m_timeout.count()), revents) == 0)
                throw noAnswer(m_path);
            // A hang-up or error event gives the dropped message without a reason.
            if (revents & (POLLERR | POLLHUP))
                throw dropped();
        }
    };
    if (readable)
        sendBetweenStatusChecks(*this, fd, Channel::Device, m_path, deliver);
    else
        deliver();
}

#endif

// ---------------------------------------------------------------- queue

QueuePrinter::QueuePrinter(QString queueName, milliseconds timeout)
    : m_queueName(std::move(queueName))
    , m_timeout(timeout)
{ }

#ifdef Q_OS_WIN

namespace
{

QString windowsReason()
{
    return QStringLiteral("error %1").arg(::GetLastError());
}

} // namespace

void QueuePrinter::send(const QByteArray& bytes)
{
    // OpenPrinterW takes a non-const name, hence the writable copy.
    std::wstring name = m_queueName.toStdWString();
    HANDLE printer = nullptr;
    if (!::OpenPrinterW(name.data(), &printer, nullptr))
        throw cannotOpen(m_queueName, windowsReason());
    const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> closer(printer, ::ClosePrinter);

    // These are writable arrays because DOC_INFO_1W holds non-const pointers. The RAW data type
    // passes the bytes to the printer without the driver rendering them.
    wchar_t document[] = L"Sorvan receipt";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W info{document, nullptr, dataType};
    if (::StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
        throw cannotOpen(m_queueName, windowsReason());
    // A WritePrinter call that takes zero bytes also ends the loop as a failure, so a stalled
    // queue cannot make it spin.
    bool written = ::StartPagePrinter(printer);
    qsizetype sent = 0;
    while (written && sent < bytes.size()) {
        DWORD taken = 0;
        written = ::WritePrinter(printer, const_cast<char*>(bytes.constData() + sent),
                                 static_cast<DWORD>(bytes.size() - sent), &taken)
            && taken > 0;
        sent += taken;
    }
    // The error text is read before EndPagePrinter and EndDocPrinter, whose calls could change the
    // last error.
    const QString reason = written ? QString() : windowsReason();
    ::EndPagePrinter(printer);
    ::EndDocPrinter(printer);
    if (!written)
        throw dropped(reason);
}

QStringList QueuePrinter::queues()
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    // The first call has no buffer and only learns the size needed. A size of 0 returns the empty
    // list.
    DWORD count = 0;
    ::EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    QByteArray buffer(static_cast<qsizetype>(needed), '\0');
    QStringList names;
    if (needed == 0
        || !::EnumPrintersW(flags, nullptr, 4, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count)) {
        return names;
    }
    // Level 4 entries carry the queue names. The strings they point to lie inside buffer, so they
    // are copied before buffer goes.
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.constData());
    for (DWORD i = 0; i < count; ++i)
        names.append(QString::fromWCharArray(printers[i].pPrinterName));
    return names;
}

#else

namespace
{

// A connection to the CUPS scheduler whose every wait gives up after the
// timeout.
struct SpoolerConnection
{
    explicit SpoolerConnection(milliseconds timeout)
    {
        // timeout.count() is both the connect wait and, through httpSetTimeout, the limit for
        // later waits. The scheduler's address and encryption come from the CUPS client settings.
        http = ::httpConnect2(::cupsServer(), ::ippPort(), nullptr, AF_UNSPEC, ::cupsEncryption(), 1,
                              static_cast<int>(timeout.count()), nullptr);
        if (http) {
            // Returning 0 from the callback abandons the request.
            ::httpSetTimeout(
                http, static_cast<double>(timeout.count()) / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
        }
    }
    ~SpoolerConnection()
    {
        if (http)
            ::httpClose(http);
    }
    SpoolerConnection(const SpoolerConnection&) = delete;
    SpoolerConnection& operator=(const SpoolerConnection&) = delete;

    http_t* http = nullptr;
};

QString cupsReason()
{
    const char* text = ::cupsLastErrorString();
    // An empty or missing error text gives a generic reason.
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("CUPS error");
}

} // namespace

void QueuePrinter::send(const QByteArray& bytes)
{
    // errno is cleared so that a value left from an earlier call is not reported as the reason the
    // connection failed.
    errno = 0;
    SpoolerConnection spooler(m_timeout);
    if (!spooler.http) {
        const int code = errno;
        throw cannotOpen(m_queueName,
                         QStringLiteral("CUPS: ")
                             + (code != 0 ? systemReason(code) : QStringLiteral("the print service does not answer")));
    }
    const QByteArray queue = m_queueName.toUtf8();
    const char* title = "Sorvan receipt";
    // cupsCreateJob returns 0 on failure, otherwise the job's id.
    const int job = ::cupsCreateJob(spooler.http, queue.constData(), title, 0, nullptr);
    if (job == 0)
        throw cannotOpen(m_queueName, cupsReason());

    // Once the job exists, each failure cancels it before the error is thrown, so no half-sent job
    // stays in the queue.
    const auto abandon = [&](PrinterError error) -> PrinterError {
        ::cupsCancelJob2(spooler.http, queue.constData(), job, 0);
        return error;
    };
    if (::cupsStartDocument(spooler.http, queue.constData(), job, title, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        throw abandon(cannotOpen(m_queueName, cupsReason()));
    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
        const qsizetype size = std::min(kChunk, bytes.size() - at);
        if (::cupsWriteRequestData(spooler.http, bytes.constData() + at, static_cast<size_t>(size))
            != HTTP_STATUS_CONTINUE) {
            throw abandon(dropped(cupsReason()));
        }
    }
    // Statuses up to IPP_STATUS_OK_CONFLICTING are the successful ones; anything above means the
    // spooler did not accept the document.
    if (::cupsFinishDocument(spooler.http, queue.constData()) > IPP_STATUS_OK_CONFLICTING)
        throw abandon(dropped(cupsReason()));
}

QStringList QueuePrinter::queues()
{
    QStringList names;
    // Listing gives up after two seconds, so an absent print service quickly gives an empty list.
    SpoolerConnection spooler(std::chrono::seconds(2));
    if (!spooler.http)
        return names;
    cups_dest_t* dests = nullptr;
    const int count = ::cupsGetDests2(spooler.http, &dests);
    for (int i = 0; i < count; ++i) {
        // An instance is a set of options on the same queue: the queue is listed once.
        if (!dests[i].instance)
            names.append(QString::fromUtf8(dests[i].name));
    }
    ::cupsFreeDests(count, dests);
    return names;
}

#endif
