// The database file: creation, migration of older files, the connection's
// life (failed opens, shared opens), the SQLite wrapper's storage classes and
// transactions, and backup/restore that never endanger the shop's data.
#include "core/db/areas/data_areas.h"
#include "support/db_fixture.h"

#include "core/db/database_schema.h"
#include "core/db/database_service.h"
#include "core/db/restore_error.h"
#include "core/records/record_support.h"
#include "support/stored.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{

// Every test reaches the same DatabaseService instance. Settings changed through it, such as
// forced read-only mode, carry over into later tests unless they are undone.
DatabaseService& service()
{
    return DatabaseService::instance();
}

// Lists user tables, skipping SQLite's internal sqlite_ tables, ordered by rowid in sqlite_master.
// This lets a new file's list be compared element by element with kNewFileTables.
QStringList tablesOf(DbConnection& db)
{
    QStringList names;
    DbStatement s = db.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    while (s.step())
        names << s.columnText(0);
    return names;
}

// Returns the column names in declared position (cid order), so last() is the column added most
// recently by an ALTER TABLE, as the migration test relies on.
QStringList columnsOf(DbConnection& db, const QString& table)
{
    QStringList names;
    DbStatement s = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    s.bindAll(table);
    while (s.step())
        names << s.columnText(0);
    return names;
}

// Column name -> declared type and default, whatever the column's position.
QMap<QString, QString> columnDefinitionsOf(DbConnection& db, const QString& table)
{
    QMap<QString, QString> definitions;
    // There is no ORDER BY because the map is keyed by name. A column appended by a migration
    // still matches a new file's table that declares it elsewhere.
    DbStatement s = db.prepare(QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?)"));
    s.bindAll(table);
    while (s.step())
        definitions.insert(s.columnText(0),
                           s.columnText(1) + QStringLiteral(" DEFAULT ")
                               + (s.columnIsNull(2) ? QStringLiteral("<none>") : s.columnText(2)));
    return definitions;
}

// Returns the first column of the first row as text, or a null QString when the statement yields
// no row.
QString textOf(DbConnection& db, const QString& sql)
{
    DbStatement s = db.prepare(sql);
    return s.step() ? s.columnText(0) : QString();
}

// ASSERT_TRUE inside a void helper only returns from the helper, so the calling test goes on after
// a failed open. Truncate makes an existing file, such as a backup destination, lose all of its
// old bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Customer customerNamed(const QString& name)
{
    Customer c;
    c.name = name;
    return c;
}

// Names come in the order allCustomers yields them, and callers compare them with exact lists.
QStringList customerNames()
{
    QStringList names;
    for (const Customer& c : awaitResult(stored::allCustomers()))
        names << c.name;
    return names;
}

