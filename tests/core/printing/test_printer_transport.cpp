/*
 * Tests the printer transports and the print service against fakes that run in the test's own
 * threads: a loopback TCP listener with chosen faults, FIFOs and a plain file, a pseudo-terminal,
 * and a recorder that keeps each job. Network and device transports are driven through sendError,
 * which turns a thrown PrinterError into its text, and each case checks both that text and the
 * exact bytes the fake read. The two fakes share the Answers schedule, which replies to the
 * transport's status requests once the running count of bytes read passes set marks. Service tests
 * check that work leaves the calling thread, keeps start order, and turns every failure into a
 * PrinterError.
 */
#include "core/printing/escpos.h"
#include "core/printing/printer_config.h"
#include "core/printing/printer_service.h"
#include "core/printing/printer_transport.h"
#include "support/db_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Expected starts of error texts; most checks use startsWith, because the transport appends the
// address or path after them.
const QString kNoAnswer = QStringLiteral("لا تستجيب الطابعة");
const QString kCannotConnect = QStringLiteral("تعذر الاتصال بالطابعة");
const QString kDropped = QStringLiteral("انقطع الاتصال بالطابعة أثناء الطباعة");
const QString kCannotOpen = QStringLiteral("تعذر فتح الطابعة");
const QString kNoPrinter = QStringLiteral("لم تُحدَّد طابعة الإيصالات");

// A job no buffer along the way can hold whole, with no repeating period.
QByteArray jobOf(qsizetype size)
{
    QByteArray bytes(size, '\0');
    // A fixed nonzero seed, so every run builds the same bytes; the xorshift steps below never
    // turn a nonzero state into zero, so the output never settles into a constant run.
    quint32 state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Only the low byte of the state is kept; a 1 MiB job built this way is far larger than
        // the socket and pipe buffers the tests use.
        bytes[i] = static_cast<char>(state);
    }
    return bytes;
}

