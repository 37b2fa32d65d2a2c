// A shop's server shared by several tills: the schema set up once however
// many tills start at once, what a server that is not the shop's gets, a sale
// confirmed twice stored once, receipt numbers without gaps per till while
// the tills sell at the same moment, a row held by another till, and a lost
// session. Runs against the throwaway server of tests/support/pg_server.h.
#include "core/db/areas/data_areas.h"
#include "support/db_fixture.h"
#include "support/pg_server.h"
#include "support/shop_builders.h"

#include "core/db/areas/sales.h"
#include "core/db/database_schema.h"
#include "core/db/database_service.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/pg/pg_connection.h"
#include "core/db/server_check.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

// Runs the query and returns the first column of its first row as a number, or -1 when the query
// yields no row at all, so a missing row shows up as a failed comparison rather than an exception.
qint64 count(DbConnection& db, const QString& sql)
{
    DbStatement select = db.prepare(sql);
    return select.step() ? select.columnInt64(0) : -1;
}

// A product of `pieces` pieces, stored straight into the tables.
qint64 addPiecesOf(DbConnection& db, const QString& name, int pieces)
{
    // Writes the product straight into the table, past the sales code, with a fixed price of 10
    // and a fixed creation time; RETURNING id hands back the new row's id in the same statement.
    DbStatement insert = db.prepare(QStringLiteral("INSERT INTO products (name, price, quantity, created_at) "
                                                   "VALUES (?, 10, ?, '2026-12-01T10:00:00.000') RETURNING id"));
    insert.bindAll(name, pieces);
    // The single step both inserts the row and leaves the returned id as the current row, which
    // columnInt64(0) then reads.
    insert.step();
    return insert.columnInt64(0);
}

// Builds a sale of total 10 for one till; the lost-session test passes the same uuid on every call
// and expects a single stored sale, while the other tests leave it empty.
Sale saleOn(const QString& till, const QString& uuid = {})
{
    Sale sale;
    sale.totalAmount = 10;
    sale.tillCode = till;
    sale.uuid = uuid;
    return sale;
}

QList<SaleItem> onePieceOf(qint64 productId)
{
    return {shop::line(productId, 1, 10)};
}

// Stores the sale on its own session as a till does, running it again after
// a collision with another till as the program's service does.
Sale storeAsATill(DbConnection& db, const Sale& sale, const QList<SaleItem>& items)
{
    // Attempts count from 1 and a conflict is rethrown only once attempt exceeds 3, so a sale is
    // tried at most four times: conflicts on tries one to three run it again, a fourth conflict
    // reaches the caller, and any other error kind leaves at once.
    for (int attempt = 1;; ++attempt) {
        try {
            return sales::storeSale(db, sale, items);
        } catch (const DbError& e) {
            if (e.kind() != DbErrorKind::Conflict || attempt > 3)
                throw;
        }
    }
}

} // namespace