// The first release's file: four tables, without the later columns, holding
// one sale with one line.
void writeVersionOneFile(const QString& path, int version)
{
    // Opening the connection creates the file at the path; the schema is then built here without
    // going through the service.
    SqliteConnection db(path);
    db.exec(QStringLiteral(R"(
        CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT DEFAULT '',
          price REAL NOT NULL, cost REAL DEFAULT 0, quantity INTEGER DEFAULT 0, image_path TEXT,
          category TEXT DEFAULT '', barcode TEXT DEFAULT '', created_at TEXT NOT NULL);
        CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, phone TEXT DEFAULT '',
          email TEXT DEFAULT '', address TEXT DEFAULT '', notes TEXT DEFAULT '', created_at TEXT NOT NULL);
        CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER, total_amount REAL NOT NULL,
          discount REAL DEFAULT 0, tax REAL DEFAULT 0, payment_method TEXT DEFAULT 'نقدي', notes TEXT DEFAULT '',
          created_at TEXT NOT NULL, FOREIGN KEY (customer_id) REFERENCES customers(id));
        CREATE TABLE sale_items (id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL,
          product_id INTEGER NOT NULL, product_name TEXT DEFAULT '', quantity INTEGER NOT NULL,
          unit_price REAL NOT NULL);
    )"));
    // For a later version, the full current schema is built by upgrading from 1. The additions the
    // claimed version lacks are then stripped, newest first, and the checks are cumulative:
    // version 7 passes both the "< 9" and "< 8" checks, so it loses tills, the three till columns
    // and created_utc_us but keeps amount_paid.
    if (version > 1) {
        // Later releases: the current steps, minus what the given version lacks.
        upgradeSchema(db, 1);
        // The two indexes are dropped before the columns because SQLite refuses to drop a column
        // that an index still uses.
        if (version < 9) {
            db.exec(
                QStringLiteral("DROP INDEX IF EXISTS idx_sales_uuid; DROP INDEX IF EXISTS idx_sales_till_receipt;"
                               "DROP TABLE tills; ALTER TABLE sales DROP COLUMN sale_uuid;"
                               "ALTER TABLE sales DROP COLUMN receipt_no; ALTER TABLE sales DROP COLUMN till_code"));
        }
        if (version < 8) {
            db.exec(QStringLiteral("ALTER TABLE sales DROP COLUMN created_utc_us"));
        }
        if (version < 7)
            db.exec(QStringLiteral("ALTER TABLE sales DROP COLUMN amount_paid"));
        if (version < 6)
            db.exec(QStringLiteral("ALTER TABLE sales DROP COLUMN seller_name"));
        // Versions 1 to 4 lose the debt tables as well as every sales column stripped above.
        if (version < 5)
            db.exec(QStringLiteral("DROP TABLE debts; DROP TABLE debt_payments"));
        if (version < 4)
            db.exec(QStringLiteral("DROP TABLE suppliers; DROP TABLE purchases; DROP TABLE purchase_items"));
        if (version < 3)
            db.exec(QStringLiteral("DROP TABLE returns; DROP TABLE return_items"));
    }
    // The rows use only columns that every version has, so the same inserts work after any amount
    // of stripping. The customer gets id 1, and the sale points at it.
    db.exec(QStringLiteral(R"(
        INSERT INTO customers (name, created_at) VALUES ('أحمد', '2024-01-01T10:00:00.000');
        INSERT INTO sales (customer_id, total_amount, created_at) VALUES (1, 100.0, '2024-01-02T10:00:00.000');
        INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price)
          VALUES (1, 1, 'قميص', 2, 50.0);
    )"));
    // The version is set last, so the service trusts this number when it opens the file and runs
    // only the steps after it.
    db.setUserVersion(version);
}

// This is the order createSchema creates tables in, and the first test checks it as an exact list.
const QStringList kNewFileTables = {
    QStringLiteral("products"), QStringLiteral("customers"), QStringLiteral("sales"), QStringLiteral("sale_items"),
    QStringLiteral("product_variants"), QStringLiteral("returns"), QStringLiteral("return_items"),
    QStringLiteral("suppliers"), QStringLiteral("purchases"), QStringLiteral("purchase_items"), QStringLiteral("debts"),
    QStringLiteral("debt_payments"), QStringLiteral("tills"), QStringLiteral("settings"),
    // The running summaries of the sales figures.
    QStringLiteral("summary_day"), QStringLiteral("summary_day_product"), QStringLiteral("summary_month_product"),
    QStringLiteral("summary_day_seller"), QStringLiteral("summary_product"), QStringLiteral("summary_marker")};

} // namespace

