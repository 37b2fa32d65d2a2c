/*
 * Provides the PostgreSQL server the database tests run on. When SORVAN_TEST_PG_URL is set it
 * borrows that server; otherwise it finds initdb and pg_ctl, clears the leftovers of dead runs,
 * and starts a private server in a temporary folder that listens only on a Unix socket.
 * makeTemplate fills a database and marks it as a template, and freshDatabase clones a template
 * under a unique name for each test. A mutex in State orders these calls and the admin connection,
 * which is opened on first use. shared() makes one instance per process, and atexit stops it: the
 * private server is shut down and its folder removed, while a borrowed server only loses the
 * databases made on it.
 */
#include "pg_server.h"

#include "core/db/pg/pg_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace
{

// start creates folders with this prefix and clearLeftovers finds old ones by it, so both must use
// the same text.
constexpr char kFolderPrefix[] = "sorvan-pg-";
constexpr char kServerUser[] = "postgres";

// Never returns, so callers such as serverBinDir can end on a fail() call without a return value.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(("test PostgreSQL server: " + message).toStdString());
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The folder of initdb and pg_ctl: Debian keeps them out of PATH, under
// /usr/lib/postgresql/<major>/bin; elsewhere they are on PATH.
QString serverBinDir()
{
    const auto hasPrograms = [](const QString& folder) {
        return QFileInfo(folder + QStringLiteral("/initdb")).isExecutable()
            && QFileInfo(folder + QStringLiteral("/pg_ctl")).isExecutable();
    };
    // When this variable is set and wrong, the run stops rather than falling back to the search
    // below.
    const QString forced = qEnvironmentVariable("SORVAN_PG_BIN");
    if (!forced.isEmpty()) {
        if (!hasPrograms(forced))
            fail(QStringLiteral("SORVAN_PG_BIN is %1, which holds no initdb and pg_ctl; install the package "
                                "postgresql-15 (apt-get install postgresql-15)")
                     .arg(forced));
        return forced;
    }
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList majors = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts by number, highest first, so "15" comes before "9" even though text order would
    // reverse them; a folder name that is not a number counts as 0 and comes last.
    std::sort(majors.begin(), majors.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& major : majors) {
        const QString bin = versions.filePath(major + QStringLiteral("/bin"));
        if (hasPrograms(bin))
            return bin;
    }
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (hasPrograms(folder))
            return folder;
    }
    fail(QStringLiteral("initdb and pg_ctl were not found (looked in /usr/lib/postgresql/*/bin and PATH); "
                        "install the package postgresql-15 (apt-get install postgresql-15) or point "
                        "SORVAN_TEST_PG_URL at a server"));
}

// Where the folders go: the temporary folder, unless its path is so long
// that the socket's path would pass the system's limit of about 100 bytes.
QString baseFolder()
{
    const QString temp = QDir::tempPath();
    // The socket path adds about 38 bytes: "/sorvan-pg-XXXXXX" (17), "/socket" (7) and
    // "/.s.PGSQL.5432" (14). A 40-character temp path therefore stays near 78.
    return temp.size() <= 40 ? temp : QStringLiteral("/tmp");
}

struct CommandResult
{
    // Stays -1 when the program did not start, timed out or crashed; only a normal exit sets the
    // real code.
    int exitCode = -1;
    QString output;
};

