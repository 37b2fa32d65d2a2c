// The shop's file is used by one copy of the program at a time, a restore
// never swaps in a file the program cannot read, and bad inputs and bad files
// are refused with errors that say what is wrong. Where two copies matter the
// test starts this same program as a child that holds the file.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/db/data_errors.h"
#include "core/db/data_problem.h"
#include "core/db/database_schema.h"
#include "core/db/engine/db_error.h"
#include "core/db/restore_error.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "support/stored.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>

#include <sys/mount.h>

using namespace shop;

namespace
{

// When this variable holds a path, FileHolder.Child opens that database and keeps it; otherwise
// Child skips.
const char* const kHolderVariable = "SORVAN_HOLD_DB";

// A child that opens the file and keeps it until it is killed.
class Holder
{
public:
    // Starts this same test binary, filtered to FileHolder.Child, with the path in its
    // environment, then waits up to 60 seconds for the child to report that it holds the file.
    explicit Holder(const QString& path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHolderVariable), path);
        m_child.setProcessEnvironment(env);
        m_child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FileHolder.Child")});
        QByteArray output;
        QDeadlineTimer deadline(60000);
        // The loop ends early if the child exits, so a child that crashed or skipped does not cost
        // the full minute.
        while (!output.contains("holding\n") && !deadline.hasExpired() && m_child.state() != QProcess::NotRunning) {
            // Output is gathered in 500 ms slices and appended, since "holding\n" may arrive in
            // more than one read.
            m_child.waitForReadyRead(500);
            output += m_child.readAllStandardOutput();
        }
        // ready() is true only if the marker was seen; a timeout or an early exit leaves it false
        // and the test's ASSERT stops.
        m_ready = output.contains("holding\n");
    }
    // Killing in the destructor means a test that fails early leaves no child holding the file.
    ~Holder() { kill(); }

    bool ready() const { return m_ready; }
    void kill()
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.kill(); // SIGKILL: the lock file stays behind
            // Waiting lets the process end before the test checks the lock file or opens the
            // database.
            m_child.waitForFinished(30000);
        }
    }

private:
    QProcess m_child;
    bool m_ready = false;
};

// A database of this program's current version written straight to `path`
// through its own connection; `change` edits it afterwards.
void writeShopFile(const QString& path, const std::function<void(SqliteConnection&)>& change = {})
{
    // Builds the current schema and one customer named "from backup"; `change` runs on this same
    // connection, so a test can break the file after it has been made valid.
    SqliteConnection connection(path);
    createSchema(connection);
    connection.exec(QStringLiteral("INSERT INTO customers (name, created_at) VALUES ('from backup', "
                                   "'2025-01-01T10:00:00.000')"));
    if (change)
        change(connection);
}

// Customer names in the order allCustomers returns them; the tests compare whole lists, so an
// extra or missing row shows.
QStringList customerNames()
{
    QStringList names;
    for (const Customer& customer : awaitResult(stored::allCustomers()))
        names << customer.name;
    return names;
}

} // namespace

// The child's side: runs only when the parent names the database.
TEST(FileHolder, Child)
{
    const QString path = qEnvironmentVariable(kHolderVariable);
    // Ordinary runs have no path and skip here, so this test does nothing outside the two-copy
    // tests.
    if (path.isEmpty())
        GTEST_SKIP() << "started by the tests of two copies";
    service().setDatabasePath(path);
    // A real query makes the service open the file, so the lock is taken before the parent is
    // told.
    awaitResult(stored::productCount());
    std::printf("holding\n");
    // Flushing is needed because stdout to a pipe is buffered, and the parent waits for this exact
    // line.
    std::fflush(stdout);
    // Sleeps far longer than any test needs; the parent always ends the child with kill().
    QThread::sleep(600);
}