// Runs `send` and gives the error text, or nothing when it succeeded.
std::optional<QString> sendError(PrinterTransport& transport, const QByteArray& bytes)
{
    // Only PrinterError is caught; any other exception escapes and fails the test as an error
    // rather than as a mismatch.
    try {
        transport.send(bytes);
    } catch (const PrinterError& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// What a fake printer sends back once it has read `after` bytes in all,
// in order.
struct Answer
{
    // A running total over the whole connection, not a count since the previous answer.
    qsizetype after;
    QByteArray reply;
};

// Answers go out in list order, each once, so the marks should be given in rising order.
class Answers
{
public:
    Answers(QList<Answer> answers = {})
        : m_answers(std::move(answers))
    { }

    // Sends the answers due once `received` bytes have been read.
    template <typename Send>
    void due(qsizetype received, Send send)
    {
        // One read can pass several marks at once, and the loop sends every answer now due.
        // Example: marks at 3 and 10 and a single read that brings the total to 12 send both
        // answers, in order.
        while (m_sent < m_answers.size() && received >= m_answers.at(m_sent).after)
            send(m_answers.at(m_sent++).reply);
    }

private:
    QList<Answer> m_answers;
    // Index of the next answer not yet sent.
    qsizetype m_sent = 0;
};

// A receipt printer on 127.0.0.1 with a chosen fault, served by a thread of
// the test.
class FakePrinter
{
public:
    enum class Behaviour
    {
        ReadAll, // reads until the sender closes
        NeverRead, // accepts and then reads nothing
        CloseAfter, // reads `closeAfter` bytes, then closes with the rest unread
        Refuse, // the port is bound but not listening: connections are refused
        NeverAccept, // the accept queue is full: connections are never answered
    };

    // `receiveBuffer` > 0 shrinks the receiving socket's buffer.
    explicit FakePrinter(Behaviour behaviour, int receiveBuffer = 0, qsizetype closeAfter = 0)
        : FakePrinter(behaviour, receiveBuffer, closeAfter, {})
    { }

    // A printer that reads everything and answers as it goes.
    explicit FakePrinter(QList<Answer> answers)
        : FakePrinter(Behaviour::ReadAll, 0, 0, std::move(answers))
    { }

    FakePrinter(Behaviour behaviour, int receiveBuffer, qsizetype closeAfter, QList<Answer> answers)
        : m_behaviour(behaviour)
        , m_closeAfter(closeAfter)
        , m_answers(std::move(answers))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        // The zeroed address leaves the port at 0, so bind lets the kernel choose a free port;
        // getsockname then reads back which one it chose.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Refuse stops here: the socket is bound but never listens, so the kernel rejects
        // connections to the port, and no serving thread is started.
        if (behaviour == Behaviour::Refuse)
            return;
        if (behaviour == Behaviour::NeverAccept) {
            // A backlog of 0 holds one connection; this one fills it.
            ::listen(m_listener, 0);
            // m_filler is only connected and never served; with no thread running, the transport's
            // own connection waits unanswered.
            m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            return;
        }
        ::listen(m_listener, 1);
        m_thread = std::thread([this] { serve(); });
    }

    ~FakePrinter()
    {
        // Set before joining: serve checks m_stop at least every 20 ms, so the join returns soon
        // even for NeverRead or for a connection that never comes.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_filler >= 0)
            ::close(m_filler);
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }

    // Everything read, once the connection is over.
    QByteArray received()
    {
        // Blocks until serve ends, which for ReadAll is when the sender closes, so call it only
        // after the transport has finished. m_received has no lock; the join is what orders
        // serve's writes before this read.
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    // Waits for `events` on `fd` in short steps until stopped.
    bool waitFor(int fd, short events)
    {
        while (!m_stop) {
            pollfd entry{fd, events, 0};
            // A 20 ms poll, so a stop request is noticed within one step; errors and timeouts
            // alike just try again.
            if (::poll(&entry, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        if (!waitFor(m_listener, POLLIN))
            return;
        const int peer = ::accept(m_listener, nullptr, nullptr);
        // NeverRead holds the accepted socket open without reading, so the sender's writes fill
        // the buffers and then stall until the transport's timeout.
        if (m_behaviour == Behaviour::NeverRead) {
            while (!m_stop)
                std::this_thread::sleep_for(10ms);
        } else {
            char buffer[16 * 1024];
            while (waitFor(peer, POLLIN)) {
                qsizetype wanted = sizeof(buffer);
                // CloseAfter caps each read at what is left of closeAfter. With 1000, the reads
                // total exactly 1000 bytes, then wanted is 0 and the loop breaks with the rest
                // unread.
                if (m_behaviour == Behaviour::CloseAfter)
                    wanted = std::min<qsizetype>(wanted, m_closeAfter - m_received.size());
                if (wanted <= 0)
                    break;
                const ssize_t got = ::recv(peer, buffer, static_cast<size_t>(wanted), 0);
                // Zero means the sender closed, which is how a ReadAll connection ends.
                if (got <= 0)
                    break;
                m_received.append(buffer, got);
                // Checked after every read, so a reply goes out as soon as the requested bytes
                // have arrived, even while the sender is still writing. MSG_NOSIGNAL keeps a peer
                // that has already closed from raising SIGPIPE in the test.
                m_answers.due(m_received.size(), [peer](const QByteArray& reply) {
                    ::send(peer, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
                });
            }
        }
        ::close(peer);
    }

    Behaviour m_behaviour;
    qsizetype m_closeAfter;
    Answers m_answers;
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
    // Written by the test's thread and read by serve, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Written only by serve; read through received() after the join.
    QByteArray m_received;
};

using Behaviour = FakePrinter::Behaviour;

// Each case starts a fresh fake and sends the same 1 MiB job with a 500 ms timeout.
TEST(NetworkPrinterTest, DeliversWholeJobsAndReportsEachFault)
{
    struct Case
    {
        const char* name;
        Behaviour behaviour;
        bool smallBuffers; // both sockets' buffers shrunk so the writer blocks early
        // The read limit for CloseAfter; the other behaviours ignore it.
        qsizetype closeAfter;
        QString error; // empty: the job arrives whole
    };
    const Case cases[] = {
        {"a large job arrives byte for byte", Behaviour::ReadAll, false, 0, QString()},
        {"a large job through small buffers", Behaviour::ReadAll, true, 0, QString()},
        {"a printer that never reads", Behaviour::NeverRead, true, 0, kNoAnswer},
        {"closed mid-stream while writing", Behaviour::CloseAfter, true, 1000, kDropped},
        {"closed mid-stream with the tail buffered", Behaviour::CloseAfter, false, 1000, kDropped},
        {"a refused connection", Behaviour::Refuse, false, 0, kCannotConnect},
        {"a connection never answered", Behaviour::NeverAccept, false, 0, kNoAnswer},
    };
    const QByteArray job = jobOf(1024 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 4096 shrinks the fake's receive buffer, and setSendBufferSize below shrinks the
        // sender's, so the writer blocks after a few KiB instead of after the kernel's default
        // buffers.
        FakePrinter fake(c.behaviour, c.smallBuffers ? 4096 : 0, c.closeAfter);
        NetworkPrinter printer(QStringLiteral("127.0.0.1"), fake.port(), 500ms);
        if (c.smallBuffers)
            printer.setSendBufferSize(4096);

        const Clock::time_point start = Clock::now();
        const std::optional<QString> error = sendError(printer, job);
        // Bounded by the timeout, whatever the fault: never a hang.
        EXPECT_LT(Clock::now() - start, 5s);
        if (c.error.isEmpty()) {
            EXPECT_EQ(error, std::nullopt) << error.value_or(QString()).toStdString();
            // This printer does not answer the status request before the
            // job, so it is not asked again after it.
            const QByteArray received = fake.received();
            // The size check gives a readable failure; the full comparison below uses EXPECT_TRUE
            // so that a mismatch does not print a megabyte of bytes.
            EXPECT_EQ(received.size(), escpos::statusRequests().size() + job.size());
            EXPECT_TRUE(received == escpos::statusRequests() + job);
        } else {
            ASSERT_TRUE(error.has_value());
            // Only the start is compared, because the full text adds details after it.
            EXPECT_TRUE(error->startsWith(c.error)) << error->toStdString();
        }
    }
}

// The answers of a printer to DLE EOT 1, 2 and 4, and what the cashier reads.
// Every answer keeps bits 1 and 4 set and bits 0 and 7 clear.
struct StatusCase
{
    const char* name;
    QByteArray before; // the answer to the request before the job; empty: none
    QByteArray after; // and after it
    QString fault; // the error's start, before the printer's name; empty: printed
    // Whether the job's bytes went out before the fault was found: false when the answer before
    // the job reports a fault, true when the fault shows only after the job or there is none.
    bool jobSent;
};

// The answer the cases use for a printer with no fault, before or after the job.
const QByteArray kReady("\x12\x12\x12", 3);
const QString kPaperOut = QStringLiteral("نفد الورق في الطابعة");
const QString kCoverOpen = QStringLiteral("الغطاء مفتوح في الطابعة");
const QString kFault = QStringLiteral("حدث عطل في الطابعة");
// kOffline and kOfflineEnd go on either side of the printer's name; see statusMessage.
const QString kOffline = QStringLiteral("الطابعة");
const QString kOfflineEnd = QStringLiteral(" متوقفة عن العمل");
// Appended when the fault was found only after the job was sent.
const QString kAfterJob = QStringLiteral(" أثناء الطباعة، وقد لا تكون الطباعة قد اكتملت");

// The cases with an empty fault whose answers are missing, short, text or otherwise malformed
// check that a status the transport cannot read does not stop the job.
const StatusCase kStatusCases[] = {
    {"ready before and after", kReady, kReady, QString(), true},
    {"the roll near its end still prints", kReady, QByteArray("\x12\x12\x1e", 3), QString(), true},
    {"the drawer's sensor is no fault", QByteArray("\x16\x12\x12", 3), kReady, QString(), true},
    {"the roll end sensor sees no paper", QByteArray("\x1a\x32\x72", 3), kReady, kPaperOut, false},
    {"stopped at the paper's end, sensor bits unset", QByteArray("\x1a\x32\x12", 3), kReady, kPaperOut, false},
    {"cover open", QByteArray("\x1a\x16\x12", 3), kReady, kCoverOpen, false},
    {"an error", QByteArray("\x1a\x52\x12", 3), kReady, kFault, false},
    {"offline for no stated cause", QByteArray("\x1a\x12\x12", 3), kReady, kOffline, false},
    {"paper fed with the button", QByteArray("\x1a\x1a\x12", 3), kReady, kOffline, false},
    {"no answer", QByteArray(), QByteArray(), QString(), true},
    {"one byte of three", QByteArray("\x12", 1), QByteArray(), QString(), true},
    {"text instead of status", QByteArray("OK\r\n"), QByteArray(), QString(), true},
    {"an echo of the request", escpos::statusRequests(), QByteArray(), QString(), true},
    {"bytes without the fixed bits", QByteArray("\xff\xff\xff", 3), kReady, QString(), true},
    {"paper ran out during the job", kReady, QByteArray("\x1a\x32\x72", 3), kPaperOut, true},
    {"cover opened during the job", kReady, QByteArray("\x1a\x16\x12", 3), kCoverOpen, true},
};

// The whole message for a case whose printer is `printer`.
QString statusMessage(const StatusCase& c, const QString& printer)
{
    QString message = c.fault == kOffline ? kOffline + QLatin1Char(' ') + printer + kOfflineEnd
                                          : c.fault + QLatin1Char(' ') + printer;
    return c.jobSent ? message + kAfterJob : message;
}

// What the printer reads in a case: the request, then (unless refused) the
// job, then the second request when it answered the first.
QByteArray expectedReceived(const StatusCase& c, const QByteArray& job)
{
    // Whether the first answer was readable decides whether the transport asks again after the
    // job; this uses the same statusFrom the transport relies on.
    const bool answered = escpos::statusFrom(c.before).has_value();
    QByteArray bytes = escpos::statusRequests();
    if (c.jobSent)
        bytes += job;
    // Example: "no answer" gives request + job, and "paper ran out during the job" gives request +
    // job + request.
    if (c.jobSent && answered)
        bytes += escpos::statusRequests();
    return bytes;
}

// The fake's answers: after the first request, and after the second.
QList<Answer> answersFor(const StatusCase& c, const QByteArray& job)
{
    const qsizetype request = escpos::statusRequests().size();
    QList<Answer> answers;
    if (!c.before.isEmpty())
        answers.append({request, c.before});
    // The second mark counts both requests and the job, so the closing answer is sent only once
    // the second request has fully arrived. Example: a 64 KiB job and a request of r bytes give
    // marks at r and at 2r + 65536.
    if (!c.after.isEmpty())
        answers.append({2 * request + job.size(), c.after});
    return answers;
}

TEST(NetworkPrinterTest, AsksTheStatusBeforeAndAfterTheJob)
{
    const QByteArray job = jobOf(64 * 1024);
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.name);
        FakePrinter fake(answersFor(c, job));
        NetworkPrinter printer(QStringLiteral("127.0.0.1"), fake.port(), 500ms);
        printer.setStatusTimeout(200ms);
        const std::optional<QString> error = sendError(printer, job);
        if (c.fault.isEmpty()) {
            EXPECT_EQ(error, std::nullopt) << error.value_or(QString()).toStdString();
        } else {
            // The whole message is compared exactly, with displayAddress as the name the transport
            // puts in it.
            EXPECT_EQ(error, statusMessage(c, printer.displayAddress()));
        }
        // received() joins the fake's thread, which returns once the transport closes the
        // connection.
        EXPECT_TRUE(fake.received() == expectedReceived(c, job));
    }
}

TEST(NetworkPrinterTest, AsksNothingWhenTheStatusChecksAreOff)
{
    const QByteArray job = jobOf(1024);
    // This fake answers a status request with a paper-out status, which would stop the job if a
    // request were sent.
    const StatusCase paperOut{"", QByteArray("\x1a\x32\x72", 3), QByteArray(), kPaperOut, false};
    FakePrinter fake(answersFor(paperOut, job));
    NetworkPrinter printer(QStringLiteral("127.0.0.1"), fake.port(), 500ms);
    printer.setStatusChecks(false);
    // The fake still sends its answer once the job's own bytes pass the request's length; the test
    // expects no error, and no request before or after the job.
    EXPECT_EQ(sendError(printer, job), std::nullopt);
    EXPECT_TRUE(fake.received() == job);
}

TEST(NetworkPrinterTest, NamesTheAddressItCouldNotReach)
{
    FakePrinter fake(Behaviour::Refuse);
    NetworkPrinter printer(QStringLiteral("127.0.0.1"), fake.port(), 500ms);
    const std::optional<QString> error = sendError(printer, "x");
    ASSERT_TRUE(error.has_value());
    // An exact match: the host and port follow the message after one space.
    EXPECT_EQ(*error, kCannotConnect + QStringLiteral(" 127.0.0.1:%1").arg(fake.port()));
}

TEST(DevicePrinterTest, WritesTheDeviceOrReportsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("lp0"));
    // Creates the file empty, so its later contents are only what the transport wrote; the
    // temporary QFile closes it at once.
    QFile(file).open(QIODevice::WriteOnly);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString unreadFifo = dir.filePath(QStringLiteral("unread"));
    ASSERT_EQ(::mkfifo(unreadFifo.toLocal8Bit().constData(), 0600), 0);
    // A reader that is there but never reads: the pipe fills.
    const int reader = ::open(unreadFifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the open above return even though no writer is there yet; the descriptor
    // stays open until the end, so the pipe keeps a reader.
    ASSERT_GE(reader, 0);

    struct Case
    {
        QString path;
        QString error; // empty: the bytes arrive whole in the file
    };
    const Case cases[] = {
        {file, QString()},
        {dir.filePath(QStringLiteral("missing/lp0")), kCannotOpen},
        {fifo, kCannotOpen}, // nobody at the other end
        {unreadFifo, kNoAnswer},
    };
    const QByteArray job = jobOf(1024 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // With 300 ms, the unread FIFO case ends with kNoAnswer once the pipe's buffer is full and
        // the writes stall.
        DevicePrinter printer(c.path, 300ms);
        const std::optional<QString> error = sendError(printer, job);
        if (c.error.isEmpty()) {
            EXPECT_EQ(error, std::nullopt);
            QFile written(c.path);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // The file holds exactly the job, so no status request is written to this device.
            EXPECT_TRUE(written.readAll() == job);
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(error->startsWith(c.error)) << error->toStdString();
            // Open failures must also name the path they tried.
            if (c.error == kCannotOpen) {
                EXPECT_TRUE(error->contains(c.path)) << error->toStdString();
            }
        }
    }
    ::close(reader);
}

// A printer on a character device: the far side of a pseudo-terminal in raw
// mode, served by a thread of the test that reads everything and answers as
// it goes.
class FakeDevice
{
public:
    explicit FakeDevice(QList<Answer> answers)
        : m_answers(std::move(answers))
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // On any failure m_path stays empty; the test checks for that and stops.
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        // Held open so that the raw mode stays while the printer opens and
        // closes its side: no echo, no line editing, bytes as they are.
        m_terminal = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        termios mode{};
        ::tcgetattr(m_terminal, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(m_terminal, TCSANOW, &mode);
        // Started only once the terminal is in raw mode, so no byte is read before then.
        m_thread = std::thread([this] { serve(); });
    }

    ~FakeDevice()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_terminal >= 0)
            ::close(m_terminal);
        if (m_master >= 0)
            ::close(m_master);
    }

    QString path() const { return m_path; }

    // Everything read, once `size` bytes have come or nothing more comes.
    QByteArray received(qsizetype size)
    {
        // Unlike FakePrinter::received, this cannot wait for a close: m_terminal keeps the
        // terminal open, so the thread ends only at m_stop. Two seconds at most, so a short result
        // fails the comparison instead of hanging.
        const Clock::time_point deadline = Clock::now() + 2s;
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(m_mutex);
                if (m_received.size() >= size)
                    break;
            }
            std::this_thread::sleep_for(5ms);
        }
        // A little longer, for bytes beyond the ones expected.
        std::this_thread::sleep_for(50ms);
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void serve()
    {
        char buffer[4096];
        while (!m_stop) {
            pollfd entry{m_master, POLLIN, 0};
            // Timeouts, errors and wake-ups without POLLIN all go round again, so only m_stop ends
            // the loop.
            if (::poll(&entry, 1, 20) <= 0 || !(entry.revents & POLLIN))
                continue;
            const ssize_t got = ::read(m_master, buffer, sizeof(buffer));
            if (got <= 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_received.append(buffer, got);
            // Replies are written to the master side, where the printer reads them from its own
            // end of the terminal. m_answers is used only by this thread.
            m_answers.due(m_received.size(), [this](const QByteArray& reply) {
                ::write(m_master, reply.constData(), static_cast<size_t>(reply.size()));
            });
        }
    }

    Answers m_answers;
    int m_master = -1;
    // The test's own open of the terminal side, apart from the printer's.
    int m_terminal = -1;
    QString m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    QByteArray m_received; // guarded by m_mutex
};

TEST(DevicePrinterTest, AsksTheStatusBeforeAndAfterTheJob)
{
    const QByteArray job = jobOf(8 * 1024);
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.name);
        FakeDevice fake(answersFor(c, job));
        // Fails this case when no pseudo-terminal could be made.
        ASSERT_FALSE(fake.path().isEmpty()) << "no pseudo-terminal";
        DevicePrinter printer(fake.path(), 500ms);
        printer.setStatusTimeout(200ms);
        const std::optional<QString> error = sendError(printer, job);
        if (c.fault.isEmpty()) {
            EXPECT_EQ(error, std::nullopt) << error.value_or(QString()).toStdString();
        } else {
            // The device path itself is the name used in the message.
            EXPECT_EQ(error, statusMessage(c, fake.path()));
        }
        const QByteArray expected = expectedReceived(c, job);
        // Waits for the expected count plus a short margin, so an extra second request would show
        // up as a mismatch.
        EXPECT_TRUE(fake.received(expected.size()) == expected);
    }
}