// Runs a server program, as the server's user when the tests run as root
// (the server refuses to run as root).
CommandResult runCommand(const QString& program, const QStringList& arguments, int timeoutMs = 120'000)
{
    QProcess process;
    // Merges stderr into the output, so the failure messages built from `output` include the
    // program's errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server's user may not be allowed into the tests' own folder, and
    // initdb stops where it cannot tell its working folder.
    process.setWorkingDirectory(baseFolder());
    if (runningAsRoot()) {
        // Runs as runuser -u postgres -- program arguments….
        QStringList wrapped{QStringLiteral("-u"), QString::fromLatin1(kServerUser), QStringLiteral("--"), program};
        wrapped += arguments;
        process.start(QStringLiteral("runuser"), wrapped);
    } else {
        process.start(program, arguments);
    }
    CommandResult result;
    if (!process.waitForStarted(30'000)) {
        result.output = process.errorString();
        return result;
    }
    // On a timeout the process is killed and whatever it printed so far goes into the message.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5'000);
        result.output = QStringLiteral("timed out: ") + QString::fromLocal8Bit(process.readAll());
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return result;
}

void giveToServerUser(const QString& path)
{
    if (!runningAsRoot())
        return;
    const passwd* user = ::getpwnam(kServerUser);
    if (!user)
        fail(QStringLiteral("the tests run as root but there is no \"postgres\" user to run the server as; "
                            "install the package postgresql-15, which creates it"));
    // Hands the path to the server user's uid and gid so the server, running as that user, can
    // write there.
    if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
        fail(QStringLiteral("cannot give %1 to the postgres user").arg(path));
}

bool processAlive(qint64 pid)
{
    // A pid of 0 or below would make kill address process groups, so it never counts as alive.
    // EPERM means the process exists but belongs to another user, so it counts as alive.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    // A killed run nobody has reaped yet is still listed, as a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The state letter comes two characters after the last ')'. The last one is used because
        // the command name inside the parentheses may itself contain ')'.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && line[close + 2] == 'Z')
            return false;
    }
    return true;
}

// Servers of test runs that ended without stopping theirs (a crash, a kill)
// are stopped and their folders removed.
void clearLeftovers(const QString& binDir)
{
    QDir base(baseFolder());
    const QStringList folders =
        base.entryList({QString::fromLatin1(kFolderPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        const QString folder = base.filePath(name);
        QFile owner(folder + QStringLiteral("/owner.pid"));
        // A folder without a readable owner.pid is left alone.
        if (!owner.open(QIODevice::ReadOnly))
            continue;
        const qint64 pid = owner.readAll().trimmed().toLongLong();
        owner.close();
        // The folder's test run is still going, so its server is kept.
        if (processAlive(pid))
            continue;
        // pg_ctl is called only when the data folder shows a server pid file; the folder is
        // removed either way.
        if (QFileInfo::exists(folder + QStringLiteral("/data/postmaster.pid")))
            runCommand(binDir + QStringLiteral("/pg_ctl"),
                       {QStringLiteral("stop"), QStringLiteral("-D"), folder + QStringLiteral("/data"),
                        QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w")},
                       30'000);
        QDir(folder).removeRecursively();
    }
}

QString quoted(const QString& name)
{
    // Double-quoting makes the name an identifier that keeps its exact case.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void checkName(const QString& name)
{
    // Allows 1 to 40 lowercase letters, digits and underscores, so the name can be quoted as it
    // is, and adding "_p" and a pid stays under PostgreSQL's 63-byte identifier limit.
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9_]{1,40}$"));
    if (!valid.match(name).hasMatch())
        fail(QStringLiteral("\"%1\" is not a database name the tests use (a-z, 0-9, _)").arg(name));
}

} // namespace

struct PgTestServer::State
{
    // freshDatabase, makeTemplate, loginAddress and stop take this lock; start runs in the
    // constructor without it.
    std::mutex mutex;
    // Set only after start has made the folder; it decides whether stop shuts a server down or
    // only drops databases.
    bool own = false;
    PgAddress base; // the maintenance database's address
    QString binDir;
    QString folder; // own server: the temporary folder
    std::chrono::milliseconds initTime{0};
    std::chrono::milliseconds startTime{0};
    std::unique_ptr<PgConnection> admin;
    // Maps the caller's template name to the database that holds it; on a borrowed server the two
    // differ.
    QHash<QString, QString> templates; // name -> database
    // Every database made is listed here, but the list is only used to drop databases on a
    // borrowed server; a private server's databases go away with its folder.
    QStringList made; // databases to drop at exit (a server given by URL)
    int counter = 0;
    // Makes stop run once even if it is reached twice.
    bool stopped = false;

    void start();
    void stop();
    PgConnection& adminConnection();
};

void PgTestServer::State::start()
{
    // Runs first because clearLeftovers needs pg_ctl to stop old servers.
    binDir = serverBinDir();
    clearLeftovers(binDir);

    QByteArray pattern = QFile::encodeName(baseFolder() + QLatin1Char('/') + QLatin1String(kFolderPrefix)) + "XXXXXX";
    // mkdtemp replaces the XXXXXX and creates the folder readable only by its owner.
    if (!::mkdtemp(pattern.data()))
        fail(QStringLiteral("cannot make a temporary folder in %1").arg(baseFolder()));
    folder = QFile::decodeName(pattern);
    {
        QFile owner(folder + QStringLiteral("/owner.pid"));
        if (!owner.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write in %1").arg(folder));
        // Later runs read this pid in clearLeftovers to tell whether the folder's owner is still
        // alive.
        owner.write(QByteArray::number(static_cast<qint64>(::getpid())));
    }
    own = true;
    // When running as root the server user must own the folder, or initdb cannot write into it.
    giveToServerUser(folder);
    const QString socketDir = folder + QStringLiteral("/socket");
    const QString dataDir = folder + QStringLiteral("/data");
    QDir().mkpath(socketDir);
    giveToServerUser(socketDir);

    const auto began = std::chrono::steady_clock::now();
    const CommandResult init = runCommand(
        binDir + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), dataDir, QStringLiteral("-U"), QString::fromLatin1(kServerUser),
         QStringLiteral("--no-sync"), QStringLiteral("--no-instructions"), QStringLiteral("-E"), QStringLiteral("UTF8"),
         QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-A"), QStringLiteral("trust")});
    if (init.exitCode != 0)
        fail(QStringLiteral("initdb failed (install the package postgresql-15 if it is missing): ") + init.output);
    const auto initialised = std::chrono::steady_clock::now();
    initTime = std::chrono::duration_cast<std::chrono::milliseconds>(initialised - began);

    // One role logs in only with its password, for the tests of a refused
    // login; everyone else is trusted on the socket, which only this folder's
    // owner can reach.
    {
        QFile hba(dataDir + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write pg_hba.conf"));
        // The first matching line wins in pg_hba.conf, so the password line for kLoginRole must
        // come before the line that trusts everyone.
        hba.write(QByteArrayLiteral("local all ") + kLoginRole + " scram-sha-256\nlocal all all trust\n");
    }
    giveToServerUser(dataDir + QStringLiteral("/pg_hba.conf"));

    // -k puts the socket in the folder, and an empty listen_addresses opens no TCP port; the
    // settings that turn off durability only speed things up.
    const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c synchronous_commit=off "
                                           "-c full_page_writes=off -c max_connections=100")
                                .arg(socketDir);
    const CommandResult started =
        runCommand(binDir + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-D"), dataDir, QStringLiteral("-l"),
                    folder + QStringLiteral("/server.log"), QStringLiteral("-o"), options});
    if (started.exitCode != 0) {
        QFile log(folder + QStringLiteral("/server.log"));
        const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
        fail(QStringLiteral("pg_ctl start failed: ") + started.output + QStringLiteral("\n") + logText);
    }
    startTime = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - initialised);

    base.host = socketDir;
    // The socket file is named after the port, as .s.PGSQL.5432 in socketDir.
    base.port = 5432;
    base.database = QStringLiteral("postgres");
    base.user = QString::fromLatin1(kServerUser);
}

void PgTestServer::State::stop()
{
    std::lock_guard lock(mutex);
    if (stopped)
        return;
    stopped = true;
    if (!own) {
        // Databases made on someone else's server are removed again.
        try {
            PgConnection& db = adminConnection();
            for (auto it = templates.cbegin(); it != templates.cend(); ++it)
                db.exec(QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE false").arg(quoted(it.value())));
            for (const QString& name : std::as_const(made))
                db.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(name)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "test PostgreSQL server: cannot drop the test databases: %s\n", e.what());
        }
        admin.reset();
        return;
    }
    // Closes the admin session before the server is stopped in immediate mode.
    admin.reset();
    runCommand(binDir + QStringLiteral("/pg_ctl"),
               {QStringLiteral("stop"), QStringLiteral("-D"), folder + QStringLiteral("/data"), QStringLiteral("-m"),
                QStringLiteral("immediate"), QStringLiteral("-w")},
               30'000);
    QDir(folder).removeRecursively();
}

PgConnection& PgTestServer::State::adminConnection()
{
    // Opened on first use, to the maintenance database.
    if (!admin)
        admin = std::make_unique<PgConnection>(base);
    return *admin;
}

namespace
{

PgTestServer* g_server = nullptr;

void stopAtExit()
{
    // Deleting the server runs its destructor, which calls stop.
    delete g_server;
    g_server = nullptr;
}

} // namespace

PgTestServer& PgTestServer::shared()
{
    // Made once, stopped and freed when the process ends.
    static PgTestServer* server = [] {
        auto* made = new PgTestServer;
        g_server = made;
        std::atexit(stopAtExit);
        return made;
    }();
    return *server;
}

PgTestServer::PgTestServer()
    : m_state(std::make_unique<State>())
{
    // With a URL given, no server is started and own stays false, so stop only drops databases.
    const QByteArray url = qgetenv("SORVAN_TEST_PG_URL");
    if (!url.isEmpty()) {
        const auto address = PgAddress::fromUrl(QString::fromUtf8(url));
        if (!address)
            fail(QStringLiteral("SORVAN_TEST_PG_URL is not a postgresql:// address with a database"));
        m_state->base = *address;
        m_state->own = false;
        return;
    }
    // A failure in start throws out of the constructor, and therefore out of shared().
    m_state->start();
}

PgTestServer::~PgTestServer()
{
    if (m_state)
        m_state->stop();
}

PgAddress PgTestServer::address(const QString& database) const
{
    PgAddress address = m_state->base;
    address.database = database;
    return address;
}

PgAddress PgTestServer::freshDatabase(const QString& templateName)
{
    std::lock_guard lock(m_state->mutex);
    QString source = templateName;
    QString options;
    // Any name other than template0 must already have been made by makeTemplate in this process.
    if (templateName == QLatin1String("template0")) {
        // Copying the few files of the empty template beats logging them
        // (about 30 ms against 70 ms a database).
        options = QStringLiteral(" ENCODING 'UTF8' LOCALE 'C.UTF-8' STRATEGY FILE_COPY");
    } else {
        const auto found = m_state->templates.constFind(templateName);
        if (found == m_state->templates.constEnd())
            fail(QStringLiteral("no template \"%1\": call makeTemplate first").arg(templateName));
        source = found.value();
    }
    // The pid keeps processes that share a server apart, and the counter keeps one process's
    // databases apart: pid 4242 on its third call gives sorvan_t4242_3.
    const QString name = QStringLiteral("sorvan_t%1_%2").arg(::getpid()).arg(++m_state->counter);
    m_state->adminConnection().exec(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2%3").arg(quoted(name), quoted(source), options));
    m_state->made << name;
    return address(name);
}

void PgTestServer::makeTemplate(const QString& name, const std::function<void(DbConnection&)>& fill)
{
    checkName(name);
    std::lock_guard lock(m_state->mutex);
    // A name already made is not filled again, so tests can call this in every setup.
    if (m_state->templates.contains(name))
        return;
    // On a shared server the name is made this process's own.
    const QString database = m_state->own ? name : QStringLiteral("%1_p%2").arg(name).arg(::getpid());
    PgConnection& admin = m_state->adminConnection();
    admin.exec(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(quoted(database)));
    m_state->made << database;
    try {
        // The connection closes at the end of this block, before the database is marked as a
        // template. PostgreSQL will not copy a database that has other sessions open.
        PgConnection db(address(database));
        fill(db);
    } catch (...) {
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(database)));
        m_state->made.removeAll(database);
        throw;
    }
    admin.exec(QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE true").arg(quoted(database)));
    m_state->templates.insert(name, database);
}

bool PgTestServer::isOwn() const
{
    return m_state->own;
}

PgAddress PgTestServer::loginAddress(const QString& password) const
{
    // Only the private server has the pg_hba line for this role.
    if (!m_state->own)
        fail(QStringLiteral("the password role exists only on the server the tests start"));
    {
        std::lock_guard lock(m_state->mutex);
        PgConnection& admin = m_state->adminConnection();
        // The role is created only when missing, so repeated calls are harmless. The returned
        // address carries the caller's password, so a wrong one tests a refused login.
        admin.exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                                  "CREATE ROLE %1 LOGIN PASSWORD '%2'; END IF; END $$")
                       .arg(QLatin1String(kLoginRole), QLatin1String(kLoginPassword)));
    }
    PgAddress login = address();
    login.user = QString::fromLatin1(kLoginRole);
    login.password = password;
    return login;
}

// Measured once in start, so it stays 0 for a borrowed server, and so does startTime.
std::chrono::milliseconds PgTestServer::initTime() const
{
    return m_state->initTime;
}

std::chrono::milliseconds PgTestServer::startTime() const
{
    return m_state->startTime;
}