TEST(OneCopyPerFile, SecondCopyIsRefusedUntilTheFirstIsGone)
{
    TempDatabase db;
    addCustomer("Sara");
    const QString backup = QFileInfo(db.path()).absolutePath() + QStringLiteral("/backup.db");
    // The backup is taken while only this process uses the file, so the restore below has a valid
    // source.
    awaitResult(service().backupTo(backup));
    // Closing releases this process's hold, so the child can take the file.
    awaitResult(service().closeDb());

    Holder holder(db.path());
    ASSERT_TRUE(holder.ready());
    try {
        awaitResult(stored::allCustomers());
        FAIL() << "opened a file another process holds";
    } catch (const DatabaseInUseError& e) {
        EXPECT_EQ(classifyDataProblem(e), DataProblem::InUse);
    }
    // Restore must be refused too, with its own reason, while the child holds the live file.
    try {
        awaitResult(service().restoreFrom(backup));
        FAIL() << "restored over a file another process holds";
    } catch (const RestoreError& e) {
        EXPECT_EQ(e.reason(), RestoreError::Reason::InUseElsewhere);
    }
    // A backup needs the file open as well, so it is refused with the same in-use error.
    EXPECT_THROW(awaitResult(service().backupTo(backup + QStringLiteral("2"))), DatabaseInUseError);

    // Killed, the holder leaves its lock file behind; it does not lock the
    // shop out.
    holder.kill();
    // SIGKILL gives the child no chance to remove its lock file, so it is still there.
    EXPECT_TRUE(QFileInfo::exists(db.path() + QStringLiteral(".lock")));
    // Even with that lock file left behind, the next open succeeds and reads the original
    // customer.
    EXPECT_EQ(customerNames(), QStringList{QStringLiteral("Sara")});
}

