// escpos-receipt, the developer tool that writes a stored sale's receipt job:
// its bytes are exactly those the program sends, to a file or to a network
// printer, and a wrong call says why on stderr and exits non-zero.
#include "core/db/areas/data_areas.h"
#include "core/db/database_service.h"
#include "core/documents/pdf_service.h"
#include "core/printing/escpos.h"
#include "core/printing/thermal_receipt.h"
#include "support/db_fixture.h"
#include "support/shop_builders.h"
#include "support/stored.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The shop is fixed here and passed on every tool call, so the tool's receipt and the one built in
// expected() use the same shop. The fourth field is left empty.
const ReceiptShop kShop{QStringLiteral("متجر النور للملابس"), QStringLiteral("050-123-4567"),
                        QStringLiteral("شارع النيل، الجيزة"), std::nullopt, QStringLiteral("ج.م")};

QString toolPath()
{
    // The tool is found under the folder named by SORVAN_BUILD_DIR, and SetUp fails early when it
    // is not there.
    return qEnvironmentVariable("SORVAN_BUILD_DIR") + QStringLiteral("/tools/escpos-receipt");
}

struct ToolRun
{
    // -1 marks a run that timed out or crashed, so such a run can never pass as exit code 0.
    int exitCode = -1;
    QByteArray stdErr;
};

// Starts the tool with the shop given on the command line and preferences in
// an empty folder, so nothing of the user's settings reaches the receipt.
void start(QProcess& process, const QTemporaryDir& home, QStringList arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are set, so settings looked up through the home folder or through the XDG
    // config folder start empty.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(env);
    // The shop arguments go after the caller's, with --logo given an empty value.
    arguments << QStringLiteral("--shop-name") << kShop.name << QStringLiteral("--shop-phone") << kShop.phone
              << QStringLiteral("--shop-address") << kShop.address << QStringLiteral("--currency") << kShop.currency
              << QStringLiteral("--logo") << QString();
    process.start(toolPath(), arguments);
}

ToolRun finish(QProcess& process)
{
    ToolRun run;
    // On timeout the run keeps exit code -1 and an empty stderr.
    if (!process.waitForFinished(60000))
        return run;
    // A run that did not exit normally has its exit code replaced by -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.stdErr = process.readAllStandardError();
    return run;
}

class EscposReceiptTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(toolPath())) << qPrintable(toolPath());
        // One product with an L variant is sold twice at 150 with a discount of 15, which gives
        // the total of 285.
        const qint64 shirt = shop::addProduct(QStringLiteral("قميص قطن"), 150, 90, 10, {{QStringLiteral("L"), 10}});
        Sale sale;
        sale.totalAmount = 285;
        sale.discount = 15;
        sale.sellerName = QStringLiteral("سارة");
        QList<SaleItem> items{shop::line(shirt, 2, 150, shop::variantId(shirt, QStringLiteral("L")),
                                         QStringLiteral("L"), QStringLiteral("قميص قطن"))};
        // m_saleId is the id later handed to the tool with --sale, and m_sale is the same sale as
        // stored.
        m_saleId = awaitResult(DataAreas::shared().sales.insertSale(sale, items));
        // What the program reads back is what it prints.
        m_sale = awaitResult(stored::recentSales(1)).value(0);
        m_items = awaitResult(DataAreas::shared().sales.getSaleItems(m_saleId));
        // The test closes its own database connection before the tool process opens the same
        // database file.
        awaitResult(DatabaseService::instance().closeDb());
    }

    // These are the bytes the program itself builds for the stored sale, and every tool run must
    // match them exactly.
    QByteArray expected(int width, bool drawer) const
    {
        ThermalOptions options;
        options.widthDots = width;
        options.openDrawer = drawer;
        return ThermalReceipt::job(m_sale, m_items, kShop, options);
    }

    TempDatabase m_db;
    QTemporaryDir m_home;
    qint64 m_saleId = 0;
    Sale m_sale;
    QList<SaleItem> m_items;
};

TEST_F(EscposReceiptTool, WritesTheProgramsBytesForTheSale)
{
    struct Case
    {
        int width;
        bool drawer;
    };
    // Each width gets its own output file, and only the 384-dot run adds --drawer.
    for (const Case c : {Case{576, false}, Case{512, false}, Case{384, true}}) {
        SCOPED_TRACE(c.width);
        const QString out = m_home.filePath(QStringLiteral("receipt-%1.bin").arg(c.width));
        QStringList arguments{QStringLiteral("--db"),    m_db.path(),
                              QStringLiteral("--sale"),  QString::number(m_saleId),
                              QStringLiteral("--width"), QString::number(c.width),
                              QStringLiteral("--out"),   out};
        if (c.drawer)
            arguments << QStringLiteral("--drawer");
        QProcess process;
        start(process, m_home, arguments);
        const ToolRun run = finish(process);
        ASSERT_EQ(run.exitCode, 0) << run.stdErr.constData();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes, expected(c.width, c.drawer));
        // With --drawer the job ends with a pin 0 drawer pulse and then the default feed and cut.
        // Without it, the job must not end that way.
        EXPECT_EQ(bytes.endsWith(escpos::openDrawer(0) + escpos::feedAndCut()), c.drawer);
    }
}