TEST(QueuePrinterTest, AnUnknownQueueFailsWithoutHanging)
{
    // Without a reachable CUPS scheduler this is the connection failing;
    // with one, the queue not existing. Either way an error, in bounded time.
    auto outcome = std::make_shared<std::promise<std::optional<QString>>>();
    std::future<std::optional<QString>> answer = outcome->get_future();
    // Detached rather than joined, so a hung call fails the wait below instead of hanging the test
    // run.
    std::thread([outcome] {
        QueuePrinter printer(QStringLiteral("sorvan-test-no-such-queue"), 2s);
        outcome->set_value(sendError(printer, "x"));
    }).detach();
    ASSERT_EQ(answer.wait_for(20s), std::future_status::ready) << "the print queue never answered";
    const std::optional<QString> error = answer.get();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(kCannotOpen + QStringLiteral(" sorvan-test-no-such-queue"))) << error->toStdString();
    // The queue list must not report the queue the test just failed to reach.
    EXPECT_FALSE(QueuePrinter::queues().contains(QStringLiteral("sorvan-test-no-such-queue")));
}

TEST(PrinterConfigTest, ReadsNetworkAddresses)
{
    using printing::NetworkAddress;
    struct Case
    {
        QString text;
        std::optional<NetworkAddress> expected;
    };
    // From the cases: no port means 9100, surrounding spaces are trimmed, an IPv6 host takes a
    // port only inside brackets, and a bare IPv6 address is kept whole with the default port.
    // Ports must be 1 to 65535, written in ASCII digits with no sign; an empty host, empty
    // brackets, a missing bracket or colon, and a space inside the host are all refused.
    const Case cases[] = {
        {QStringLiteral("192.168.1.50"), NetworkAddress{QStringLiteral("192.168.1.50"), 9100}},
        {QStringLiteral(" 192.168.1.50:9101 "), NetworkAddress{QStringLiteral("192.168.1.50"), 9101}},
        {QStringLiteral("printer.local:65535"), NetworkAddress{QStringLiteral("printer.local"), 65535}},
        {QStringLiteral("[fe80::1]:9100"), NetworkAddress{QStringLiteral("fe80::1"), 9100}},
        {QStringLiteral("[::1]"), NetworkAddress{QStringLiteral("::1"), 9100}},
        {QStringLiteral("fe80::1"), NetworkAddress{QStringLiteral("fe80::1"), 9100}},
        {QString(), std::nullopt},
        {QStringLiteral(":9100"), std::nullopt},
        {QStringLiteral("host:"), std::nullopt},
        {QStringLiteral("host:0"), std::nullopt},
        {QStringLiteral("host:65536"), std::nullopt},
        {QStringLiteral("host:+91"), std::nullopt},
        {QStringLiteral("host:٩١٠٠"), std::nullopt},
        {QStringLiteral("host:port"), std::nullopt},
        {QStringLiteral("[::1"), std::nullopt},
        {QStringLiteral("[::1]9100"), std::nullopt},
        {QStringLiteral("[]:9100"), std::nullopt},
        {QStringLiteral("my printer"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printing::parseNetworkAddress(c.text), c.expected) << c.text.toStdString();
}

TEST(PrinterConfigTest, MakesTheTransportOfTheKindOrRefuses)
{
    using Kind = PrinterConfig::Kind;
    struct Case
    {
        Kind kind;
        QString address;
        // Checks the dynamic type of the transport that was made.
        bool (*isRightKind)(PrinterTransport*); // null: refused
    };
    const auto network = [](PrinterTransport* t) { return dynamic_cast<NetworkPrinter*>(t) != nullptr; };
    const auto queue = [](PrinterTransport* t) { return dynamic_cast<QueuePrinter*>(t) != nullptr; };
    const auto device = [](PrinterTransport* t) { return dynamic_cast<DevicePrinter*>(t) != nullptr; };
    // The refusals cover Kind::None with a valid address, blank addresses of each kind, and a port
    // beyond 65535; all give exactly kNoPrinter.
    const Case cases[] = {
        {Kind::Network, QStringLiteral("10.0.0.7:9100"), network},
        {Kind::Queue, QStringLiteral("TM-T20"), queue},
        {Kind::Device, QStringLiteral("/dev/usb/lp0"), device},
        {Kind::None, QStringLiteral("10.0.0.7"), nullptr},
        {Kind::Network, QStringLiteral("   "), nullptr},
        {Kind::Network, QStringLiteral("10.0.0.7:99999"), nullptr},
        {Kind::Queue, QString(), nullptr},
        {Kind::Device, QStringLiteral(" "), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        PrinterConfig config;
        config.kind = c.kind;
        config.address = c.address;
        if (c.isRightKind) {
            const std::unique_ptr<PrinterTransport> transport = makeTransport(config);
            EXPECT_TRUE(c.isRightKind(transport.get()));
        } else {
            try {
                makeTransport(config);
                ADD_FAILURE() << "a transport was made";
            } catch (const PrinterError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), kNoPrinter);
            }
        }
    }
}

// A printer that records what each job sends, optionally slowly.
struct RecordingPrinters
{
    // Guards jobs, which the service's thread appends to while the test may read it.
    std::mutex mutex;
    QList<QByteArray> jobs;
    // Counts sends that have begun, including any still sleeping through delay.
    std::atomic<int> started{0};
    std::chrono::milliseconds delay{0};

    // The factory captures this, so the RecordingPrinters must outlive every service that uses it;
    // each transport it makes ignores the config.
    PrinterService::TransportFactory factory()
    {
        return [this](const PrinterConfig&) -> std::unique_ptr<PrinterTransport> {
            struct Recorder : PrinterTransport
            {
                explicit Recorder(RecordingPrinters* owner)
                    : owner(owner)
                { }
                void send(const QByteArray& bytes) override
                {
                    // Counted before the delay, so a test can see that a send has begun while it
                    // is still under way.
                    ++owner->started;
                    std::this_thread::sleep_for(owner->delay);
                    std::lock_guard lock(owner->mutex);
                    owner->jobs.append(bytes);
                }
                RecordingPrinters* owner;
            };
            return std::make_unique<Recorder>(this);
        };
    }
};

TEST(PrinterServiceTest, TheWindowKeepsRunningWhileAPrinterHangs)
{
    // 4096 on both sides, so the 1 MiB job stalls early and the 500 ms timeout is reached.
    FakePrinter fake(Behaviour::NeverRead, 4096);
    PrinterService service(nullptr, [port = fake.port()](const PrinterConfig&) -> std::unique_ptr<PrinterTransport> {
        auto printer = std::make_unique<NetworkPrinter>(QStringLiteral("127.0.0.1"), port, 500ms);
        printer->setSendBufferSize(4096);
        return printer;
    });
    // Counted on the test's thread by the timer; the count rises only if the event loop keeps
    // turning while the result is awaited.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    std::atomic<QThread*> builtOn{nullptr};
    // The builder records the thread it runs on; the checks below require it not to be the
    // application's main thread.
    auto printing = service.print(PrinterConfig(), [&builtOn] {
        builtOn = QThread::currentThread();
        return jobOf(1024 * 1024);
    });
    try {
        awaitResult(std::move(printing));
        ADD_FAILURE() << "the job was printed";
    } catch (const PrinterError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(kNoAnswer)) << e.what();
    }
    // About 50 ticks in the 500 ms wait; a blocked thread would give none.
    EXPECT_GE(ticks, 10);
    EXPECT_NE(builtOn.load(), nullptr);
    EXPECT_NE(builtOn.load(), QCoreApplication::instance()->thread());
}

