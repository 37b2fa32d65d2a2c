// The server engine's connection: values going to the server and back with
// their kinds, the program's parameter forms, the kept server-side
// statements, and each way a server refuses or fails sorted into its kind.
#include "core/db/pg/pg_connection.h"
#include "core/db/pg/pg_sql_text.h"
#include "support/pg_server.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

qint64 scalarInt(DbConnection& db, const QString& sql)
{
    DbStatement select = db.prepare(sql);
    EXPECT_TRUE(select.step()) << sql.toStdString();
    return select.columnInt64(0);
}

// Runs `work` and gives the DbError it threw; fails the test when it threw
// nothing.
std::optional<DbError> errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was thrown";
    return std::nullopt;
}

// Waits, up to ten seconds, until `condition` holds.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

class PgConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_address = PgTestServer::shared().freshDatabase();
        m_db = std::make_unique<PgConnection>(m_address);
    }

    PgConnection& db() { return *m_db; }
    // Another session on the same database (another till).
    std::unique_ptr<PgConnection> secondTill() { return std::make_unique<PgConnection>(m_address); }

    PgAddress m_address;
    std::unique_ptr<PgConnection> m_db;
};

TEST(PgSqlText, ParametersAreNumberedAsSqliteNumbersThem)
{
    struct Case
    {
        const char* sql;
        const char* expected;
        QStringList names;
    };
    const Case cases[] = {
        {"SELECT ?, ?", "SELECT $1, $2", {"", ""}},
        {"SELECT ?2, ?1, ?", "SELECT $2, $1, $3", {"", "", ""}},
        {"SELECT ?, ?5, ?", "SELECT $1, $5, $6", {"", "", "", "", "", ""}},
        {"SELECT :a, :b, :a", "SELECT $1, $2, $1", {"a", "b"}},
        {"SELECT ?2, :x", "SELECT $2, $3", {"", "", "x"}},
        {"WHERE name >= :after_name AND id > :afterId", "WHERE name >= $1 AND id > $2", {"after_name", "afterId"}},
        // Literals, quoted names, comments and bodies keep their marks.
        {"SELECT 'a ? :b', ?", "SELECT 'a ? :b', $1", {""}},
        {"SELECT 'it''s ?', :v", "SELECT 'it''s ?', $1", {"v"}},
        {"SELECT E'\\' ?', ?", "SELECT E'\\' ?', $1", {""}},
        {"SELECT '\\', ?", "SELECT '\\', $1", {""}},
        {"SELECT \"c?\" FROM t WHERE \"x:y\" = ?", "SELECT \"c?\" FROM t WHERE \"x:y\" = $1", {""}},
        {"SELECT ? -- what? :no\n, ?", "SELECT $1 -- what? :no\n, $2", {"", ""}},
        {"SELECT /* ? /* :n */ ? */ ?", "SELECT /* ? /* :n */ ? */ $1", {""}},
        {"SELECT $$ ? :x $$, $q$?$q$, ?", "SELECT $$ ? :x $$, $q$?$q$, $1", {""}},
        {"SELECT ?::text, x::bigint", "SELECT $1::text, x::bigint", {""}},
        {"SELECT :اسم", "SELECT $1", {"اسم"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const PgSqlText text = PgSqlText::translate(QString::fromUtf8(c.sql));
        EXPECT_EQ(text.sql.toStdString(), std::string(c.expected));
        EXPECT_EQ(text.parameterCount, c.names.size());
        EXPECT_EQ(text.names, c.names);
    }
}

TEST(PgAddress, FromUrl)
{
    struct Case
    {
        const char* url;
        std::optional<PgAddress> expected;
    };
    const auto address = [](QString host, int port, QString database, QString user, QString password) {
        return PgAddress{host, port, database, user, password};
    };
    const Case cases[] = {
        {"postgresql://till:secret@shop.local:5433/sorvan", address("shop.local", 5433, "sorvan", "till", "secret")},
        {"postgres://till@10.0.0.5/sorvan", address("10.0.0.5", 5432, "sorvan", "till", "")},
        {"postgresql://t%40a:p%3Aw%2Fd%40x@host/my%20shop", address("host", 5432, "my shop", "t@a", "p:w/d@x")},
        {"postgresql://till:%D8%B3%D8%B1@host/db", address("host", 5432, "db", "till", "سر")},
        {"postgresql://[::1]:6000/db", address("::1", 6000, "db", "", "")},
        {"postgresql://till@/db?host=/run/postgresql", address("/run/postgresql", 5432, "db", "till", "")},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/db", address("/var/run/postgresql", 5432, "db", "", "")},
        {"postgresql://host/db?port=5434&user=a&password=b", address("host", 5434, "db", "a", "b")},
        {"POSTGRESQL://host/db", address("host", 5432, "db", "", "")},
        // Not an address the program can use.
        {"postgresql://host", std::nullopt},
        {"postgresql://host/", std::nullopt},
        {"mysql://host/db", std::nullopt},
        {"host/db", std::nullopt},
        {"postgresql://host:0/db", std::nullopt},
        {"postgresql://host:70000/db", std::nullopt},
        {"postgresql://host:abc/db", std::nullopt},
        {"postgresql://u:%zz@host/db", std::nullopt},
        {"postgresql://host/db?sslmode=require", std::nullopt},
        {"postgresql://[::1/db", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PgAddress::fromUrl(QString::fromUtf8(c.url)), c.expected);
    }
}

TEST(PgAddress, DescribeLeavesThePasswordOut)
{
    const PgAddress address{QStringLiteral("shop.local"), 5433, QStringLiteral("sorvan"), QStringLiteral("till"),
                            QStringLiteral("s3cret-word")};
    EXPECT_EQ(address.describe(), QStringLiteral("till@shop.local:5433/sorvan"));
}

TEST_F(PgConnectionTest, ValuesComeBackWithTheirKind)
{
    struct Case
    {
        const char* name;
        QVariant value;
        DbType type;
    };
    const double negativeZero = -0.0;
    const Case cases[] = {
        {"zero", QVariant(qint64(0)), DbType::Integer},
        {"int64 max", QVariant(std::numeric_limits<qint64>::max()), DbType::Integer},
        {"int64 min", QVariant(std::numeric_limits<qint64>::min()), DbType::Integer},
        {"0.1 + 0.2", QVariant(0.1 + 0.2), DbType::Float},
        {"-0.0", QVariant(negativeZero), DbType::Float},
        {"largest double", QVariant(std::numeric_limits<double>::max()), DbType::Float},
        {"smallest subnormal", QVariant(std::numeric_limits<double>::denorm_min()), DbType::Float},
        {"infinity", QVariant(-std::numeric_limits<double>::infinity()), DbType::Float},
        {"Arabic text", QVariant(QStringLiteral("قميص قطن أزرق – مقاس ٤٢")), DbType::Text},
        {"empty text", QVariant(QStringLiteral("")), DbType::Text},
        {"marks", QVariant(QStringLiteral("it's \"quoted\" \\ ? :x $1 %_")), DbType::Text},
        {"bytes with zeros", QVariant(QByteArray("\x00\xff\x01\x00'\\", 6)), DbType::Blob},
        {"empty bytes", QVariant(QByteArray("")), DbType::Blob},
        {"null", QVariant(), DbType::Null},
        {"bool binds as 1", QVariant(true), DbType::Integer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbStatement select = db().prepare(QStringLiteral("SELECT ?"));
        select.bind(1, c.value);
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnType(0), c.type);
        const QVariant back = select.columnValue(0);
        if (c.value.metaType().id() == QMetaType::Bool) {
            EXPECT_EQ(back, QVariant(qlonglong(1)));
        } else if (c.type == DbType::Float) {
            ASSERT_EQ(back.metaType().id(), QMetaType::Double);
            EXPECT_EQ(back.toDouble(), c.value.toDouble());
            EXPECT_EQ(std::signbit(back.toDouble()), std::signbit(c.value.toDouble()));
        } else if (c.type == DbType::Null) {
            EXPECT_TRUE(back.isNull());
        } else {
            EXPECT_EQ(back, c.value);
        }
        EXPECT_FALSE(select.step());
    }
}

TEST_F(PgConnectionTest, ServerTypesReadAsTheProgramsKinds)
{
    db().exec(QStringLiteral("CREATE TABLE n (i bigint, r double precision)"));
    db().exec(QStringLiteral("INSERT INTO n VALUES (2, 0.5), (3, 0.25), (9223372036854775807, 0.25)"));
    struct Case
    {
        const char* sql;
        DbType type;
        QVariant value;
    };
    const Case cases[] = {
        {"SELECT 7::int2", DbType::Integer, qlonglong(7)},
        {"SELECT -7::int4", DbType::Integer, qlonglong(-7)},
        {"SELECT 26::oid", DbType::Integer, qlonglong(26)},
        {"SELECT 1.5::float4", DbType::Float, 1.5},
        {"SELECT SUM(i) FROM n WHERE i < 10", DbType::Integer, qlonglong(5)},
        {"SELECT SUM(r) FROM n", DbType::Float, 1.0},
        {"SELECT SUM(i) FROM n", DbType::Float, 9223372036854775812.0},
        {"SELECT AVG(i) FROM n WHERE i < 10", DbType::Float, 2.5},
        {"SELECT 12.50::numeric", DbType::Float, 12.5},
        {"SELECT 'NaN'::numeric", DbType::Float, QVariant()},
        {"SELECT COUNT(*) FROM n", DbType::Integer, qlonglong(3)},
        {"SELECT true", DbType::Integer, qlonglong(1)},
        {"SELECT 1 > 2", DbType::Integer, qlonglong(0)},
        {"SELECT '\\x00ff'::bytea", DbType::Blob, QByteArray("\x00\xff", 2)},
        {"SELECT 'نص'::varchar", DbType::Text, QStringLiteral("نص")},
        {"SELECT DATE '2026-12-18'", DbType::Text, QStringLiteral("2026-12-18")},
        {"SELECT SUM(i) FROM n WHERE i < 0", DbType::Null, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        DbStatement select = db().prepare(QString::fromUtf8(c.sql));
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnType(0), c.type);
        if (c.value.isValid()) {
            EXPECT_EQ(select.columnValue(0), c.value);
        }
    }
}

TEST_F(PgConnectionTest, ReadsConvertBetweenKindsAsSqliteDoes)
{
    DbStatement select = db().prepare(QStringLiteral("SELECT -2.75::float8, 42::int8, '12abc'::text, 2.5::float8, "
                                                     "NULL::int8, 1e300::float8"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnInt64(0), -2); // toward zero
    EXPECT_EQ(select.columnText(0), QStringLiteral("-2.75"));
    EXPECT_EQ(select.columnDouble(1), 42.0);
    EXPECT_EQ(select.columnText(1), QStringLiteral("42"));
    EXPECT_EQ(select.columnInt64(2), 12);
    EXPECT_EQ(select.columnInt64(3), 2);
    EXPECT_EQ(select.columnInt64(4), 0);
    EXPECT_TRUE(select.columnText(4).isNull());
    EXPECT_EQ(select.columnInt64(5), std::numeric_limits<qint64>::max());
}

TEST_F(PgConnectionTest, MarksInsideLiteralsAreNotParameters)
{
    struct Case
    {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT 'a ? b :c' || ?", "a ? b :cx"},
        {"SELECT 'it''s ?' || ?", "it's ?x"},
        {"SELECT '\\' || ?", "\\x"},
        {"SELECT E'\\'?' || ?", "'?x"},
        {"SELECT $$ ? :y $$ || ?", " ? :y x"},
        {"SELECT /* ? :z */ ? -- ? :w\n", "x"},
        {"SELECT ?::text || '::x'", "x::x"},
        {"SELECT \"c?\" FROM (SELECT ?::text AS \"c?\") s", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        DbStatement select = db().prepare(QString::fromUtf8(c.sql));
        EXPECT_EQ(select.parameterCount(), 1);
        select.bind(1, QStringLiteral("x"));
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnText(0), QString::fromUtf8(c.expected));
    }
}

TEST_F(PgConnectionTest, NamedAndNumberedParametersBind)
{
    DbStatement named = db().prepare(QStringLiteral("SELECT :a + :b * :a, :b"));
    EXPECT_EQ(named.parameterCount(), 2);
    named.bindNamed({{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}});
    ASSERT_TRUE(named.step());
    EXPECT_EQ(named.columnInt64(0), 8);
    EXPECT_EQ(named.columnInt64(1), 3);

    DbStatement missing = db().prepare(QStringLiteral("SELECT :a, :b"));
    EXPECT_THROW(missing.bindNamed({{QStringLiteral("a"), 1}}), DbError);

    DbStatement numbered = db().prepare(QStringLiteral("SELECT ?2 - ?1, ?"));
    numbered.bindAll(10, 3, 5);
    ASSERT_TRUE(numbered.step());
    EXPECT_EQ(numbered.columnInt64(0), -7);
    EXPECT_EQ(numbered.columnInt64(1), 5);

    // A number the text skips is still a parameter, NULL unless bound.
    DbStatement gap = db().prepare(QStringLiteral("SELECT ?3, CAST(?1 AS text) IS NULL"));
    EXPECT_EQ(gap.parameterCount(), 3);
    gap.bind(3, QStringLiteral("third"));
    ASSERT_TRUE(gap.step());
    EXPECT_EQ(gap.columnText(0), QStringLiteral("third"));
    EXPECT_EQ(gap.columnInt64(1), 1);

    EXPECT_THROW(numbered.bind(4, 1), DbError);
    EXPECT_THROW(numbered.bind(0, 1), DbError);
}

TEST_F(PgConnectionTest, StatementsRunAgainWithTheirBindings)
{
    db().exec(QStringLiteral("CREATE TABLE t (id bigserial PRIMARY KEY, v bigint)"));
    DbStatement insert = db().prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)"));
    for (qint64 v : {10, 20, 30}) {
        insert.bind(1, v);
        EXPECT_EQ(insert.execute(), 1);
        insert.reset();
    }
    DbStatement select = db().prepare(QStringLiteral("SELECT v FROM t WHERE v >= ? ORDER BY v"));
    select.bind(1, 20);
    QList<qint64> first;
    while (select.step())
        first << select.columnInt64(0);
    // Past its end a statement starts over, as SQLite's does.
    QList<qint64> second;
    while (select.step())
        second << select.columnInt64(0);
    EXPECT_EQ(first, (QList<qint64>{20, 30}));
    EXPECT_EQ(second, first);
    // reset() keeps the binding; clearBindings() makes it NULL.
    select.reset();
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnInt64(0), 20);
    select.reset();
    select.clearBindings();
    EXPECT_FALSE(select.step());
}

TEST_F(PgConnectionTest, ChangesInsertIdAndTransactionState)
{
    EXPECT_EQ(db().lastInsertRowId(), 0);
    db().exec(QStringLiteral("CREATE TABLE t (id bigserial PRIMARY KEY, v bigint)"));
    DbStatement insert = db().prepare(QStringLiteral("INSERT INTO t (v) VALUES (1), (2), (3) RETURNING id"));
    QList<qint64> ids;
    while (insert.step())
        ids << insert.columnInt64(0);
    EXPECT_EQ(db().changes(), 3);
    EXPECT_EQ(db().lastInsertRowId(), ids.last());

    DbStatement update = db().prepare(QStringLiteral("UPDATE t SET v = v + 1 WHERE v >= ?"));
    update.bind(1, 2);
    EXPECT_EQ(update.execute(), 2);
    // A read leaves the count of the last change as it was.
    EXPECT_EQ(scalarInt(db(), QStringLiteral("SELECT COUNT(*) FROM t")), 3);
    EXPECT_EQ(db().changes(), 2);

    EXPECT_TRUE(db().isAutocommit());
    db().exec(QStringLiteral("BEGIN"));
    EXPECT_FALSE(db().isAutocommit());
    EXPECT_THROW(db().exec(QStringLiteral("SELECT * FROM no_such_table")), DbError);
    EXPECT_FALSE(db().isAutocommit()); // the failed transaction is still open
    db().exec(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(db().isAutocommit());
}

int preparedOnServer(DbConnection& db, const QString& like)
{
    DbStatement count =
        db.prepare(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE ?"));
    count.bind(1, like);
    count.step();
    return count.columnInt(0);
}

TEST_F(PgConnectionTest, ServerStatementsAreKeptPerTextAndKindOfValue)
{
    const QString sql = QStringLiteral("SELECT ? AS kept_statement");
    for (int i = 0; i < 3; ++i) {
        DbStatement select = db().prepare(sql);
        select.bind(1, i);
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnInt64(0), i);
    }
    EXPECT_EQ(preparedOnServer(db(), QStringLiteral("%kept_statement%")), 1);

    // A text bound where an integer was is another statement on the server.
    DbStatement text = db().prepare(sql);
    text.bind(1, QStringLiteral("نص"));
    ASSERT_TRUE(text.step());
    EXPECT_EQ(text.columnType(0), DbType::Text);
    EXPECT_EQ(preparedOnServer(db(), QStringLiteral("%kept_statement%")), 2);

    // Beyond the limit the least recently used are dropped on the server,
    // and a dropped one is prepared again when it is needed.
    for (int i = 0; i < PgConnection::kPreparedLimit + 20; ++i)
        EXPECT_EQ(scalarInt(db(), QStringLiteral("SELECT %1 AS many").arg(i)), i);
    EXPECT_EQ(scalarInt(db(), QStringLiteral("SELECT 0 AS many")), 0);
    EXPECT_LE(preparedOnServer(db(), QStringLiteral("%")), PgConnection::kPreparedLimit + 1);
    EXPECT_GE(preparedOnServer(db(), QStringLiteral("%many%")), PgConnection::kPreparedLimit - 10);
}

TEST_F(PgConnectionTest, KeptStatementFollowsATableThatChanged)
{
    db().exec(QStringLiteral("CREATE TABLE s (a bigint); INSERT INTO s VALUES (1)"));
    const QString sql = QStringLiteral("SELECT * FROM s");
    {
        DbStatement select = db().prepare(sql);
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.columnCount(), 1);
    }
    db().exec(QStringLiteral("ALTER TABLE s ADD COLUMN b text DEFAULT 'x'"));
    DbStatement select = db().prepare(sql);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnCount(), 2);
    EXPECT_EQ(select.columnText(1), QStringLiteral("x"));
}

