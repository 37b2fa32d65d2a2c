// A sale is either stored whole or not at all, also when the program is
// killed in the middle of a stream of sales. The test starts this same
// program as a child that rings up sales in a loop, with returns, deliveries
// and product edits between them, and prints each stored id; it kills the
// child with SIGKILL mid-stream, checks the file, and starts it again, a few
// times over.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/rules/product_draft.h"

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
constexpr int kKills = 3;
constexpr int kSalesPerRun = 15;

// Pieces of the shirt's size moved by the stored lines of `table`.
int piecesOf(const char* table, const char* size)
{
    return scalar(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM %1 WHERE size = ?").arg(QLatin1String(table)),
                  {QString::fromLatin1(size)})
        .toInt();
}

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
    const qint64 m = ids[0]["id"].toLongLong();
    const qint64 l = ids[1]["id"].toLongLong();
    for (int round = 0;; ++round) {
        // The shirt's form is opened before the sale and saved after it with
        // a new price: the sale's pieces must stay sold.
        ProductDraft form(awaitResult(DataAreas::shared().catalogue.getProductsByIds({shirt})).value(0));
        form.setStoredVariants(awaitResult(DataAreas::shared().catalogue.getProductVariants(shirt)));

        const QList<SaleItem> lines = {line(plain, 1, 10), line(shirt, 2, 50, m, "M"), line(shirt, 1, 50, l, "L")};
        const qint64 id = awaitResult(DataAreas::shared().sales.insertSale(sale(160, customer), lines, customer, 60));
        std::printf("sale %lld\n", static_cast<long long>(id));
        std::fflush(stdout);

        form.texts.price = QString::number(50 + round % 7);
        awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(form.buildProduct(), form.quantityChange(),
                                                                            form.buildChanges()));

        if (round % 3 == 0) {
            const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(id));
            awaitResult(DataAreas::shared().sales.storeReturn(returnOf(id, 50, customer), {returnLine(sold[1], 1)}));
        }
        if (round % 5 == 0) {
            PurchaseItem item;
            item.productId = shirt;
            item.productName = QStringLiteral("shirt");
            item.variantId = l;
            item.size = QStringLiteral("L");
            item.color = QStringLiteral("Black");
            item.quantity = 2;
            item.unitCost = 30;
            Purchase delivery;
            delivery.totalAmount = 60;
            delivery.createdAt = QDateTime::currentDateTime();
            awaitResult(DataAreas::shared().purchases.insertPurchase(delivery, {item}));
        }
    }
}

TEST(SaleStream, KillMidStreamKeepsEveryCompletedSale)
{
    TempDatabase db;
    const int initial = 1000000;
    const qint64 plain = addProduct("plain", 10, 4, initial);
    const qint64 shirt = addProduct("shirt", 50, 30, 0, {{"M", initial}, {"L", initial}});
    addCustomer("Sara");

    const QRegularExpression saleLine(QStringLiteral("^sale (\\d+)$"), QRegularExpression::MultilineOption);
    QList<qint64> printed;
    for (int kill = 1; kill <= kKills; ++kill) {
        SCOPED_TRACE(kill);
        awaitResult(service().closeDb());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), db.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SaleStream.Child")});
        ASSERT_TRUE(child.waitForStarted(30000));

        QByteArray output;
        auto printedIds = [&] {
            QList<qint64> ids;
            // Only whole lines count: the kill may cut the last one.
            const QString text = QString::fromLatin1(output.left(output.lastIndexOf('\n') + 1));
            for (auto it = saleLine.globalMatch(text); it.hasNext();)
                ids << it.next().captured(1).toLongLong();
            return ids;
        };
        QDeadlineTimer deadline(120000);
        while (printedIds().size() < kSalesPerRun && !deadline.hasExpired() && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        child.kill(); // SIGKILL
        child.waitForFinished(30000);
        output += child.readAllStandardOutput();

        const QList<qint64> printedNow = printedIds();
        ASSERT_GE(printedNow.size(), kSalesPerRun) << child.readAllStandardError().toStdString();
        printed += printedNow;

        EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
        for (qint64 id : std::as_const(printed)) {
            ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ?"), {id}).toInt(), 1) << id;
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?"), {id}).toInt(),
                      kLinesPerSale)
                << id;
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM debts WHERE sale_id = ?"), {id}).toInt(), 1) << id;
        }

        // Every stored sale is whole, and the stock moved exactly by the
        // stored sales, returns and deliveries, whatever the form saved
        // between them; the shirt holds the sum of its sizes.
        const int sales = count("sales");
        EXPECT_GE(sales, printed.size());
        EXPECT_EQ(count("sale_items"), sales * kLinesPerSale);
        EXPECT_EQ(count("debts"), sales);
        EXPECT_EQ(productQty(plain), initial - sales);
        EXPECT_EQ(piecesOf("sale_items", "M"), 2 * sales);
        EXPECT_EQ(variantQty(shirt, "M"), initial - 2 * sales + piecesOf("return_items", "M"));
        EXPECT_EQ(variantQty(shirt, "L"), initial - sales + piecesOf("purchase_items", "L"));
        EXPECT_EQ(productQty(shirt), variantQty(shirt, "M") + variantQty(shirt, "L"));
    }
    EXPECT_GT(count("returns"), 0);
    EXPECT_GT(count("purchases"), 0);
}