TEST(PrinterServiceTest, EveryFailureArrivesAsAPrinterError)
{
    RecordingPrinters printers;
    PrinterService recording(nullptr, printers.factory());
    PrinterService real; // makeTransport
    PrinterConfig network;
    network.kind = PrinterConfig::Kind::Network;
    network.address = QStringLiteral("127.0.0.1:9100");
    bool built = false;

    struct Case
    {
        const char* name;
        PrinterService& service;
        PrinterConfig config;
        std::function<QByteArray()> build;
        QString error;
        // Whether the builder should run: true when it is the builder that throws, false when the
        // missing printer is found first.
        bool builds;
    };
    const Case cases[] = {
        {"the job cannot be built", recording, network,
         [&built]() -> QByteArray {
             built = true;
             // A plain runtime_error; the test expects it back as a PrinterError with the same
             // text.
             throw std::runtime_error("the logo cannot be read");
         },
         QStringLiteral("the logo cannot be read"), true},
        {"no printer is chosen", real, PrinterConfig(),
         [&built] {
             built = true;
             return QByteArray("x");
         },
         kNoPrinter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        built = false;
        auto printing = c.service.print(c.config, c.build);
        try {
            awaitResult(std::move(printing));
            ADD_FAILURE() << "no error";
        } catch (const PrinterError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.error);
        }
        EXPECT_EQ(built, c.builds);
    }
    // Neither case sends any bytes to the recording printer.
    EXPECT_TRUE(printers.jobs.isEmpty());
}

