// Moving a shop from its file to a server and back: every row and figure
// arrives, amounts as whole cents, ids continue where the file left them, a
// target that holds anything is refused, an older file is brought up first,
// and a copy that fails half way leaves the server database as it was.
#include "core/db/shop_copy.h"

#include "core/base/money.h"
#include "core/db/areas/ledger.h"
#include "core/db/areas/sales.h"
#include "core/db/database_schema.h"
#include "core/db/database_service.h"
#include "core/db/demo_shop.h"
#include "core/db/engine/sql_dialect.h"
#include "core/db/pg/pg_connection.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "support/db_fixture.h"
#include "support/pg_server.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

PgTestServer& server()
{
    return PgTestServer::shared();
}

shopCopy::Outcome toServer(const QString& file, const PgAddress& target)
{
    return awaitResult(shopCopy::fileToServer(DatabaseService::instance(), file, target));
}

QStringList tablesOn(DbConnection& db)
{
    QStringList names;
    DbStatement query =
        db.prepare(QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"));
    while (query.step())
        names << query.columnText(0);
    return names;
}

qint64 scalarOf(DbConnection& db, const QString& sql)
{
    DbStatement query = db.prepare(sql);
    return query.step() ? query.columnInt64(0) : -1;
}

// The figures a shop reads, in cents and pieces, for comparing two databases.
QMap<QString, qint64> figuresOf(DbConnection& db)
{
    QMap<QString, qint64> figures;
    for (const QString& table : shopCopy::shopTables())
        figures[table] = scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
    const QStringList sums = {QStringLiteral("sales.total_amount"),     QStringLiteral("returns.total_amount"),
                              QStringLiteral("purchases.total_amount"), QStringLiteral("debts.amount"),
                              QStringLiteral("debts.remaining"),        QStringLiteral("debt_payments.amount")};
    for (const QString& sum : sums) {
        const QStringList parts = sum.split(QLatin1Char('.'));
        figures[sum] = scalarOf(db,
                                QStringLiteral("SELECT CAST(SUM(") + dialect::cents(db.engine(), parts[1])
                                    + QStringLiteral(") AS BIGINT) FROM ") + parts[0]);
    }
    figures[QStringLiteral("products.quantity")] = scalarOf(db, QStringLiteral("SELECT SUM(quantity) FROM products"));
    figures[QStringLiteral("variants.quantity")] =
        scalarOf(db, QStringLiteral("SELECT SUM(quantity) FROM product_variants"));
    const QMap<qint64, double> balances = ledger::getAllDebtBalances(db);
    for (auto it = balances.begin(); it != balances.end(); ++it)
        figures[QStringLiteral("balance %1").arg(it.key())] = money::toCents(it.value());
    return figures;
}

// A shop of one product and one sale whose total carries a double's noise
// (0.1 + 0.2 stored as it is), with till A at receipt 5.
void writeNoisyShop(const QString& path)
{
    SqliteConnection db(path);
    createSchema(db);
    db.exec(QStringLiteral(
        "INSERT INTO products (id, name, price, cost, quantity, created_at) VALUES (7, 'قميص', 50, 20, 10, "
        "'2026-12-01T10:00:00');"
        "INSERT INTO tills (code, last_receipt_no) VALUES ('A', 5);"));
    DbStatement sale = db.prepare(
        QStringLiteral("INSERT INTO sales (id, total_amount, created_at, till_code, receipt_no) VALUES (41, ?, "
                       "'2026-12-01T11:00:00', 'A', 5)"));
    sale.bindAll(0.1 + 0.2);
    sale.execute();
    db.exec(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, unit_price) "
                           "VALUES (90, 41, 7, 'قميص', 1, 0.30000000000000004)"));
}

class ShopCopyTest : public ::testing::Test
{
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ShopCopyTest, ShopGoesToServerAndBackWithEveryFigure)
{
    const QString original = file(QStringLiteral("sorvan.db"));
    demoShop::write(original, demoShop::small(), 40, 11);
    QMap<QString, qint64> before;
    {
        SqliteConnection db(original, SQLITE_OPEN_READONLY);
        before = figuresOf(db);
    }
    ASSERT_GT(before[QStringLiteral("sales")], 0);
    ASSERT_GT(before[QStringLiteral("debts")], 0);

    const PgAddress target = server().freshDatabase();
    const shopCopy::Outcome there = toServer(original, target);
    EXPECT_TRUE(QFileInfo(there.backupPath).isFile());
    EXPECT_TRUE(QFileInfo(there.backupPath).fileName().startsWith(QStringLiteral("sorvan.db.before-migrate-")));
    {
        PgConnection db(target);
        EXPECT_EQ(figuresOf(db), before);
        EXPECT_EQ(serverSchemaVersion(db), kSchemaVersion);
    }

    const QString back = file(QStringLiteral("back.db"));
    const shopCopy::Outcome returned = shopCopy::serverToFile(target, back);
    EXPECT_EQ(returned.rows, there.rows);
    SqliteConnection db(back, SQLITE_OPEN_READONLY);
    EXPECT_EQ(figuresOf(db), before);
    EXPECT_EQ(db.userVersion(), kSchemaVersion);
}