TEST_F(EscposReceiptTool, SendsTheSameBytesToANetworkPrinter)
{
    // A printer on the loopback that reads whatever arrives until the tool ends.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The zeroed address leaves port 0, so bind takes any free port, and getsockname reads it back
    // for the tool's --to argument.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    QProcess process;
    start(process, m_home,
          {QStringLiteral("--db"), m_db.path(), QStringLiteral("--sale"), QString::number(m_saleId),
           QStringLiteral("--width"), QStringLiteral("576"), QStringLiteral("--to"),
           QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port))});
    QByteArray received;
    int connection = -1;
    QDeadlineTimer deadline(60000);
    bool open = true;
    while (open && !deadline.hasExpired()) {
        // Until a connection is accepted the listener is polled, and after that the connection
        // itself.
        pollfd wait{connection < 0 ? listener : connection, POLLIN, 0};
        // If nothing arrives within 50 ms, the loop stops only when the tool has ended without
        // ever connecting. waitForFinished(1) lets QProcess notice that the process has exited.
        if (::poll(&wait, 1, 50) <= 0) {
            if (process.state() == QProcess::NotRunning && connection < 0)
                break;
            process.waitForFinished(1);
            continue;
        }
        if (connection < 0) {
            // A failed accept leaves connection below zero, so the next round polls the listener
            // again.
            connection = ::accept(listener, nullptr, nullptr);
            continue;
        }
        char chunk[65536];
        // A read of 0 means the tool closed its end, and a negative read ends the loop the same
        // way.
        const ssize_t got = ::read(connection, chunk, sizeof(chunk));
        if (got > 0)
            received.append(chunk, got);
        else
            open = false; // the tool closed the connection
    }
    const ToolRun run = finish(process);
    // connection is still -1 when the tool never connected.
    if (connection >= 0)
        ::close(connection);
    ::close(listener);
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.constData();
    // As the program does: the printer is asked for its status first; this
    // one never answers, so the job follows as it is.
    EXPECT_EQ(received, escpos::statusRequests() + expected(576, false));
}

TEST_F(EscposReceiptTool, AWrongCallSaysWhyAndFails)
{
    const QString out = m_home.filePath(QStringLiteral("never.bin"));
    const QString id = QString::number(m_saleId);
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* said;
    };
    // Each case pairs a wrong call with a word its stderr must contain. The calls are a sale id
    // 100 past the stored one, a database file that does not exist, a width of 500, neither --out
    // nor --to, and port 99999, which is beyond the 65535 a TCP port can be.
    const Case cases[] = {
        {"no such sale",
         {QStringLiteral("--db"), m_db.path(), QStringLiteral("--sale"), QString::number(m_saleId + 100),
          QStringLiteral("--width"), QStringLiteral("576"), QStringLiteral("--out"), out},
         "no sale"},
        {"no such database",
         {QStringLiteral("--db"), m_home.filePath(QStringLiteral("missing.db")), QStringLiteral("--sale"), id,
          QStringLiteral("--width"), QStringLiteral("576"), QStringLiteral("--out"), out},
         "no database"},
        {"a width the printers do not have",
         {QStringLiteral("--db"), m_db.path(), QStringLiteral("--sale"), id, QStringLiteral("--width"),
          QStringLiteral("500"), QStringLiteral("--out"), out},
         "width"},
        {"neither a file nor a printer",
         {QStringLiteral("--db"), m_db.path(), QStringLiteral("--sale"), id, QStringLiteral("--width"),
          QStringLiteral("576")},
         "usage"},
        {"a printer address that cannot be used",
         {QStringLiteral("--db"), m_db.path(), QStringLiteral("--sale"), id, QStringLiteral("--width"),
          QStringLiteral("576"), QStringLiteral("--to"), QStringLiteral("127.0.0.1:99999")},
         "address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        start(process, m_home, c.arguments);
        const ToolRun run = finish(process);
        // Requiring an exit code above zero also rules out -1, so a timeout or crash fails the
        // case.
        EXPECT_GT(run.exitCode, 0);
        EXPECT_TRUE(run.stdErr.contains(c.said)) << run.stdErr.constData();
    }
    // No case may leave the output file behind, even those given an --out path.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