TEST(Restore, RefusesAFileTheProgramCannotReadAndKeepsTheData)
{
    struct Case
    {
        const char* name;
        const char* change;
    };
    // Each change leaves a file the program cannot use: the customers table without its name
    // column, text where quantities, prices or ids belong, or a file that claims version 5 but
    // lacks debt_payments.
    const Case cases[] = {
        {"customers without name",
         "CREATE TABLE c2 (id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT, email TEXT, address TEXT, notes TEXT, "
         "created_at TEXT NOT NULL); INSERT INTO c2 (id, created_at) SELECT id, created_at FROM customers; "
         "DROP TABLE customers; ALTER TABLE c2 RENAME TO customers"},
        {"text in products.quantity",
         "INSERT INTO products (name, price, quantity, created_at) VALUES ('shirt', 10, 'many', "
         "'2025-01-01T10:00:00.000')"},
        {"text in a price",
         "INSERT INTO products (name, price, created_at) VALUES ('shirt', 'ten', '2025-01-01T10:00:00.000')"},
        {"text in an id", "INSERT INTO sale_items (sale_id, product_id, quantity, unit_price) VALUES ('x', 1, 1, 1)"},
        {"a version 5 file without its debts table", "DROP TABLE debt_payments; PRAGMA user_version = 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database per case, so each refusal is checked against an untouched shop holding
        // only "Sara".
        TempDatabase db;
        addCustomer("Sara");
        const QString chosen = QFileInfo(db.path()).absolutePath() + QStringLiteral("/chosen.db");
        writeShopFile(chosen, [&c](DbConnection& file) { file.exec(QString::fromUtf8(c.change)); });
        try {
            awaitResult(service().restoreFrom(chosen));
            ADD_FAILURE() << "restored";
        } catch (const RestoreError& e) {
            // Printing what() shows which check refused the file when the reason differs.
            EXPECT_EQ(e.reason(), RestoreError::Reason::NotThisProgram) << e.what();
        }
        EXPECT_EQ(customerNames(), QStringList{QStringLiteral("Sara")});
        // A refused restore leaves no .restore file beside the live database.
        EXPECT_FALSE(QFileInfo::exists(db.path() + QStringLiteral(".restore")));
    }
}

TEST(Restore, AWalSourceIsTakenWholeAndTheRestoredFileStaysInWal)
{
    TempDatabase db;
    addCustomer("Sara");
    const QString folder = QFileInfo(db.path()).absolutePath() + QStringLiteral("/chosen");
    QDir().mkpath(folder);
    const QString chosen = folder + QStringLiteral("/chosen.db");
    {
        writeShopFile(chosen);
        // Autocheckpoint off keeps the new row only in the -wal file, so a copy of the main file
        // alone would lack it.
        SqliteConnection writer(chosen);
        writer.exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"));
        writer.exec(QStringLiteral("INSERT INTO customers (name, created_at) VALUES ('in the wal', "
                                   "'2025-01-02T10:00:00.000')"));
        // Copy the file and its -wal as a user would, without the -shm.
        QDir().mkpath(folder + QStringLiteral("/copy"));
        // The copy is made while the writer is still open, before any checkpoint, so "in the wal"
        // exists only in the copied -wal.
        QFile::copy(chosen, folder + QStringLiteral("/copy/chosen.db"));
        QFile::copy(chosen + QStringLiteral("-wal"), folder + QStringLiteral("/copy/chosen.db-wal"));
    }
    const QString copy = folder + QStringLiteral("/copy/chosen.db");
    ASSERT_TRUE(QFileInfo::exists(copy + QStringLiteral("-wal")));

    awaitResult(service().restoreFrom(copy));

    // Both rows arriving shows that the -wal was read together with the main file, not the main
    // file alone.
    EXPECT_EQ(customerNames(), (QStringList{QStringLiteral("from backup"), QStringLiteral("in the wal")}));
    // The restore leaves no -shm beside the chosen copy.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-shm")));
    // The restored live file is in WAL mode.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    awaitResult(service().closeDb());
    // After the service closes it, the restored file still opens read-only and answers a query.
    SqliteConnection restored(db.path(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(restored.prepare(QStringLiteral("PRAGMA journal_mode")).step(), true);
}

// A restore onto a full disk says the copy failed, not that the chosen file
// is bad. Needs a small tmpfs (root); skipped where it cannot be mounted.
TEST(Restore, FullDiskIsReportedAsACopyFailure)
{
    TempDatabase db;
    const QString folder = QFileInfo(db.path()).absolutePath();
    const QString small = folder + QStringLiteral("/small");
    QDir().mkpath(small);
    // A 64 KiB tmpfs is too small for the chosen file, whose 200000-byte blob alone exceeds it;
    // mounting needs root, hence the skip.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    // Unmounts on every way out of the test once the mount has succeeded, including a failed
    // expectation.
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount(at.constData()); }
    } unmount{QFile::encodeName(small)};

    const QString chosen = folder + QStringLiteral("/chosen.db");
    writeShopFile(chosen, [](DbConnection& file) {
        file.exec(QStringLiteral("CREATE TABLE filler (b BLOB); INSERT INTO filler VALUES (zeroblob(200000))"));
    });
    // The live database moves into the small mount, so the copy of the restore is what runs out of
    // space.
    service().setDatabasePath(small + QStringLiteral("/sorvan.db"));
    try {
        awaitResult(service().restoreFrom(chosen));
        ADD_FAILURE() << "restored onto a full disk";
    } catch (const RestoreError& e) {
        EXPECT_EQ(e.reason(), RestoreError::Reason::CopyFailed) << e.what();
    }
    // Closing and pointing the service back at the temporary database leave no open file inside
    // the mount when Unmount runs.
    awaitResult(service().closeDb());
    service().setDatabasePath(db.path());
}

TEST(OpenFile, ForeignDatabaseIsRefusedAndLeftAsItWas)
{
    TempDatabase db;
    {
        // A valid SQLite file with only a notes table, which no version of the shop's schema has.
        SqliteConnection other(db.path());
        other.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
    }
    try {
        awaitResult(stored::allCustomers());
        FAIL() << "opened another program's file";
    } catch (const ForeignDatabaseError& e) {
        EXPECT_EQ(classifyDataProblem(e), DataProblem::ForeignFile);
        // The message names the refused file's path.
        EXPECT_NE(std::string(e.what()).find(db.path().toStdString()), std::string::npos);
    }
    SqliteConnection other(db.path(), SQLITE_OPEN_READONLY);
    DbStatement tables = other.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    ASSERT_TRUE(tables.step());
    // Exactly one table is still there, so the refused open created no shop tables in the foreign
    // file.
    EXPECT_EQ(tables.columnInt(0), 1);
}

TEST(OpenFile, LeftoversOfAKilledBackupAndRestoreAreRemoved)
{
    TempDatabase db;
    addCustomer("Sara");
    awaitResult(service().closeDb());
    const QString folder = QFileInfo(db.path()).absolutePath();
    const QString partial = folder + QStringLiteral("/elsewhere.db.part");
    // Half-written files as a killed restore or backup would leave them: the .restore pair beside
    // the database and a .part file elsewhere.
    for (const QString& leftover :
         {db.path() + QStringLiteral(".restore"), db.path() + QStringLiteral(".restore-wal"), partial}) {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    QFile marker(db.path() + QStringLiteral(".backup-in-progress"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    // The marker holds the path of the partial backup, which is the only way that .part file, away
    // from the database's name, can be found.
    marker.write(partial.toUtf8());
    marker.close();

    // Opening still succeeds and reads the existing data past the leftovers.
    EXPECT_EQ(customerNames(), QStringList{QStringLiteral("Sara")});
    // Every leftover, the marker included, is gone after the open.
    EXPECT_EQ(QDir(folder).entryList(
                  {QStringLiteral("*.restore*"), QStringLiteral("*.part"), QStringLiteral("*.backup-in-progress")},
                  QDir::Files),
              QStringList());
}

TEST(OpenFile, ReadOnlyFileIsReadAndRefusesWrites)
{
    TempDatabase db;
    addCustomer("Sara");
    awaitResult(service().closeDb());
    service().setForceReadOnly(true);
    // Resets the forced read-only mode on any exit, so a failure here does not leave later tests
    // read-only.
    struct Reset
    {
        ~Reset() { service().setForceReadOnly(false); }
    } reset;

    EXPECT_EQ(customerNames(), QStringList{QStringLiteral("Sara")});
    EXPECT_TRUE(service().isReadOnly());
    try {
        Customer omar;
        omar.name = QStringLiteral("Omar");
        awaitResult(DataAreas::shared().catalogue.insertCustomer(omar));
        FAIL() << "wrote to a read-only file";
    } catch (const SqliteError& e) {
        // The refused write surfaces as an SQLite error classified ReadOnly, not as a generic
        // failure.
        EXPECT_EQ(classifyDataProblem(e), DataProblem::ReadOnly) << e.what();
    }
    awaitResult(service().closeDb());
    // Closing the database clears the read-only state.
    EXPECT_FALSE(service().isReadOnly());
}

TEST(Quantities, SixtyFourBitFiguresReadBackExactly)
{
    TempDatabase db;
    // A value beyond the 32-bit range, so any reader that narrows to int would lose it.
    constexpr qint64 kBig = -4294967284LL;
    const qint64 id = addProduct("shirt", 10, 4, 0, {{"M", 0}});
    // Sold before the figures grow past what a write accepts.
    const qint64 saleId = sell(sale(10), {line(id, 1, 10, variantId(id, "M"), "M")});
    exec(QStringLiteral("UPDATE products SET quantity = %1; UPDATE product_variants SET quantity = %2")
             .arg(kBig)
             .arg(kBig - 1));
    // Three different reading paths for products and variants must all return the 64-bit figures
    // unchanged.
    EXPECT_EQ(awaitResult(stored::allProducts()).value(0).quantity, kBig);
    EXPECT_EQ(awaitResult(stored::searchProducts(QStringLiteral("shi"))).value(0).quantity, kBig);
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getProductVariants(id)).value(0).quantity, kBig - 1);

    // The same check for a sale line, with the positive counterpart of the value.
    exec(QStringLiteral("UPDATE sale_items SET quantity = %1").arg(-kBig));
    EXPECT_EQ(awaitResult(DataAreas::shared().sales.getSaleItems(saleId)).value(0).quantity, -kBig);
}

TEST(RefusedInputs, NothingIsStored)
{
    TempDatabase db;
    const qint64 customer = addCustomer("Sara");
    const qint64 productId = addProduct("shirt", 10, 4, 3);
    const qint64 cart = addProduct("cart", 100, 40, 1);
    // This sale leaves one debt whose remaining amount, 100, is checked at the end; the
    // overpayment case asks for 0.01 more than that.
    awaitResult(DataAreas::shared().sales.insertSale(sale(100, customer), {line(cart, 1, 100)}, customer, 100));

    struct Case
    {
        const char* name;
        std::function<void()> attempt;
    };
    const Case cases[] = {
        {"negative payment", [customer] { awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, -50)); }},
        {"update of a product that does not exist",
         [] {
             Product missing;
             missing.id = 999;
             missing.name = QStringLiteral("ghost");
             VariantChange variant;
             variant.size = QStringLiteral("M");
             awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(missing, 0, {variant}));
         }},
        {"invalid date-time",
         [] {
             Customer bad;
             bad.name = QStringLiteral("Omar");
             bad.createdAt = QDateTime();
             awaitResult(DataAreas::shared().catalogue.insertCustomer(bad));
         }},
        {"overlong search", [] { awaitResult(stored::searchProducts(QString(50000, QLatin1Char('a')))); }},
        {"overpayment", [customer] { awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, 100.01)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any std::exception counts as a refusal; what matters is what the final checks find
        // stored.
        EXPECT_THROW(c.attempt(), std::exception);
    }
    // After all refusals the debt is unpaid, the ghost update added no variant, the invalid
    // customer was not inserted and the product's stock is still 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT remaining FROM debts")).toDouble(), 100);
    EXPECT_EQ(count("product_variants"), 0);
    EXPECT_EQ(count("customers"), 1);
    EXPECT_EQ(count("debt_payments"), 0);
    EXPECT_EQ(productQty(productId), 3);
    // A 200-character search still runs and finds nothing, so only the overlong one is refused.
    EXPECT_EQ(awaitResult(stored::searchProducts(QString(200, QLatin1Char('a')))).size(), 0);
}