// The service opens its file lazily: the path must not exist yet, and the first request is what
// creates the file and its schema.
TEST(DatabaseFile, FirstRequestCreatesTheSchemaDurably)
{
    TempDatabase db;
    ASSERT_FALSE(QFileInfo::exists(db.path()));
    EXPECT_TRUE(awaitResult(stored::allCustomers()).isEmpty());
    ASSERT_TRUE(QFileInfo::exists(db.path()));

    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    // The service's connection is expected to run with foreign key enforcement off, whatever the
    // schema's FOREIGN KEY clauses declare.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
    // tablesOf needs a DbConnection, so it runs inside service().run on the service's own
    // connection. The result is compared as an ordered list, so a new table must be added to
    // kNewFileTables at the position createSchema creates it.
    const QStringList tables = awaitResult(service().run([](DbConnection& c) { return tablesOf(c); }));
    EXPECT_EQ(tables, kNewFileTables);
    // Exactly one index with this name must exist in a new file.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                        {QStringLiteral("idx_sales_created_at")})
                  .toInt(),
              1);

    // Defaults of a sale stored with its required columns only.
    db.exec(QStringLiteral("INSERT INTO sales (total_amount, created_at) VALUES (10, '2024-01-01T00:00:00.000')"));
    // value(0) gives an empty map if the table has no row, so the expectations below would fail
    // rather than crash.
    const QVariantMap sale = db.rows(QStringLiteral("SELECT * FROM sales")).value(0);
    // The payment method comes from the column's DEFAULT, because the insert left it out.
    EXPECT_EQ(sale.value(QStringLiteral("payment_method")).toString(), QStringLiteral("نقدي"));
    // toString() of a null QVariant is also an empty string, so this passes whether seller_name is
    // '' or NULL; the migration test checks the exact value.
    EXPECT_EQ(sale.value(QStringLiteral("seller_name")).toString(), QString());
}

class OlderFile : public ::testing::TestWithParam<int>
{ };

TEST_P(OlderFile, IsBroughtToTheCurrentVersionWithItsDefaults)
{
    const int version = GetParam();
    TempDatabase db;
    // The file is written before any request, so the service's first open has to migrate it.
    writeVersionOneFile(db.path(), version);

    // The request opens and upgrades the file, and the single customer survives the upgrade.
    EXPECT_EQ(awaitResult(stored::allCustomers()).size(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
    const auto [tables, saleColumns] = awaitResult(service().run(
        [](DbConnection& c) { return std::make_pair(tablesOf(c), columnsOf(c, QStringLiteral("sales"))); }));
    // A migrated file has no settings table, and migration may create tables in another order, so
    // the lists are compared as sets.
    QStringList expected = kNewFileTables;
    expected.removeAll(QStringLiteral("settings"));
    EXPECT_EQ(QSet<QString>(tables.begin(), tables.end()), QSet<QString>(expected.begin(), expected.end()));
    // The migration appends sale_uuid as the last column of sales.
    EXPECT_EQ(saleColumns.last(), QStringLiteral("sale_uuid"));
    // The sale of the older file is till A's first receipt, and the till goes on from it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT till_code || '-' || receipt_no FROM sales WHERE id = 1")).toString(),
              QStringLiteral("A-1"));
    // The till's counter stands at 1, so the next receipt on till A is numbered 2.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT last_receipt_no FROM tills WHERE code = 'A'")).toInt(), 1);

    // Every table the migration made has the columns of a new file's table,
    // by name, declared type and default.
    SqliteConnection fresh(db.env().path(QStringLiteral("new.db")));
    createSchema(fresh);
    // Only tables present in the migrated file are compared, so settings, which exists only in the
    // new file, is not checked here.
    const auto migrated = awaitResult(service().run([](DbConnection& c) {
        QMap<QString, QMap<QString, QString>> definitions;
        for (const QString& table : tablesOf(c))
            definitions.insert(table, columnDefinitionsOf(c, table));
        return definitions;
    }));
    for (auto table = migrated.cbegin(); table != migrated.cend(); ++table) {
        SCOPED_TRACE(table.key().toStdString());
        EXPECT_EQ(table.value(), columnDefinitionsOf(fresh, table.key()));
    }

    const QVariantMap sale = db.rows(QStringLiteral("SELECT * FROM sales")).value(0);
    EXPECT_EQ(sale.value(QStringLiteral("seller_name")), QVariant(QString()));
    // Nothing was typed for the sales of older files: their receipts show no payment.
    EXPECT_TRUE(sale.contains(QStringLiteral("amount_paid")));
    // amount_paid exists but holds NULL, unlike seller_name's empty string.
    EXPECT_TRUE(sale.value(QStringLiteral("amount_paid")).isNull());
    // The instant of its stamp, the history's order.
    EXPECT_EQ(sale.value(QStringLiteral("created_utc_us")).toLongLong(),
              records::instantMicros(QDateTime(QDate(2024, 1, 2), QTime(10, 0))));
    const QVariantMap line = db.rows(QStringLiteral("SELECT * FROM sale_items")).value(0);
    // Sale lines gain size and color as empty text, and variant_id as NULL.
    EXPECT_EQ(line.value(QStringLiteral("size")), QVariant(QString()));
    EXPECT_EQ(line.value(QStringLiteral("color")), QVariant(QString()));
    EXPECT_TRUE(line.contains(QStringLiteral("variant_id")));
    EXPECT_TRUE(line.value(QStringLiteral("variant_id")).isNull());
    EXPECT_EQ(line.value(QStringLiteral("product_name")), QVariant(QStringLiteral("قميص")));
}

// Versions 1 to 7 are run; version 8 is not among them.
INSTANTIATE_TEST_SUITE_P(Versions, OlderFile, ::testing::Values(1, 2, 3, 4, 5, 6, 7));

// A file of a version that lacks only later columns, opened read-only (it
// cannot be brought up to date): its sales read with what an upgrade would
// give them, and the file is left as it was.
class OlderReadOnlyFile : public ::testing::TestWithParam<int>
{ };

TEST_P(OlderReadOnlyFile, ListsItsSalesUnchanged)
{
    const int version = GetParam();
    TempDatabase db;
    writeVersionOneFile(db.path(), version);
    // The raw bytes are taken before any request, to prove later that the read-only path wrote
    // nothing.
    const QByteArray before = readFile(db.path());
    // Forced read-only mode lives on the shared service, so it must be switched off again for
    // later tests.
    service().setForceReadOnly(true);
    // The destructor restores the flag even when an ASSERT below returns early from the test.
    struct Reset
    {
        ~Reset() { service().setForceReadOnly(false); }
    } reset;

    const QList<SaleSummary> page = awaitResult(DataAreas::shared().sales.getSalesPage(QString(), std::nullopt, 10));
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].sale.totalAmount, 100.0);
    // The missing columns read as an upgrade would fill them: an empty seller name and no amount
    // paid.
    EXPECT_EQ(page[0].sale.sellerName, QString());
    EXPECT_FALSE(page[0].sale.amountPaid.has_value());
    EXPECT_EQ(page[0].customerName, QStringLiteral("أحمد"));
    EXPECT_EQ(awaitResult(stored::recentSales(5)).size(), 1);
    // Reading the older file did not leave read-only mode.
    EXPECT_TRUE(service().isReadOnly());
    // The connection is closed before the bytes are compared, so nothing is still pending on the
    // file.
    awaitResult(service().closeDb());
    EXPECT_EQ(readFile(db.path()), before);
}