TEST_F(PgConnectionTest, RefusalsOfTheServerAreSorted)
{
    db().exec(QStringLiteral("CREATE TABLE people (id bigint PRIMARY KEY, code text NOT NULL, "
                             "CONSTRAINT people_code_key UNIQUE (code), CONSTRAINT people_id_positive CHECK (id > 0));"
                             "CREATE TABLE items (id bigint PRIMARY KEY, person_id bigint REFERENCES people (id));"
                             "INSERT INTO people VALUES (1, 'A')"));
    struct Case
    {
        const char* name;
        const char* sql;
        DbErrorKind kind;
        const char* sqlstate;
        const char* constraint;
    };
    const Case cases[] = {
        {"unique", "INSERT INTO people VALUES (2, 'A')", DbErrorKind::Constraint, "23505", "people_code_key"},
        {"primary key", "INSERT INTO people VALUES (1, 'B')", DbErrorKind::Constraint, "23505", "people_pkey"},
        {"not null", "INSERT INTO people VALUES (3, NULL)", DbErrorKind::Constraint, "23502", ""},
        {"check", "INSERT INTO people VALUES (-1, 'C')", DbErrorKind::Constraint, "23514", "people_id_positive"},
        {"foreign key", "INSERT INTO items VALUES (1, 99)", DbErrorKind::Constraint, "23503", "items_person_id_fkey"},
        {"syntax", "SELEC 1", DbErrorKind::Other, "42601", ""},
        {"no such table", "SELECT * FROM no_such_table", DbErrorKind::Other, "42P01", ""},
        {"division by zero", "SELECT 1 / 0", DbErrorKind::Other, "22012", ""},
        {"read only", "SET TRANSACTION READ ONLY; INSERT INTO people VALUES (5, 'E')", DbErrorKind::ReadOnly, "25006",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Through a statement and through exec alike.
        for (const bool prepared : {true, false}) {
            try {
                if (prepared && !QByteArray(c.sql).contains(';'))
                    db().prepare(QString::fromUtf8(c.sql)).execute();
                else
                    db().exec(QString::fromUtf8(c.sql));
                ADD_FAILURE() << "no error";
            } catch (const PgError& e) {
                EXPECT_EQ(e.kind(), c.kind) << e.what();
                EXPECT_EQ(e.sqlstate(), c.sqlstate);
                EXPECT_EQ(e.constraint(), c.constraint);
            }
        }
    }
    // None of them left the connection unusable.
    EXPECT_FALSE(db().isBroken());
    EXPECT_EQ(scalarInt(db(), QStringLiteral("SELECT COUNT(*) FROM people")), 1);
}

TEST_F(PgConnectionTest, ARowHeldLongerThanTheLockWaitEndsWithLockTimeout)
{
    db().exec(
        QStringLiteral("CREATE TABLE stock (id bigint PRIMARY KEY, pieces bigint); INSERT INTO stock VALUES (1, 5)"));
    auto other = secondTill();
    other->exec(QStringLiteral("BEGIN; SELECT * FROM stock WHERE id = 1 FOR UPDATE"));
    db().exec(QStringLiteral("SET lock_timeout = '100ms'"));
    const auto error = errorOf([&] { db().exec(QStringLiteral("UPDATE stock SET pieces = pieces - 1 WHERE id = 1")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DbErrorKind::LockTimeout) << error->what();
    other->exec(QStringLiteral("ROLLBACK"));
    db().exec(QStringLiteral("UPDATE stock SET pieces = pieces - 1 WHERE id = 1"));
}

TEST_F(PgConnectionTest, ADeadlockBetweenTwoTillsEndsOneWithConflict)
{
    db().exec(QStringLiteral("CREATE TABLE stock (id bigint PRIMARY KEY, pieces bigint); "
                             "INSERT INTO stock VALUES (1, 5), (2, 5)"));
    auto other = secondTill();
    // Only the second till looks for the deadlock (soon); the first waits.
    db().exec(QStringLiteral("SET deadlock_timeout = '60s'"));
    other->exec(QStringLiteral("SET deadlock_timeout = '50ms'"));
    const qint64 firstPid = scalarInt(db(), QStringLiteral("SELECT pg_backend_pid()"));
    db().exec(QStringLiteral("BEGIN; UPDATE stock SET pieces = pieces - 1 WHERE id = 1"));
    other->exec(QStringLiteral("BEGIN; UPDATE stock SET pieces = pieces - 1 WHERE id = 2"));

    std::optional<std::string> firstFailure;
    std::thread first([&] {
        try {
            db().exec(QStringLiteral("UPDATE stock SET pieces = pieces - 1 WHERE id = 2"));
            db().exec(QStringLiteral("COMMIT"));
        } catch (const std::exception& e) {
            firstFailure = e.what();
        }
    });
    auto watcher = secondTill();
    const bool waiting = eventually([&] {
        DbStatement lockWait = watcher->prepare(
            QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND wait_event_type = 'Lock'"));
        lockWait.bind(1, firstPid);
        return lockWait.step() && lockWait.columnInt64(0) == 1;
    });
    std::optional<DbError> error;
    if (waiting)
        error = errorOf([&] { other->exec(QStringLiteral("UPDATE stock SET pieces = pieces - 1 WHERE id = 1")); });
    other->exec(QStringLiteral("ROLLBACK"));
    first.join();
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DbErrorKind::Conflict) << error->what();
    EXPECT_FALSE(firstFailure) << *firstFailure;
    EXPECT_EQ(scalarInt(db(), QStringLiteral("SELECT SUM(pieces) FROM stock")), 8);
}

TEST_F(PgConnectionTest, CancelFromAnotherThreadStopsTheRunningStatement)
{
    const qint64 pid = scalarInt(db(), QStringLiteral("SELECT pg_backend_pid()"));
    std::optional<DbError> error;
    std::thread report(
        [&] { error = errorOf([&] { db().prepare(QStringLiteral("SELECT pg_sleep(60)")).execute(); }); });
    auto watcher = secondTill();
    const bool running = eventually([&] {
        DbStatement active = watcher->prepare(QStringLiteral(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND state = 'active' AND query LIKE '%pg_sleep%'"));
        active.bind(1, pid);
        return active.step() && active.columnInt64(0) == 1;
    });
    db().cancel();
    report.join();
    ASSERT_TRUE(running);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DbErrorKind::Cancelled) << error->what();
    // The connection goes on.
    EXPECT_FALSE(db().isBroken());
    EXPECT_EQ(scalarInt(db(), QStringLiteral("SELECT 1")), 1);
}

TEST_F(PgConnectionTest, AnEndedSessionLeavesTheConnectionBroken)
{
    const qint64 pid = scalarInt(db(), QStringLiteral("SELECT pg_backend_pid()"));
    db().exec(QStringLiteral("BEGIN"));
    auto other = secondTill();
    DbStatement terminate = other->prepare(QStringLiteral("SELECT pg_terminate_backend(?::int, 10000)"));
    terminate.bind(1, pid);
    ASSERT_TRUE(terminate.step());
    ASSERT_EQ(terminate.columnInt64(0), 1);

    const auto first = errorOf([&] { scalarInt(db(), QStringLiteral("SELECT 1")); });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), DbErrorKind::Unreachable) << first->what();
    EXPECT_TRUE(db().isBroken());
    // The transaction ended with the session: nothing is left to roll back.
    EXPECT_TRUE(db().isAutocommit());
    // Every later call says the same without reaching for the server.
    const std::function<void()> calls[] = {
        [&] { db().exec(QStringLiteral("SELECT 1")); },
        [&] { db().prepare(QStringLiteral("SELECT 2")); },
        [&] { db().lastInsertRowId(); },
    };
    for (const auto& call : calls) {
        const auto later = errorOf(call);
        ASSERT_TRUE(later);
        EXPECT_EQ(later->kind(), DbErrorKind::Unreachable);
    }
}

// A TCP port that takes connections and never answers them (a server that
// hangs, a firewall that swallows packets).
class SilentPort
{
public:
    SilentPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(m_socket); }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A port nothing listens on: taken from the system, then given back.
int closedPort()
{
    SilentPort taken;
    return taken.port();
}

TEST(PgConnect, FailuresToConnectAreSorted)
{
    PgTestServer& server = PgTestServer::shared();
    SilentPort silent;
    struct Case
    {
        const char* name;
        PgAddress address;
        DbErrorKind kind;
    };
    std::vector<Case> cases = {
        {"missing database", server.address(QStringLiteral("no_such_shop")), DbErrorKind::CantOpen},
        {"nothing on the port",
         PgAddress{QStringLiteral("127.0.0.1"), closedPort(), QStringLiteral("db"), QStringLiteral("till"), {}},
         DbErrorKind::Unreachable},
        {"a server that never answers",
         PgAddress{QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("db"), QStringLiteral("till"), {}},
         DbErrorKind::Unreachable},
        {"no such socket folder",
         PgAddress{QStringLiteral("/nonexistent/socket"), 5432, QStringLiteral("db"), QStringLiteral("till"), {}},
         DbErrorKind::Unreachable},
        {"unknown host", PgAddress{QStringLiteral("no-such-host.invalid"), 5432, QStringLiteral("db"), {}, {}},
         DbErrorKind::Unreachable},
    };
    if (server.isOwn()) {
        cases.push_back(
            {"wrong password", server.loginAddress(QStringLiteral("wrong horse battery")), DbErrorKind::AuthFailed});
        cases.push_back({"no password", server.loginAddress(QString()), DbErrorKind::AuthFailed});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto began = std::chrono::steady_clock::now();
        const auto error = errorOf([&] { PgConnection connection(c.address, 500ms); });
        const auto took = std::chrono::steady_clock::now() - began;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind) << error->what();
        // The connect timeout bounds the wait, with room for a busy machine.
        EXPECT_LT(took, 5s);
        const std::string message = error->what();
        EXPECT_NE(message.find(c.address.describe().toStdString()), std::string::npos) << message;
        if (!c.address.password.isEmpty()) {
            EXPECT_EQ(message.find(c.address.password.toStdString()), std::string::npos) << message;
        }
    }
    if (server.isOwn()) {
        PgConnection right(server.loginAddress(QString::fromLatin1(PgTestServer::kLoginPassword)));
        EXPECT_EQ(scalarInt(right, QStringLiteral("SELECT 1")), 1);
        EXPECT_GE(right.serverVersionNumber(), 150000);
        EXPECT_TRUE(right.serverVersion().startsWith(QString::number(right.serverVersionNumber() / 10000) + "."));
    }
}

TEST(PgTestServer, TemplatesAreClonedPerDatabase)
{
    PgTestServer& server = PgTestServer::shared();
    int fills = 0;
    const auto fill = [&fills](DbConnection& db) {
        ++fills;
        db.exec(QStringLiteral("CREATE TABLE shop (name text); INSERT INTO shop VALUES ('متجر')"));
    };
    server.makeTemplate(QStringLiteral("clone_check"), fill);
    server.makeTemplate(QStringLiteral("clone_check"), fill);
    EXPECT_EQ(fills, 1);

    PgConnection first(server.freshDatabase(QStringLiteral("clone_check")));
    PgConnection second(server.freshDatabase(QStringLiteral("clone_check")));
    first.exec(QStringLiteral("INSERT INTO shop VALUES ('another')"));
    EXPECT_EQ(scalarInt(first, QStringLiteral("SELECT COUNT(*) FROM shop")), 2);
    EXPECT_EQ(scalarInt(second, QStringLiteral("SELECT COUNT(*) FROM shop")), 1);
    EXPECT_THROW(server.freshDatabase(QStringLiteral("never_made")), std::runtime_error);
}

} // namespace
