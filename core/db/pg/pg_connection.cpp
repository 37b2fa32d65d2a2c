#include "core/db/pg/pg_connection.h"

#include "core/db/pg/pg_statement.h"

#include <libpq-fe.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// Translations kept per SQL text; far more than the program's statements.
constexpr int kTextLimit = 1024;

// Notices (an index that already exists, a transaction already open) are
// of no use to a shop; the program's own checks speak instead.
void ignoreNotice(void*, const char*)
{ }

// Waits until the connection's socket is ready for what libpq asked, or
// the deadline passes (false).
bool waitForSocket(PGconn* conn, PostgresPollingStatusType want, std::chrono::steady_clock::time_point deadline)
{
    const int socket = PQsocket(conn);
    if (socket < 0)
        return true; // libpq reports the problem on the next poll
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
#ifdef _WIN32
    WSAPOLLFD entry{};
    entry.fd = static_cast<SOCKET>(socket);
    entry.events = want == PGRES_POLLING_READING ? POLLRDNORM : POLLWRNORM;
    const int ready = WSAPoll(&entry, 1, static_cast<INT>(left.count()));
#else
    pollfd entry{};
    entry.fd = socket;
    entry.events = want == PGRES_POLLING_READING ? POLLIN : POLLOUT;
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    } while (ready < 0 && errno == EINTR);
#endif
    return ready != 0;
}

} // namespace

PgConnection::PgConnection(const PgAddress& address, std::chrono::milliseconds connectTimeout)
    : m_description(address.describe())
{
    const std::string where = "cannot connect to " + m_description.toStdString();
    // Every value lives in `texts` until the connection is started.
    std::vector<QByteArray> texts;
    std::vector<const char*> keys;
    std::vector<const char*> values;
    texts.reserve(16);
    const auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        texts.push_back(value.toUtf8());
        keys.push_back(key);
        values.push_back(texts.back().constData());
    };
    add("host", address.host);
    add("port", QString::number(address.port));
    add("dbname", address.database);
    add("user", address.user);
    add("password", address.password);
    // The wait below keeps its own deadline; libpq's limit is set to match
    // for the waits it makes by itself (PQreset). Name resolution is not
    // bounded by either.
    const auto seconds = std::max<qint64>(2, (connectTimeout.count() + 999) / 1000);
    add("connect_timeout", QString::number(seconds));
    add("application_name", QStringLiteral("sorvan"));
    add("client_encoding", QStringLiteral("UTF8"));
    // A till whose network drops notices within about half a minute.
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("10"));
    add("keepalives_interval", QStringLiteral("5"));
    add("keepalives_count", QStringLiteral("3"));
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // The connection is driven step by step so that the wait has its own
    // deadline and the server's refusal carries its SQLSTATE (verbose
    // messages), which tells a wrong password from a missing database.
    m_conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!m_conn)
        throw PgError(DbErrorKind::Unreachable, where + ": out of memory");
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    PQsetErrorVerbosity(m_conn, PQERRORS_VERBOSE);
    const auto deadline = std::chrono::steady_clock::now() + connectTimeout;
    PostgresPollingStatusType state = PQstatus(m_conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        if (!waitForSocket(m_conn, state, deadline)) {
            PQfinish(m_conn);
            m_conn = nullptr;
            throw PgError(DbErrorKind::Unreachable,
                          where + ": no answer within " + std::to_string(connectTimeout.count()) + " ms");
        }
        state = PQconnectPoll(m_conn);
    }
    if (state == PGRES_POLLING_FAILED) {
        PgError error = PgError::fromConnection(m_conn, where);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw error;
    }
    PQsetErrorVerbosity(m_conn, PQERRORS_DEFAULT);
    m_cancel = PQgetCancel(m_conn);

    // Times are stored as text by the program, so the session's zone does
    // not matter; how long a till waits for a held row does, and backslashes
    // in literals must stay themselves (LIKE ... ESCAPE '\').
    try {
        exec(QStringLiteral("SET lock_timeout = '5s'; SET standard_conforming_strings = on; "
                            "SET extra_float_digits = 1; SET DateStyle = 'ISO, YMD'"));
    } catch (...) {
        PQfreeCancel(m_cancel);
        PQfinish(m_conn);
        throw;
    }
}

PgConnection::~PgConnection()
{
    if (m_cancel)
        PQfreeCancel(m_cancel);
    if (m_conn)
        PQfinish(m_conn);
}

void PgConnection::checkUsable() const
{
    if (m_broken || PQstatus(m_conn) == CONNECTION_BAD)
        throw PgError(DbErrorKind::Unreachable,
                      "the connection to " + m_description.toStdString() + " is broken; a new one is needed");
}

PgError PgConnection::failure(const pg_result* result, const std::string& context)
{
    if (PQstatus(m_conn) == CONNECTION_BAD)
        m_broken = true;
    return PgError::fromResult(result, m_conn, context);
}

void PgConnection::exec(const QString& sql)
{
    checkUsable();
    PGresult* result = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        PgError error = failure(result, "exec");
        PQclear(result);
        throw error;
    }
    noteCommand(result);
    PQclear(result);
}

