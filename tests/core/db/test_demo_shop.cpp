// The made-up shop the program opens as its demo: a sound file of this
// program, as large as its scale says, whose stock adds up, written afresh
// over what stood at its path.
#include "core/db/demo_shop.h"

#include "core/db/database_service.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/db/sqlite/sqlite_statement.h"
#include "support/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

namespace
{

qint64 count(DbConnection& db, const char* sql)
{
    DbStatement statement = db.prepare(QString::fromLatin1(sql));
    EXPECT_TRUE(statement.step());
    return statement.columnInt64(0);
}

TEST(DemoShop, SmallShopIsASoundFileWhoseStockAddsUp)
{
    TestEnv env;
    const QString path = env.path(QStringLiteral("sorvan-demo.db"));
    const demoShop::Scale& scale = demoShop::small();
    const demoShop::Written written = demoShop::write(path, scale, scale.days, 1);
    EXPECT_NO_THROW(verifyDatabaseFile(path));

    SqliteConnection db(path);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM products"), scale.products);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM customers"), scale.customers);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM suppliers"), scale.suppliers);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sales"), scale.sales);
    EXPECT_EQ(written.products, scale.products);
    EXPECT_EQ(written.sales, scale.sales);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sale_items"), written.lines);
    // Today has sales, so the dashboard of the demo is not a row of zeros.
    EXPECT_GT(count(db, "SELECT COUNT(*) FROM sales WHERE date(created_at) = date('now', 'localtime')"), 0);
    // Every receipt has till A's number, 1 … n in the order rung up, and the
    // till goes on after the last: the demo's receipts and search show them.
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM sales s WHERE s.till_code != 'A' OR s.receipt_no IS NOT "
                    "(SELECT COUNT(*) FROM sales e WHERE e.id <= s.id)"),
              0);
    EXPECT_EQ(count(db, "SELECT last_receipt_no FROM tills WHERE code = 'A'"), scale.sales);

    // Every piece on the shelf arrived with a delivery and left with a sale
    // or came back with a return; a product with sizes holds their sum.
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM product_variants v WHERE v.quantity != "
                    "(SELECT COALESCE(SUM(quantity), 0) FROM purchase_items WHERE variant_id = v.id) "
                    "- (SELECT COALESCE(SUM(quantity), 0) FROM sale_items WHERE variant_id = v.id) "
                    "+ (SELECT COALESCE(SUM(quantity), 0) FROM return_items WHERE variant_id = v.id)"),
              0);
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM products p WHERE p.quantity != "
                    "(SELECT COALESCE(SUM(quantity), 0) FROM purchase_items WHERE product_id = p.id) "
                    "- (SELECT COALESCE(SUM(quantity), 0) FROM sale_items WHERE product_id = p.id) "
                    "+ (SELECT COALESCE(SUM(quantity), 0) FROM return_items WHERE product_id = p.id)"),
              0);
    EXPECT_EQ(count(db,
                    "SELECT COUNT(*) FROM products p WHERE EXISTS (SELECT 1 FROM product_variants WHERE "
                    "product_id = p.id) AND p.quantity != (SELECT SUM(quantity) FROM product_variants "
                    "WHERE product_id = p.id)"),
              0);
}

TEST(DemoShop, WritesAfreshOverWhatStoodThere)
{
    TestEnv env;
    const QString path = env.path(QStringLiteral("sorvan-demo.db"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
        QFile journal(path + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("stale");
    }
    const demoShop::Scale& scale = demoShop::small();
    demoShop::write(path, scale, scale.days, 1);
    demoShop::write(path, scale, scale.days, 2);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_NO_THROW(verifyDatabaseFile(path));
    SqliteConnection db(path);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM products"), scale.products);
}

} // namespace