// Only versions 5 to 7 are run read-only here.
INSTANTIATE_TEST_SUITE_P(Versions, OlderReadOnlyFile, ::testing::Values(5, 6, 7));

// A later version's file keeps its version: marked current, it would have
// that version run its own upgrade steps on it again.
TEST(DatabaseFile, NewerVersionKeepsItsTablesAndItsVersion)
{
    TempDatabase db;
    QString schemaBefore;
    {
        SqliteConnection file(db.path());
        createSchema(file);
        file.exec(QStringLiteral("CREATE TABLE future_things (id INTEGER PRIMARY KEY, label TEXT)"));
        // The version is one above the program's own, with an extra table the program does not
        // know.
        file.setUserVersion(kSchemaVersion + 1);
        // All CREATE TABLE texts are joined in name order, giving one string to compare after the
        // service has opened the file.
        schemaBefore = textOf(
            file,
            QStringLiteral(
                "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name)"));
    }
    // The request succeeds on the newer file and finds no products.
    EXPECT_TRUE(awaitResult(stored::allProducts()).isEmpty());
    // Neither the version nor any table definition was changed by the open.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion + 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                       "WHERE type = 'table' ORDER BY name)"))
                  .toString(),
              schemaBefore);
}

TEST(DatabaseConnection, FailedOpenReachesTheCallerAndTheNextRequestRetries)
{
    TempDatabase db;
    const QByteArray notADatabase("these are the shop's notes, not a database file\n");
    writeFile(db.path(), notADatabase);
    // openCount counts successful opens only; the failed open below must leave it as it is.
    const int opensBefore = service().openCount();

    // FAIL() marks a fatal failure and returns from the test; it is not an exception, so the catch
    // below does not swallow it.
    try {
        awaitResult(stored::allCustomers());
        FAIL() << "opening a file that is no database succeeded";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.code(), SQLITE_NOTADB) << e.what();
    }
    // The failed open does not count as an open.
    EXPECT_EQ(service().openCount(), opensBefore);
    EXPECT_EQ(readFile(db.path()), notADatabase); // the failed open changed nothing

    // Once the bad file is gone, the next request opens afresh and creates a new file.
    ASSERT_TRUE(QFile::remove(db.path()));
    // The new file's first customer gets id 1.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.insertCustomer(customerNamed(QStringLiteral("سارة")))), 1);
    EXPECT_EQ(service().openCount(), opensBefore + 1);
}

