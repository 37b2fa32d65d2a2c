// A sale is either stored whole or not at all, also when the program is
// killed in the middle of a stream of sales. The test starts this same
// program as a child that rings up sales in a loop and prints each stored
// id, kills it with SIGKILL mid-stream, and then checks the file.
#include "support/shop_builders.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdio>

using namespace shop;

namespace
{

const char* const kChildVariable = "SORVAN_SALE_STREAM_DB";
constexpr int kLinesPerSale = 3;

} // namespace

// The child's side: runs only when the parent names the database.
TEST(SaleStream, Child)
{
    const QString path = qEnvironmentVariable(kChildVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "started by SaleStream.KillMidStreamKeepsEveryCompletedSale";
    service().setDatabasePath(path);
    const QList<QVariantMap> ids = rows(QStringLiteral("SELECT id, size FROM product_variants ORDER BY id"));
    const qint64 plain = scalar(QStringLiteral("SELECT id FROM products WHERE name = 'plain'")).toLongLong();
    const qint64 shirt = scalar(QStringLiteral("SELECT id FROM products WHERE name = 'shirt'")).toLongLong();
    const qint64 customer = scalar(QStringLiteral("SELECT id FROM customers")).toLongLong();
    for (;;) {
        const QList<SaleItem> lines = {line(plain, 1, 10), line(shirt, 2, 50, ids[0]["id"].toLongLong(), "M"),
                                       line(shirt, 1, 50, ids[1]["id"].toLongLong(), "L")};
        const qint64 id = awaitResult(service().insertSale(sale(160, customer), lines, customer, 60));
        std::printf("sale %lld\n", static_cast<long long>(id));
        std::fflush(stdout);
    }
}

TEST(SaleStream, KillMidStreamKeepsEveryCompletedSale)
{
    TempDatabase db;
    const int initial = 1000000;
    const qint64 plain = addProduct("plain", 10, 4, initial);
    const qint64 shirt = addProduct("shirt", 50, 30, 0, {{"M", initial}, {"L", initial}});
    addCustomer("Sara");
    awaitResult(service().closeDb());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), db.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SaleStream.Child")});
    ASSERT_TRUE(child.waitForStarted(30000));

    QByteArray output;
    const QRegularExpression saleLine(QStringLiteral("^sale (\\d+)$"), QRegularExpression::MultilineOption);
    auto printedIds = [&] {
        QList<qint64> ids;
        // Only whole lines count: the kill may cut the last one.
        const QString text = QString::fromLatin1(output.left(output.lastIndexOf('\n') + 1));
        for (auto it = saleLine.globalMatch(text); it.hasNext();)
            ids << it.next().captured(1).toLongLong();
        return ids;
    };
    QDeadlineTimer deadline(120000);
    while (printedIds().size() < 40 && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    child.kill(); // SIGKILL
    child.waitForFinished(30000);
    output += child.readAllStandardOutput();

    const QList<qint64> printed = printedIds();
    ASSERT_GE(printed.size(), 40) << child.readAllStandardError().toStdString();

    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
    for (qint64 id : printed) {
        ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ?"), {id}).toInt(), 1) << id;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?"), {id}).toInt(),
                  kLinesPerSale)
            << id;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM debts WHERE sale_id = ?"), {id}).toInt(), 1) << id;
    }

    // Every stored sale is whole, and the stock moved exactly by the stored sales.
    const int sales = count("sales");
    EXPECT_GE(sales, printed.size());
    EXPECT_EQ(count("sale_items"), sales * kLinesPerSale);
    EXPECT_EQ(count("debts"), sales);
    EXPECT_EQ(productQty(plain), initial - sales);
    EXPECT_EQ(variantQty(shirt, "M"), initial - 2 * sales);
    EXPECT_EQ(variantQty(shirt, "L"), initial - sales);
    EXPECT_EQ(productQty(shirt), 2 * initial - 3 * sales);
}