// Four threads each open their own session and prepare the schema at the same moment; afterwards
// the version table must hold one row and checkServer must report Ready at the current version.
TEST(ServerSchema, TillsStartingTogetherSetTheSchemaUpOnce)
{
    const PgAddress address = PgTestServer::shared().freshDatabase();
    std::vector<std::thread> tills;
    // Atomic because the threads add to it concurrently; ADD_FAILURE records the message, and the
    // counter makes the check after the join fail as well.
    std::atomic<int> failures{0};
    for (int i = 0; i < 4; ++i) {
        // address and failures are captured by reference; both outlive the threads because every
        // thread is joined before they are read or leave scope.
        tills.emplace_back([&] {
            try {
                PgConnection db(address);
                prepareServerDatabase(db);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    // Joining first is needed: the counter and the database are only read once every till has
    // finished its preparation.
    for (std::thread& till : tills)
        till.join();
    EXPECT_EQ(failures, 0);

    PgConnection db(address);
    EXPECT_EQ(serverSchemaVersion(db), kSchemaVersion);
    // One row, not four: a preparation that each starting till repeated would leave a row per till
    // here.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM sorvan_schema")), 1);
    const ServerCheck check = checkServer(address);
    EXPECT_EQ(check.state, ServerCheck::State::Ready);
    EXPECT_EQ(check.schemaVersion, kSchemaVersion);
    EXPECT_FALSE(check.serverVersion.isEmpty());
}

TEST(ServerSchema, ADatabaseThatIsNotTheShopsIsRefusedAndLeftAsItWas)
{
    // Each case plants a database the shop does not own, paired with the state checkServer must
    // report and the error kind prepareServerDatabase must throw.
    struct Case
    {
        const char* name;
        const char* setUp;
        ServerCheck::State state;
        DbErrorKind refusal;
    };
    const Case cases[] = {
        {"another program's tables", "CREATE TABLE invoices (id INT)", ServerCheck::State::Foreign,
         DbErrorKind::NoSchema},
        {"a newer version of the program",
         "CREATE TABLE sorvan_schema (version BIGINT NOT NULL); INSERT INTO sorvan_schema VALUES (99);"
         "CREATE TABLE later_table (id INT)",
         ServerCheck::State::Newer, DbErrorKind::SchemaNewer},
    };
    for (const Case& c : cases) {
        // Tags every failure inside this loop iteration with the case's name.
        SCOPED_TRACE(c.name);
        // A fresh database per case keeps the first case's table out of the second case's check.
        const PgAddress address = PgTestServer::shared().freshDatabase();
        PgConnection db(address);
        db.exec(QString::fromLatin1(c.setUp));
        const QString tables =
            QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
        // Counting the tables of the current schema before and after shows that the refused
        // preparation created nothing.
        const qint64 before = count(db, tables);

        EXPECT_EQ(checkServer(address).state, c.state);
        try {
            prepareServerDatabase(db);
            ADD_FAILURE() << "the database was taken";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.refusal) << e.what();
        }
        EXPECT_EQ(count(db, tables), before);
    }
    // For contrast, an untouched database reports Empty rather than Foreign.
    EXPECT_EQ(checkServer(PgTestServer::shared().freshDatabase()).state, ServerCheck::State::Empty);
}

// Each failure must name its kind, and the message of the refused login must not carry the
// password that was tried.
TEST(ServerSchema, AWrongPasswordOrAnAbsentServerSaysWhich)
{
    try {
        checkServer(PgTestServer::shared().loginAddress(QStringLiteral("not the password")));
        ADD_FAILURE() << "a wrong password was let in";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::AuthFailed) << e.what();
        EXPECT_EQ(std::string(e.what()).find("not the password"), std::string::npos);
    }
    // Port 1 on the loopback address is expected to be closed, so the attempt must end as
    // Unreachable rather than AuthFailed.
    PgAddress nowhere{QStringLiteral("127.0.0.1"), 1, QStringLiteral("sorvan"), QStringLiteral("sorvan"), {}};
    try {
        checkServer(nowhere);
        ADD_FAILURE() << "a closed port answered";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Unreachable) << e.what();
    }
}

TEST(ServerSales, TillsSellingAtOnceNumberTheirReceiptsWithoutAGap)
{
    // The schema is prepared through makeTemplate and the fresh database is created from that
    // template name, so the test starts with the shop's tables already in place.
    PgTestServer::shared().makeTemplate(QStringLiteral("sorvan_shop"),
                                        [](DbConnection& db) { prepareServerDatabase(db); });
    const PgAddress address = PgTestServer::shared().freshDatabase(QStringLiteral("sorvan_shop"));
    qint64 shirt = 0;
    qint64 socks = 0;
    {
        // The braces end this session before the till threads open their own.
        PgConnection db(address);
        shirt = addPiecesOf(db, QStringLiteral("قميص"), 1000);
        socks = addPiecesOf(db, QStringLiteral("جوارب"), 1000);
    }
    constexpr int kSalesPerTill = 25;
    // Four threads but two codes: each code is used by two sessions at once, so two sessions race
    // for the same till's next receipt number, and each code ends with 2 × 25 = 50 sales.
    const QStringList tillCodes = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")};
    std::vector<std::thread> tills;
    for (const QString& till : tillCodes) {
        // till is copied into each thread; address, shirt and socks are shared by reference and
        // outlive the threads through the join below.
        tills.emplace_back([&, till] {
            try {
                PgConnection db(address);
                for (int i = 0; i < kSalesPerTill; ++i) {
                    // Two products in either order: the stock rows are taken
                    // in one order whatever the lines' order.
                    const QList<SaleItem> lines = i % 2
                        ? QList<SaleItem>{shop::line(shirt, 1, 5), shop::line(socks, 1, 5)}
                        : QList<SaleItem>{shop::line(socks, 1, 5), shop::line(shirt, 1, 5)};
                    // Goes through storeAsATill, so a conflict between the two sessions of one
                    // code is run again, up to four tries.
                    storeAsATill(db, saleOn(till), lines);
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (std::thread& till : tills)
        till.join();

    PgConnection db(address);
    // For each code, 50 rows, 50 distinct numbers, a smallest of 1 and a largest of 50 together
    // leave only the numbers 1 to 50, with no gap and no repeat.
    for (const QString& till : {QStringLiteral("A"), QStringLiteral("B")}) {
        SCOPED_TRACE(till.toStdString());
        DbStatement numbers = db.prepare(QStringLiteral(
            "SELECT COUNT(*), COUNT(DISTINCT receipt_no), MIN(receipt_no), MAX(receipt_no) FROM sales WHERE till_code = ?"));
        numbers.bindAll(till);
        ASSERT_TRUE(numbers.step());
        EXPECT_EQ(numbers.columnInt64(0), 2 * kSalesPerTill);
        EXPECT_EQ(numbers.columnInt64(1), 2 * kSalesPerTill);
        EXPECT_EQ(numbers.columnInt64(2), 1);
        EXPECT_EQ(numbers.columnInt64(3), 2 * kSalesPerTill);
    }
    // Each of the 4 × 25 = 100 sales takes one shirt, so 1000 - 100 = 900 pieces remain.
    EXPECT_EQ(count(db, QStringLiteral("SELECT quantity FROM products WHERE id = %1").arg(shirt)),
              1000 - 4 * kSalesPerTill);
    // Till B's counter matches its highest receipt number, 2 × 25 = 50.
    EXPECT_EQ(count(db, QStringLiteral("SELECT last_receipt_no FROM tills WHERE code = 'B'")), 2 * kSalesPerTill);
    // The running summaries kept up with every till.
    EXPECT_EQ(count(db, QStringLiteral("SELECT SUM(sales_count) FROM summary_day")), 4 * kSalesPerTill);
    // Every sale carries two pieces, one shirt and one pair of socks, so 100 sales give 200 = 8 ×
    // 25 pieces.
    EXPECT_EQ(count(db, QStringLiteral("SELECT SUM(pieces) FROM summary_product")), 8 * kSalesPerTill);
}

TEST(ServerSales, ASaleConfirmedAgainAfterItsSessionWasLostIsStoredOnce)
{
    // The variable is set before TempDatabase is built.
    if (!testsRunOnServer())
        qputenv("SORVAN_TEST_ENGINE", "server");
    TempDatabase db;
    DatabaseService& service = DatabaseService::instance();
    // The spy is attached before any store, so every onlineChanged emission, down and back up, is
    // recorded.
    QSignalSpy online(&service, &DatabaseService::onlineChanged);
    const qint64 shirt = shop::addProduct(QStringLiteral("قميص"), 10, 5, 10);
    // One uuid for all three calls makes every call the same sale.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);

    const Sale first =
        awaitResult(DataAreas::shared().sales.storeSale(saleOn(QStringLiteral("A"), uuid), onePieceOf(shirt)));
    ASSERT_TRUE(first.receiptNo.has_value());

    // The server ends the till's session (a restart, a dropped line) after
    // the commit, before the till heard of it.
    PgConnection admin(PgTestServer::shared().address(service.target().server.database));
    admin.exec(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid()"));

    // The till's next call finds the session gone and says the server is away.
    try {
        awaitResult(DataAreas::shared().sales.storeSale(saleOn(QStringLiteral("A"), uuid), onePieceOf(shirt)));
        ADD_FAILURE() << "a lost session went unnoticed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Unreachable) << e.what();
    }
    EXPECT_FALSE(service.isOnline());
    // Delivers pending events so the spy has seen the change before its count is read.
    QCoreApplication::processEvents();
    ASSERT_GE(online.count(), 1);
    EXPECT_EQ(online.last().value(0).toBool(), false);

    // Confirmed again: a new session, and the sale that was stored is the answer.
    const Sale again =
        awaitResult(DataAreas::shared().sales.storeSale(saleOn(QStringLiteral("A"), uuid), onePieceOf(shirt)));
    // settle() is called before the online state is read.
    settle();
    EXPECT_TRUE(service.isOnline());
    EXPECT_EQ(online.last().value(0).toBool(), true);
    // Same id and receipt number as the first call, one sale row, stock down by a single piece and
    // till A's counter still at 1 together show that confirming again stored nothing new.
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.receiptNo, first.receiptNo);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {shirt}).toInt(), 9);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT last_receipt_no FROM tills WHERE code = 'A'")).toInt(), 1);
}

TEST(ServerSales, ARowAnotherTillHoldsEndsTheWaitWithLockTimeout)
{
    PgTestServer::shared().makeTemplate(QStringLiteral("sorvan_shop"),
                                        [](DbConnection& db) { prepareServerDatabase(db); });
    const PgAddress address = PgTestServer::shared().freshDatabase(QStringLiteral("sorvan_shop"));
    // The no-op update inside an open transaction takes the row's lock without changing the
    // quantity, as another till in mid-sale would.
    PgConnection other(address);
    const qint64 shirt = addPiecesOf(other, QStringLiteral("قميص"), 5);
    // The transaction stays open until the rollback below, so the lock is held during the whole
    // store attempt.
    DbTransaction holding(other);
    other.exec(QStringLiteral("UPDATE products SET quantity = quantity WHERE id = %1").arg(shirt));

    PgConnection till(address);
    // The wait must last at least 4 s and less than 15 s, so the store gave up on a lock timeout
    // rather than at once or after hanging.
    const auto started = std::chrono::steady_clock::now();
    try {
        sales::storeSale(till, saleOn(QStringLiteral("A")), onePieceOf(shirt));
        ADD_FAILURE() << "the sale went past a held row";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::LockTimeout) << e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::seconds(4));
    EXPECT_LT(waited, std::chrono::seconds(15));
    // Rolling back releases the lock; the till then sees no sale rows, and its next sale gets
    // receipt 1, so the refused attempt did not use up a number.
    holding.rollback();
    // Nothing of the refused sale stayed; the till sells once the row is free.
    EXPECT_EQ(count(till, QStringLiteral("SELECT COUNT(*) FROM sales")), 0);
    EXPECT_TRUE(sales::storeSale(till, saleOn(QStringLiteral("A")), onePieceOf(shirt)).receiptNo == 1);
}
