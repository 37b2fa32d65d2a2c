#pragma once
// One session on a shop's PostgreSQL server, over libpq. Statements are
// prepared on the server once per SQL text and kind of bound values and
// reused; the program's SQLite-style parameters are renumbered for the
// server on the way. Each session waits at most five seconds for a row
// another till holds (lock_timeout) unless a transaction asks otherwise.
//
// Bound integers go to the server as bigint, reals as double precision and
// bytes as bytea; a text or a NULL goes without a type, and the server gives
// it the one its place asks for, much as SQLite's column affinity does.
// Where nothing in the statement tells ("? IS NULL" alone) the text says
// CAST(? AS text), which both engines read. A function that takes a 32-bit
// int (substr's start) needs CAST(? AS int) around a bound integer. The
// server-side statement is made on the first run, so a mistake in the SQL
// is reported by step() or execute(), not by prepare().
//
// Once the server is lost (the network, a restart, the session ended by an
// administrator) the connection is broken for good: every call throws a
// DbError of kind Unreachable and the owner makes a new connection.
//
// A connection is used by one thread at a time; cancel() may come from any.
#include "core/db/engine/db_connection.h"
#include "core/db/pg/pg_address.h"
#include "core/db/pg/pg_error.h"
#include "core/db/pg/pg_sql_text.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

struct pg_cancel;

class PgConnection final : public DbConnection
{
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    // Server-side statements kept per session; the least recently used one
    // beyond this is dropped on the server.
    static constexpr int kPreparedLimit = 256;

    // Connects and sets the session up; throws PgError (Unreachable,
    // AuthFailed, CantOpen) naming address.describe(), never the password.
    explicit PgConnection(const PgAddress& address, std::chrono::milliseconds connectTimeout = kConnectTimeout);
    ~PgConnection() override;

    Engine engine() const override { return Engine::Postgres; }
    void exec(const QString& sql) override;
    DbStatement prepare(const QString& sql) override;
    // lastval(): the value the last sequence this session advanced gave, 0
    // before the session inserted anything.
    qint64 lastInsertRowId() override;
    int changes() const override;
    // True outside a transaction, and on a broken connection (the server
    // ended its transaction with the session).
    bool isAutocommit() const override;
    void cancel() override;

    bool isBroken() const { return m_broken; }
    // 150018 for 15.18.
    int serverVersionNumber() const;
    // "15.18".
    QString serverVersion() const;
    // The address without the password, for messages.
    QString describe() const { return m_description; }

private:
    friend class PgStatement;

    struct Prepared
    {
        QByteArray name;
        quint64 lastUse = 0;
    };

    // Throws Unreachable once the connection broke.
    void checkUsable() const;
    // The error of a failed call; marks the connection broken when it is.
    PgError failure(const pg_result* result, const std::string& context);
    // The server-side statement for `text` with these parameter types (0
    // where the server infers it), prepared on first use.
    QByteArray preparedName(const PgSqlText& text, const std::vector<unsigned int>& types);
    // Forgets the server-side statement of this text and types (a plan the
    // server can no longer use); it is prepared again on the next run.
    void forgetPrepared(const PgSqlText& text, const std::vector<unsigned int>& types);
    // Notes what a finished command changed (changes(), an insert seen).
    void noteCommand(const pg_result* result);
    void dropDeallocated();

    pg_conn* m_conn = nullptr;
    pg_cancel* m_cancel = nullptr;
    QString m_description;
    bool m_broken = false;
    int m_changes = 0;
    bool m_inserted = false;
    quint64 m_uses = 0;
    quint64 m_nextName = 0;
    QHash<QString, std::shared_ptr<const PgSqlText>> m_texts;
    QHash<QByteArray, Prepared> m_prepared;
    std::vector<QByteArray> m_toDeallocate;
};