DbStatement PgConnection::prepare(const QString& sql)
{
    checkUsable();
    auto found = m_texts.constFind(sql);
    std::shared_ptr<const PgSqlText> text;
    if (found != m_texts.constEnd()) {
        text = found.value();
    } else {
        if (m_texts.size() >= kTextLimit)
            m_texts.clear();
        text = std::make_shared<const PgSqlText>(PgSqlText::translate(sql));
        m_texts.insert(sql, text);
    }
    return DbStatement(std::make_unique<PgStatement>(*this, std::move(text)));
}

namespace
{

QByteArray preparedKey(const PgSqlText& text, const std::vector<unsigned int>& types)
{
    QByteArray key = text.sql;
    key += '\0';
    for (const unsigned int type : types) {
        key += QByteArray::number(type);
        key += ',';
    }
    return key;
}

} // namespace

QByteArray PgConnection::preparedName(const PgSqlText& text, const std::vector<unsigned int>& types)
{
    const QByteArray key = preparedKey(text, types);
    ++m_uses;
    auto found = m_prepared.find(key);
    if (found != m_prepared.end()) {
        found->lastUse = m_uses;
        return found->name;
    }
    dropDeallocated();
    if (m_prepared.size() >= kPreparedLimit) {
        auto oldest = m_prepared.begin();
        for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_toDeallocate.push_back(oldest->name);
        m_prepared.erase(oldest);
    }
    const QByteArray name = "sorvan_" + QByteArray::number(++m_nextName);
    PGresult* result = PQprepare(m_conn, name.constData(), text.sql.constData(), static_cast<int>(types.size()),
                                 reinterpret_cast<const Oid*>(types.data()));
    if (!result || PQresultStatus(result) != PGRES_COMMAND_OK) {
        PgError error = failure(result, "prepare");
        PQclear(result);
        throw error;
    }
    PQclear(result);
    m_prepared.insert(key, Prepared{name, m_uses});
    return name;
}

void PgConnection::forgetPrepared(const PgSqlText& text, const std::vector<unsigned int>& types)
{
    const auto found = m_prepared.constFind(preparedKey(text, types));
    if (found == m_prepared.constEnd())
        return;
    m_toDeallocate.push_back(found->name);
    m_prepared.erase(found);
}

void PgConnection::dropDeallocated()
{
    // A failed DEALLOCATE inside a transaction would end the caller's
    // transaction, so dropped statements wait until none is open.
    if (m_toDeallocate.empty() || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    QByteArray sql;
    for (const QByteArray& name : m_toDeallocate)
        sql += "DEALLOCATE " + name + ";";
    m_toDeallocate.clear();
    PGresult* result = PQexec(m_conn, sql.constData());
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok) {
        PgError error = failure(result, "deallocate");
        PQclear(result);
        throw error;
    }
    PQclear(result);
}

void PgConnection::noteCommand(const pg_result* result)
{
    const char* status = PQcmdStatus(const_cast<PGresult*>(result));
    if (!status)
        return;
    const bool insert = std::strncmp(status, "INSERT", 6) == 0;
    if (insert || std::strncmp(status, "UPDATE", 6) == 0 || std::strncmp(status, "DELETE", 6) == 0
        || std::strncmp(status, "MERGE", 5) == 0) {
        m_changes = std::atoi(PQcmdTuples(const_cast<PGresult*>(result)));
        m_inserted = m_inserted || insert;
    }
}

qint64 PgConnection::lastInsertRowId()
{
    checkUsable();
    if (!m_inserted)
        return 0;
    PGresult* result = PQexec(m_conn, "SELECT lastval()");
    if (!result || PQresultStatus(result) != PGRES_TUPLES_OK) {
        // 55000: no sequence advanced in this session (an insert into a
        // table without one); outside a transaction nothing was harmed.
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (state && std::strcmp(state, "55000") == 0 && isAutocommit()) {
            PQclear(result);
            return 0;
        }
        PgError error = failure(result, "lastInsertRowId");
        PQclear(result);
        throw error;
    }
    const qint64 id = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
    PQclear(result);
    return id;
}

int PgConnection::changes() const
{
    return m_changes;
}

bool PgConnection::isAutocommit() const
{
    // A lost session's transaction ended with it on the server: there is
    // nothing left to roll back.
    if (m_broken || PQstatus(m_conn) == CONNECTION_BAD)
        return true;
    return PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

void PgConnection::cancel()
{
    if (!m_cancel)
        return;
    // The answer to the request comes as the running statement's error; a
    // request that finds nothing running changes nothing.
    char message[256];
    PQcancel(m_cancel, message, sizeof message);
}

int PgConnection::serverVersionNumber() const
{
    return PQserverVersion(m_conn);
}

QString PgConnection::serverVersion() const
{
    const char* text = PQparameterStatus(m_conn, "server_version");
    const QString version = QString::fromUtf8(text ? text : "");
    return version.section(QLatin1Char(' '), 0, 0);
}
