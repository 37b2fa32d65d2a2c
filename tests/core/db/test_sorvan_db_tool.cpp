// sorvan-db, the command line that moves a shop to a server and back: a
// wrong call exits 2, a refused target 1 with the reason, a done copy 0 with
// its figures, and the password never appears in what it prints.
#include "core/db/database_schema.h"
#include "core/db/pg/pg_connection.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "support/pg_server.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// Placed only in the target URL; both runs of the copy test search everything the tool prints for
// it.
constexpr char kPassword[] = "s3cret-horse";

QString toolPath()
{
    // If SORVAN_BUILD_DIR is unset the path begins at /tools, and SetUp's existence check fails
    // showing that path.
    return qEnvironmentVariable("SORVAN_BUILD_DIR") + QStringLiteral("/tools/sorvan-db");
}

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// HOME and XDG_CONFIG_HOME point inside a temporary directory so the user's own settings stay out
// of the run, and PGPASSWORD is removed so the URL is the only place a password can come from.
ToolRun runTool(const QStringList& arguments, const QTemporaryDir& home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("PGPASSWORD"));
    process.setProcessEnvironment(env);
    process.start(toolPath(), arguments);
    ToolRun run;
    // After 120 s without finishing, the run comes back with exitCode -1 and empty output; a crash
    // also gives -1, so neither passes an exit-code check.
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The address as a URL with a password in it (the test server does not ask
// for one over its socket).
QString urlOf(const PgAddress& address)
{
    return QStringLiteral("postgresql://%1:%2@/%3?host=%4&port=%5")
        .arg(address.user, QString::fromLatin1(kPassword), address.database, address.host)
        .arg(address.port);
}

class SorvanDbTool : public ::testing::Test
{
protected:
    // Each test starts from a new shop file holding one customer, so a finished copy has a row to
    // count.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(toolPath())) << qPrintable(toolPath());
        SqliteConnection db(m_dir.filePath(QStringLiteral("sorvan.db")));
        createSchema(db);
        db.exec(QStringLiteral("INSERT INTO customers (name, created_at) VALUES ('سارة', '2026-12-01T10:00:00')"));
    }

    QString shopFile() const { return m_dir.filePath(QStringLiteral("sorvan.db")); }

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
};

TEST_F(SorvanDbTool, WrongCallsExitTwo)
{
    const QString url = QStringLiteral("postgresql://u@/db?host=/nowhere");
    // A call without arguments, migrate without --to, a copy command, a file on both sides, a URL
    // on both sides, a URL without a database and an unknown option must each exit 2 with a
    // message on stderr.
    const QList<QStringList> calls = {
        {},
        {QStringLiteral("migrate"), QStringLiteral("--from"), shopFile()},
        {QStringLiteral("copy"), QStringLiteral("--from"), shopFile(), QStringLiteral("--to"), url},
        {QStringLiteral("migrate"), QStringLiteral("--from"), shopFile(), QStringLiteral("--to"), shopFile()},
        {QStringLiteral("migrate"), QStringLiteral("--from"), url, QStringLiteral("--to"), url},
        {QStringLiteral("migrate"), QStringLiteral("--from"), shopFile(), QStringLiteral("--to"),
         QStringLiteral("postgresql://")},
        {QStringLiteral("migrate"), QStringLiteral("--colour")},
    };
    for (const QStringList& call : calls) {
        const ToolRun run = runTool(call, m_home);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(call.join(QLatin1Char(' ')));
        EXPECT_FALSE(run.err.isEmpty()) << qPrintable(call.join(QLatin1Char(' ')));
    }
    // Help is not a wrong call: it exits 0 and mentions PGPASSWORD.
    const ToolRun help = runTool({QStringLiteral("--help")}, m_home);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("PGPASSWORD"))) << qPrintable(help.out);
}

TEST_F(SorvanDbTool, CopiesToAnEmptyServerAndRefusesItThen)
{
    const PgAddress target = PgTestServer::shared().freshDatabase();
    const QStringList call = {QStringLiteral("migrate"), QStringLiteral("--from"), shopFile(), QStringLiteral("--to"),
                              urlOf(target)};

    // The first copy must exit 0, print a rows/s figure and the target's description, and bring
    // the one customer across.
    const ToolRun done = runTool(call, m_home);
    EXPECT_EQ(done.exitCode, 0) << qPrintable(done.err);
    EXPECT_TRUE(done.out.contains(QStringLiteral("rows/s"))) << qPrintable(done.out);
    EXPECT_TRUE(done.out.contains(target.describe())) << qPrintable(done.out);
    {
        PgConnection db(target);
        DbStatement customers = db.prepare(QStringLiteral("SELECT COUNT(*) FROM customers"));
        ASSERT_TRUE(customers.step());
        EXPECT_EQ(customers.columnInt64(0), 1);
    }

    // The same again: the server now holds the shop.
    const ToolRun refused = runTool(call, m_home);
    // The second copy of the same call finds the target filled and must exit 1, naming the reason
    // on stderr.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not empty"))) << qPrintable(refused.err);

    // Both runs' standard output and standard error are searched for the password.
    for (const ToolRun& run : {done, refused}) {
        EXPECT_FALSE(run.out.contains(QString::fromLatin1(kPassword)));
        EXPECT_FALSE(run.err.contains(QString::fromLatin1(kPassword)));
    }
}

} // namespace