TEST(DatabaseConnection, RequestsStartedTogetherShareOneOpen)
{
    TempDatabase db;
    const int opensBefore = service().openCount();
    // All five requests are issued before any is awaited, so they queue against one opening of the
    // file.
    auto customers = stored::allCustomers();
    auto products = stored::allProducts();
    auto lowStock = stored::lowStockCount();
    Supplier nile;
    nile.name = QStringLiteral("Nile");
    auto inserted = DataAreas::shared().catalogue.insertSupplier(nile);
    auto suppliers = DataAreas::shared().catalogue.getAllSuppliers();

    EXPECT_TRUE(awaitResult(std::move(customers)).isEmpty());
    EXPECT_TRUE(awaitResult(std::move(products)).isEmpty());
    EXPECT_EQ(awaitResult(std::move(lowStock)), 0);
    EXPECT_EQ(awaitResult(std::move(inserted)), 1);
    // The supplier list sees the insert issued just before it, so requests run in the order they
    // were issued.
    EXPECT_EQ(awaitResult(std::move(suppliers)).size(), 1); // ran after the insert, in order
    EXPECT_EQ(service().openCount(), opensBefore + 1);
}

TEST(SqliteWrapper, ValuesKeepTheirStorageClass)
{
    struct Case
    {
        const char* name;
        QVariant value;
        const char* storedAs;
        int readBackType;
    };
    // Each case binds a QVariant and records the SQLite storage class and the QVariant type read
    // back. An int or a bool is stored as integer and read as LongLong. 25.0 stays real, the text
    // "25" stays text, and a null QString binds as empty text, not as NULL.
    const Case cases[] = {
        {"integer", QVariant(qlonglong(25)), "integer", QMetaType::LongLong},
        {"int", QVariant(int(-3)), "integer", QMetaType::LongLong},
        {"whole real", QVariant(25.0), "real", QMetaType::Double},
        {"real", QVariant(0.1), "real", QMetaType::Double},
        {"text of digits", QVariant(QStringLiteral("25")), "text", QMetaType::QString},
        {"empty text", QVariant(QString()), "text", QMetaType::QString},
        {"arabic text", QVariant(QStringLiteral("قميص")), "text", QMetaType::QString},
        {"null", QVariant(), "null", QMetaType::UnknownType},
        {"bool", QVariant(true), "integer", QMetaType::LongLong},
    };
    // An in-memory database needs no file.
    SqliteConnection db(QStringLiteral(":memory:"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both result columns use the same parameter ?1, so one bind is seen both by typeof and as
        // the value.
        DbStatement s = db.prepare(QStringLiteral("SELECT typeof(?1), ?1"));
        s.bind(1, c.value);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.columnText(0), QString::fromLatin1(c.storedAs));
        const QVariant back = s.columnValue(1);
        EXPECT_EQ(back.metaType().id(), c.readBackType);
        // Null and bool cases skip the value check. An int reads back as a qlonglong of the same
        // number: -3 comes back as qlonglong(-3).
        if (!c.value.isNull() && c.value.metaType().id() != QMetaType::Bool) {
            EXPECT_EQ(back, c.value.metaType().id() == QMetaType::Int ? QVariant(qlonglong(c.value.toInt())) : c.value);
        }
    }
    DbStatement s = db.prepare(QStringLiteral("SELECT ?"));
    // A QVariant type with no storage class mapping, such as QDateTime, makes bind throw DbError.
    EXPECT_THROW(s.bind(1, QVariant(QDateTime::currentDateTime())), DbError);
}