TEST(PrinterServiceTest, RunsJobsInTheOrderStarted)
{
    RecordingPrinters printers;
    PrinterService service(nullptr, printers.factory());
    std::vector<QCoro::Task<void>> tasks;
    // All six tasks are started before any is awaited, so the order of the recorded jobs follows
    // the calls, not the waits.
    for (int i = 0; i < 5; ++i)
        tasks.push_back(service.print(PrinterConfig(), [i] { return QByteArray::number(i); }));
    PrinterConfig drawer;
    drawer.drawerPin = 1;
    tasks.push_back(service.openDrawer(drawer));
    for (QCoro::Task<void>& task : tasks)
        awaitResult(std::move(task));
    // The drawer command is recorded as a job of its own, after the prints.
    const QList<QByteArray> expected = {"0", "1", "2", "3", "4", escpos::openDrawer(1)};
    EXPECT_EQ(printers.jobs, expected);
}

TEST(PrinterServiceTest, OpensTheDrawerOfTheConfiguredPrinter)
{
    struct Case
    {
        int pin;
        QByteArray expected;
    };
    const Case cases[] = {
        {0, escpos::openDrawer(0)},
        {1, escpos::openDrawer(1)},
    };
    PrinterService service;
    for (const Case& c : cases) {
        // A fresh fake for each case, since each fake serves one connection.
        FakePrinter fake(Behaviour::ReadAll);
        PrinterConfig config;
        config.kind = PrinterConfig::Kind::Network;
        config.address = QStringLiteral("127.0.0.1:%1").arg(fake.port());
        config.drawerPin = c.pin;
        awaitResult(service.openDrawer(config));
        // Exactly the drawer command, with no status request; received() waits for the transport
        // to close.
        EXPECT_EQ(fake.received(), c.expected) << c.pin;
    }
}

TEST(PrinterServiceTest, StoppingWithJobsPendingFailsThemWithoutCrashing)
{
    RecordingPrinters printers;
    // Long enough that the first job is still being sent when the service is destroyed.
    printers.delay = 300ms;
    std::optional<QCoro::Task<void>> running;
    std::optional<QCoro::Task<void>> pending;
    {
        PrinterService service(nullptr, printers.factory());
        running.emplace(service.print(PrinterConfig(), [] { return QByteArray("first"); }));
        pending.emplace(service.print(PrinterConfig(), [] { return QByteArray("second"); }));
        // Waits until the service's thread has begun the first send.
        while (printers.started == 0)
            std::this_thread::sleep_for(1ms);
    } // destroyed while the first job is being sent
    // The running job completes and is recorded, while the queued one fails with a PrinterError;
    // both tasks outlive the service that made them.
    EXPECT_NO_THROW(awaitResult(std::move(*running)));
    EXPECT_THROW(awaitResult(std::move(*pending)), PrinterError);
    EXPECT_EQ(printers.jobs, QList<QByteArray>{"first"});
}

} // namespace