TEST_F(ShopCopyTest, AmountsArriveAsCentsAndIdsContinue)
{
    const QString path = file(QStringLiteral("sorvan.db"));
    writeNoisyShop(path);
    const PgAddress target = server().freshDatabase();
    toServer(path, target);

    PgConnection db(target);
    DbStatement total =
        db.prepare(QStringLiteral("SELECT total_amount, (SELECT unit_price FROM sale_items) FROM sales"));
    ASSERT_TRUE(total.step());
    EXPECT_EQ(total.columnDouble(0), 0.3);
    EXPECT_EQ(total.columnDouble(1), 0.3);

    // The next sale rung up on the server follows the file's last id and
    // its till's last receipt number.
    Sale sale;
    sale.totalAmount = 50;
    sale.createdAt = QDateTime::currentDateTime();
    SaleItem item;
    item.productId = 7;
    item.productName = QStringLiteral("قميص");
    item.quantity = 1;
    item.unitPrice = 50;
    const Sale stored = sales::storeSale(db, sale, {item});
    EXPECT_EQ(stored.id, 42);
    EXPECT_EQ(stored.receiptNo, 6);
    EXPECT_GT(scalarOf(db, QStringLiteral("SELECT MAX(id) FROM sale_items")), 90);
    // An empty table's identity starts at 1.
    db.exec(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('مورد', '2026-12-02T10:00:00')"));
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT MAX(id) FROM suppliers")), 1);
}

TEST_F(ShopCopyTest, TargetThatHoldsAnythingIsRefusedUntouched)
{
    const QString path = file(QStringLiteral("sorvan.db"));
    writeNoisyShop(path);

    const PgAddress target = server().freshDatabase();
    {
        PgConnection db(target);
        db.exec(QStringLiteral("CREATE TABLE notes (body text)"));
    }
    EXPECT_THROW(toServer(path, target), shopCopy::TargetNotEmptyError);
    {
        PgConnection db(target);
        EXPECT_EQ(tablesOn(db), QStringList{QStringLiteral("notes")});
    }
    // Refused before the file was even copied.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*before-migrate*")}, QDir::Files), QStringList());

    // Back to a file: one that is there and not empty is refused too.
    const PgAddress shop = server().freshDatabase();
    toServer(path, shop);
    EXPECT_THROW(shopCopy::serverToFile(shop, path), shopCopy::TargetNotEmptyError);
    SqliteConnection db(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM sales")), 1);
}

TEST_F(ShopCopyTest, OlderFileIsBroughtUpBeforeTheCopy)
{
    const QString path = file(QStringLiteral("sorvan.db"));
    {
        // The first release's file: four tables, no tills, no receipt numbers.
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
            INSERT INTO products (name, price, quantity, created_at) VALUES ('بنطلون', 120, 3, '2024-01-05 10:00:00');
            INSERT INTO sales (total_amount, created_at) VALUES (120, '2024-01-05 11:00:00');
            INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price) VALUES (1, 1, 'بنطلون', 1, 120);
            PRAGMA user_version = 1;
        )"));
    }
    const PgAddress target = server().freshDatabase();
    const shopCopy::Outcome outcome = toServer(path, target);
    // The three rows and the till the upgrade gave the file.
    EXPECT_EQ(outcome.rows, 4);

    PgConnection db(target);
    DbStatement sale = db.prepare(QStringLiteral("SELECT till_code, receipt_no, total_amount FROM sales"));
    ASSERT_TRUE(sale.step());
    EXPECT_EQ(sale.columnText(0), QStringLiteral("A"));
    EXPECT_EQ(sale.columnInt64(1), 1);
    EXPECT_EQ(sale.columnDouble(2), 120.0);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT last_receipt_no FROM tills WHERE code = 'A'")), 1);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT SUM(revenue) FROM summary_day")), 12000);
    // The shop's own file stays at its version: only the backup was upgraded.
    SqliteConnection original(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(original.userVersion(), 1);
    SqliteConnection backup(outcome.backupPath, SQLITE_OPEN_READONLY);
    EXPECT_EQ(backup.userVersion(), kSchemaVersion);
}

TEST_F(ShopCopyTest, RowTheServerRefusesLeavesItEmpty)
{
    const QString path = file(QStringLiteral("sorvan.db"));
    writeNoisyShop(path);
    {
        // A payment whose amount is text: the file keeps it, the server's
        // double precision column refuses it, after every earlier table was
        // written.
        SqliteConnection db(path);
        db.exec(QStringLiteral(
            "INSERT INTO customers (id, name, created_at) VALUES (1, 'سارة', '2026-12-01T10:00:00');"
            "INSERT INTO debts (id, customer_id, sale_id, amount, remaining, created_at) VALUES (1, 1, 41, 0.3, 0.3, "
            "'2026-12-01T11:00:00');"
            "INSERT INTO debt_payments (debt_id, amount, created_at) VALUES (1, 'عشرة', '2026-12-02T10:00:00');"));
    }
    const PgAddress target = server().freshDatabase();
    EXPECT_THROW(toServer(path, target), DbError);
    PgConnection db(target);
    EXPECT_EQ(tablesOn(db), QStringList());
    // The service is pointed back where it was and can open the copy again.
    EXPECT_FALSE(DatabaseService::instance().getDbPath().contains(QStringLiteral("before-migrate")));
}

} // namespace