TEST(SqliteWrapper, TransactionsRollBackUnlessCommitted)
{
    SqliteConnection db(QStringLiteral(":memory:"));
    db.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    // Both lambdas prepare a fresh statement on each call.
    auto count = [&db] {
        DbStatement s = db.prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
        s.step();
        return s.columnInt(0);
    };
    auto insert = [&db](int v) { db.prepare(QStringLiteral("INSERT INTO t VALUES (?)")).bindAll(v).execute(); };

    // The transaction is destroyed during unwinding without a commit, so its insert is rolled
    // back.
    try {
        DbTransaction transaction(db);
        insert(1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) { }
    EXPECT_EQ(count(), 0);
    // No transaction is left open after the rollback.
    EXPECT_TRUE(db.isAutocommit());

    {
        DbTransaction outer(db);
        insert(1);
        {
            // The inner transaction ends without a commit, so only its own insert (value 2) is
            // undone. The outer commit keeps value 1, giving a count of 1.
            DbTransaction inner(db); // a savepoint of the outer one
            insert(2);
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(db.isAutocommit());
}

TEST(SqliteWrapper, WriteTransactionsTakeTheWriteLockAtTheStart)
{
    TestEnv env;
    const QString path = env.path(QStringLiteral("lock.db"));
    SqliteConnection first(path);
    first.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    SqliteConnection second(path);
    // A zero busy timeout makes a lock conflict fail at once instead of waiting.
    sqlite3_busy_timeout(second.handle(), 0);

    DbTransaction writing(first);
    try {
        // The conflict shows at construction, before the second connection runs any statement, so
        // beginning a transaction already takes the write lock.
        DbTransaction other(second);
        FAIL() << "a second writer began while the first held its transaction";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.code(), SQLITE_BUSY);
    }
}

TEST(Backup, CopiesTheOpenDatabaseIncludingUncheckpointedWrites)
{
    TempDatabase db;
    // Three inserts through the service go to its open connection.
    for (const char* name : {"أحمد", "Bob", "سارة"})
        awaitResult(DataAreas::shared().catalogue.insertCustomer(customerNamed(QString::fromUtf8(name))));
    // The writes are still in the -wal file; a plain file copy would miss them.
    ASSERT_GT(QFileInfo(db.path() + QStringLiteral("-wal")).size(), 0);

    const QString destination = db.env().path(QStringLiteral("sorvan_backup_2025-01-01.db"));
    // An existing file at the destination must be replaced entirely.
    writeFile(destination, "an older file that is replaced");
    awaitResult(service().backupTo(destination));

    // No file with the .part suffix is left behind after the backup.
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".part")));
    SqliteConnection copy(destination, SQLITE_OPEN_READONLY);
    EXPECT_EQ(textOf(copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // The copy does not carry the live file's WAL mode; it uses the delete journal.
    EXPECT_EQ(textOf(copy, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(textOf(copy,
                     QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM customers "
                                    "ORDER BY id)")),
              QStringLiteral("أحمد,Bob,سارة"));
    // The program keeps working on its own file.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.insertCustomer(customerNamed(QStringLiteral("Dana")))), 4);
}

TEST(Backup, FailureReachesTheCaller)
{
    TempDatabase db;
    // The database is opened first, so the failures below come from the backup itself, not from
    // the open.
    awaitResult(stored::allCustomers());
    EXPECT_ANY_THROW(awaitResult(service().backupTo(db.env().path(QStringLiteral("no/such/folder/backup.db")))));
    // A backup onto the live file itself is refused.
    EXPECT_ANY_THROW(awaitResult(service().backupTo(db.path())));
    // The live file still holds no customers after the refused backups.
    EXPECT_EQ(awaitResult(stored::allCustomers()).size(), 0);
}

namespace
{

// Counts emissions of the service's restored signal during a test.
struct RestoreCounter
{
    RestoreCounter()
    {
        connection = QObject::connect(&service(), &DatabaseService::restored, [this] { ++count; });
    }
    // The service outlives the counter, and the lambda captures this, so the connection must be
    // dropped in the destructor.
    ~RestoreCounter() { QObject::disconnect(connection); }
    int count = 0;
    QMetaObject::Connection connection;
};

} // namespace

TEST(Restore, ReplacesTheDataWithABackup)
{
    TempDatabase db;
    awaitResult(DataAreas::shared().catalogue.insertCustomer(customerNamed(QStringLiteral("أحمد"))));
    const QString backup = db.env().path(QStringLiteral("backup.db"));
    // The backup holds only the first customer.
    awaitResult(service().backupTo(backup));
    // Later work, still in the current -wal, must not leak into the restored file.
    awaitResult(DataAreas::shared().catalogue.insertCustomer(customerNamed(QStringLiteral("Later"))));

    RestoreCounter restored;
    awaitResult(service().restoreFrom(backup));
    // A successful restore emits restored exactly once.
    EXPECT_EQ(restored.count, 1);
    EXPECT_EQ(customerNames(), QStringList{QStringLiteral("أحمد")});
    // No file with the .restore suffix is left beside the database.
    EXPECT_FALSE(QFileInfo::exists(db.path() + QStringLiteral(".restore")));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST(Restore, AcceptsAnOlderReleasesFileAndMigratesIt)
{
    // Each version gets its own TempDatabase, holding a "Current" customer that the restore must
    // replace.
    for (const int version : {1, kSchemaVersion - 1}) {
        SCOPED_TRACE(version);
        TempDatabase db;
        awaitResult(DataAreas::shared().catalogue.insertCustomer(customerNamed(QStringLiteral("Current"))));
        const QString old = db.env().path(QStringLiteral("old.db"));
        writeVersionOneFile(old, version);

        // The restore brings the older file up to the current version.
        awaitResult(service().restoreFrom(old));
        EXPECT_EQ(customerNames(), QStringList{QStringLiteral("أحمد")});
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
        EXPECT_EQ(
            db.rows(QStringLiteral("SELECT seller_name FROM sales")).value(0).value(QStringLiteral("seller_name")),
            QVariant(QString()));
        const QList<Sale> sales = awaitResult(stored::allSales());
        ASSERT_EQ(sales.size(), 1);
        EXPECT_FALSE(sales[0].amountPaid.has_value());
    }
}

struct BadSource
{
    const char* kind;
    RestoreError::Reason reason;
};

class BadRestoreSource : public ::testing::TestWithParam<BadSource>
{ };

// Whatever the bad source, the restore throws RestoreError with the expected reason and emits no
// signal. It leaves all 300 customers readable and the file whole, and storing still works
// afterwards.
TEST_P(BadRestoreSource, LeavesTheShopsDataUntouched)
{
    const QString kind = QString::fromLatin1(GetParam().kind);
    TempDatabase db;
    // The notes alone add 300 × 200 = 60000 bytes, which makes a backup larger than 16 pages of
    // 4096 bytes (65536). Half of it then cuts off a real part of the data.
    for (int i = 0; i < 300; ++i) {
        Customer c = customerNamed(QStringLiteral("زبون %1").arg(i));
        c.notes = QString(200, QLatin1Char('x'));
        awaitResult(DataAreas::shared().catalogue.insertCustomer(c));
    }
    const QString source = db.env().path(QStringLiteral("chosen.db"));
    if (kind == QLatin1String("text file")) {
        writeFile(source, QByteArray("name,phone\nأحمد,0100\n").repeated(50));
    } else if (kind == QLatin1String("truncated backup")) {
        awaitResult(service().backupTo(source));
        const QByteArray whole = readFile(source);
        ASSERT_GT(whole.size(), 16 * 4096);
        // Only the first half of the backup is kept.
        writeFile(source, whole.left(whole.size() / 2));
    } else if (kind == QLatin1String("empty file")) {
        // An empty file is expected to be refused as NotThisProgram, not as NotADatabase.
        writeFile(source, QByteArray());
    } else if (kind == QLatin1String("another program's database")) {
        // This is a valid SQLite file whose only table is notes.
        SqliteConnection other(source);
        other.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                                  "INSERT INTO notes (body) VALUES ('hello')"));
    } else if (kind == QLatin1String("missing file")) {
        // nothing at the path
    }
    // The SameAsCurrent case names the live file itself as the source.
    const QString chosen = kind == QLatin1String("the shop's own file") ? db.path() : source;
    const QStringList before = customerNames();

    RestoreCounter restored;
    try {
        awaitResult(service().restoreFrom(chosen));
        FAIL() << "restoring a " << GetParam().kind << " succeeded";
    } catch (const RestoreError& e) {
        // The reasons are compared as ints, so a failure message prints them without needing a
        // printer for the enum.
        EXPECT_EQ(int(e.reason()), int(GetParam().reason)) << e.what();
        EXPECT_GT(std::strlen(e.what()), 0u);
        // The error message is recorded in the test report.
        RecordProperty("error", e.what());
    }
    EXPECT_EQ(restored.count, 0);
    EXPECT_EQ(customerNames(), before);
    EXPECT_EQ(before.size(), 300);
    EXPECT_FALSE(QFileInfo::exists(db.path() + QStringLiteral(".restore")));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The program goes on storing after the refused restore.
    EXPECT_GT(awaitResult(DataAreas::shared().catalogue.insertCustomer(customerNamed(QStringLiteral("بعد")))), 300);
}

INSTANTIATE_TEST_SUITE_P(Sources, BadRestoreSource,
                         ::testing::Values(BadSource{"text file", RestoreError::Reason::NotADatabase},
                                           BadSource{"truncated backup", RestoreError::Reason::Damaged},
                                           BadSource{"empty file", RestoreError::Reason::NotThisProgram},
                                           BadSource{"another program's database",
                                                     RestoreError::Reason::NotThisProgram},
                                           BadSource{"missing file", RestoreError::Reason::SourceMissing},
                                           BadSource{"the shop's own file", RestoreError::Reason::SameAsCurrent}),
                         [](const auto& info) {
                             // gtest parameter names allow only letters, digits and underscores,
                             // so "another program's database" becomes
                             // "another_program_s_database".
                             std::string name = info.param.kind;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

// Where the file system refuses WAL (here: a VFS without shared memory), the
// program says so on standard error and keeps a rollback journal with
// synchronous=EXTRA (the folder synced when the journal goes); WAL keeps
// synchronous=FULL and nothing is said.
TEST(DatabaseFile, RefusedWalKeepsADurableJournalAndSaysSo)
{
    // The temporary database here only supplies the folder for the two files.
    TempDatabase db;
    struct Case
    {
        const char* name;
        QString uri;
        QString mode;
        QString synchronous;
        bool warned;
    };
    // SQLite's unix-dotfile VFS has no shared memory, so WAL cannot be used on it.
    const Case cases[] = {
        {"WAL refused", QStringLiteral("file:") + db.env().path(QStringLiteral("dotfile.db")) + "?vfs=unix-dotfile",
         QStringLiteral("delete"), QStringLiteral("3"), true}, // EXTRA
        {"WAL accepted", QStringLiteral("file:") + db.env().path(QStringLiteral("plain.db")), QStringLiteral("wal"),
         QStringLiteral("2"), false}, // FULL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SQLITE_OPEN_URI is needed so that the vfs= parameter in the file: URI is honoured.
        SqliteConnection connection(c.uri, SqliteConnection::kDefaultFlags | SQLITE_OPEN_URI);
        // Only the output of configureConnection is captured.
        testing::internal::CaptureStderr();
        const QString mode = configureConnection(connection, QStringLiteral("WAL"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(textOf(connection, QStringLiteral("PRAGMA journal_mode")), c.mode);
        EXPECT_EQ(textOf(connection, QStringLiteral("PRAGMA synchronous")), c.synchronous);
        EXPECT_EQ(said.find("WAL journal refused") != std::string::npos, c.warned) << said;
        // The connection stores and reads.
        connection.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
        EXPECT_EQ(textOf(connection, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
    }
}