TEST(DataProblems, EachFailureHasItsKind)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        DataProblem expected;
    };
    const Case cases[] = {
        {"not a database", [] { throw SqliteError(SQLITE_NOTADB, "x"); }, DataProblem::NotADatabase},
        {"damaged", [] { throw SqliteError(SQLITE_CORRUPT | (1 << 8), "x"); }, DataProblem::Damaged},
        {"cannot open", [] { throw SqliteError(SQLITE_CANTOPEN, "x"); }, DataProblem::NoPermission},
        {"permission", [] { throw SqliteError(SQLITE_PERM, "x"); }, DataProblem::NoPermission},
        {"auth", [] { throw SqliteError(SQLITE_AUTH, "x"); }, DataProblem::NoPermission},
        {"disk full", [] { throw SqliteError(SQLITE_FULL, "x"); }, DataProblem::DiskFull},
        {"read-only", [] { throw SqliteError(SQLITE_READONLY_DBMOVED, "x"); }, DataProblem::ReadOnly},
        {"held by another copy", [] { throw DatabaseInUseError("sorvan.db", 42); }, DataProblem::InUse},
        {"restore over a held file", [] { throw RestoreError(RestoreError::Reason::InUseElsewhere, "x"); },
         DataProblem::InUse},
        {"another program's file", [] { throw ForeignDatabaseError("sorvan.db"); }, DataProblem::ForeignFile},
        {"constraint", [] { throw SqliteError(SQLITE_CONSTRAINT, "x"); }, DataProblem::Other},
        // The server's failures by their kind.
        {"server unreachable", [] { throw DbError(DbErrorKind::Unreachable, "x"); }, DataProblem::ServerUnreachable},
        {"login refused", [] { throw DbError(DbErrorKind::AuthFailed, "x"); }, DataProblem::LoginRefused},
        {"no such database", [] { throw DbError(DbErrorKind::CantOpen, "x"); }, DataProblem::NoSuchDatabase},
        {"row held too long", [] { throw DbError(DbErrorKind::LockTimeout, "x"); }, DataProblem::StoreBusy},
        {"serialization failure", [] { throw DbError(DbErrorKind::Conflict, "x"); }, DataProblem::Conflict},
        {"no tables", [] { throw DbError(DbErrorKind::NoSchema, "x"); }, DataProblem::NoSchema},
        {"newer schema", [] { throw DbError(DbErrorKind::SchemaNewer, "x"); }, DataProblem::SchemaNewer},
        {"cancelled", [] { throw DbError(DbErrorKind::Cancelled, "x"); }, DataProblem::Cancelled},
        {"server's read-only", [] { throw DbError(DbErrorKind::ReadOnly, "x"); }, DataProblem::ReadOnly},
        {"server's constraint", [] { throw DbError(DbErrorKind::Constraint, "x", "sales_sale_uuid_key"); },
         DataProblem::Other},
        {"anything else", [] { throw std::runtime_error("x"); }, DataProblem::Other},
    };
    // A case whose lambda did not throw is checked for nothing, and every lambda here throws.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (const std::exception& e) {
            EXPECT_EQ(classifyDataProblem(e), c.expected);
        }
    }
}

TEST(DataProblems, RealBrokenFilesAreClassified)
{
    TempDatabase db;
    {
        QFile file(db.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' overwrite the database, leaving a file with no SQLite header.
        file.write(QByteArray(8192, 'x'));
    }
    try {
        awaitResult(stored::allCustomers());
        FAIL() << "opened a file that is no database";
    } catch (const std::exception& e) {
        // A real open of that file must classify as NotADatabase, whatever exception type the open
        // raises.
        EXPECT_EQ(classifyDataProblem(e), DataProblem::NotADatabase) << e.what();
    }
}
