// Records to row maps for the writes, their labels and line totals, and the
// created_at texts. Reading rows into records: test_sale_rows and
// test_catalogue_rows.
#include "core/records/customer.h"
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "core/records/purchase.h"
#include "core/records/record_support.h"
#include "core/records/return_model.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "core/records/supplier.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(Records, Labels)
{
    struct Case
    {
        QString size, color, variantLabel, saleItemLabel;
    };
    const Case cases[] = {
        {"L", "Red", "L - Red", "L - Red"},
        {"", "Blue", "Blue", "Blue"},
        {"M", "", "M", "M"},
        {"", "", QStringLiteral("بدون مقاس"), ""},
    };
    for (const Case& c : cases) {
        ProductVariant v;
        v.size = c.size;
        v.color = c.color;
        SaleItem item;
        item.size = c.size;
        item.color = c.color;
        EXPECT_EQ(v.label(), c.variantLabel) << c.size.toStdString() << "/" << c.color.toStdString();
        EXPECT_EQ(item.variantLabel(), c.saleItemLabel);
    }
}

// A line's total is its price in whole cents times its pieces, exact in
// cents: what every screen, receipt and document shows.
TEST(Records, LineTotals)
{
    const struct
    {
        double unitPrice;
        qint64 quantity;
        money::Cents total;
    } cases[] = {
        {49.99, 3, 14997},
        {0.1, 3, 30}, // 0.30000000000000004 in doubles
        {10.3, 1, 1030},
        {0.01, 1, 1},
        {0, 5, 0},
        {25, 0, 0},
        {2.675, 2, 534}, // a price between cents is taken as it is shown, 2.67
        {0.005, 1, 1}, // half a cent: away from zero
        {99999.99, 1000, 9999999000},
    };
    QList<SaleItem> lines;
    money::Cents sum = 0;
    for (const auto& c : cases) {
        SaleItem line;
        line.unitPrice = c.unitPrice;
        line.quantity = c.quantity;
        EXPECT_EQ(line.total(), c.total) << c.unitPrice << " x " << c.quantity;
        lines << line;
        sum += c.total;
    }
    EXPECT_EQ(SaleItem::totalOf(lines), sum);
    EXPECT_EQ(SaleItem::totalOf({}), 0);
}

TEST(Records, ToMapWritesEveryKeyWithNullId)
{
    Product p;
    p.name = "x";
    p.price = 3;
    const QVariantMap m = p.toMap();
    EXPECT_EQ(m.keys(),
              (QStringList{"barcode", "category", "cost", "created_at", "description", "id", "image_path", "name",
                           "price", "quantity"}));
    EXPECT_TRUE(m.value("id").isNull());

    Sale s;
    s.customerId = 4;
    s.totalAmount = 10;
    const QVariantMap sm = s.copyWithSaleId(12).toMap();
    EXPECT_EQ(sm.size(), 14);
    EXPECT_EQ(sm.value("till_code").toString(), QStringLiteral("A"));
    EXPECT_TRUE(sm.value("receipt_no").isNull());
    EXPECT_TRUE(sm.value("sale_uuid").isNull());
    EXPECT_TRUE(sm.value("amount_paid").isNull());
    EXPECT_EQ(sm.value("id").toLongLong(), 12);
    EXPECT_EQ(sm.value("customer_id").toLongLong(), 4);
    EXPECT_EQ(sm.value("payment_method").toString(), QStringLiteral("نقدي"));
    EXPECT_FALSE(s.id.has_value());

    EXPECT_EQ(Customer{}.toMap().size(), 7);
    EXPECT_EQ(Supplier{}.toMap().size(), 6);
    EXPECT_EQ(Purchase{}.toMap().size(), 5);
    ReturnModel r;
    r.saleId = 3;
    EXPECT_EQ(r.toMap().size(), 6);
    EXPECT_TRUE(r.toMap().value("customer_id").isNull());
    EXPECT_EQ(r.toMap().value("notes").toString(), QString(""));
}

TEST(Timestamps, Writing)
{
    const QDateTime at(QDate(2025, 3, 7), QTime(9, 5, 3, 7));
    EXPECT_EQ(records::isoTimestamp(at), "2025-03-07T09:05:03.007");
    EXPECT_EQ(records::isoTimestamp(at, 250), "2025-03-07T09:05:03.007250");
    EXPECT_EQ(records::isoTimestamp(QDateTime(QDate(2024, 5, 1), QTime(0, 0))), "2024-05-01T00:00:00.000");
    EXPECT_EQ(records::isoTimestamp(QDateTime(QDate(987, 12, 31), QTime(23, 59, 59, 999))), "0987-12-31T23:59:59.999");

    Product p;
    p.createdAt = at;
    EXPECT_EQ(p.toMap().value("created_at").toString(), "2025-03-07T09:05:03.007");
    p.createdAtMicros = 250;
    EXPECT_EQ(p.toMap().value("created_at").toString(), "2025-03-07T09:05:03.007250");
}

TEST(Timestamps, WrittenTextsSortInTimeOrder)
{
    const QDateTime a(QDate(2025, 3, 7), QTime(9, 5, 3, 7));
    const QStringList texts = {records::isoTimestamp(a), records::isoTimestamp(a, 1),
                               records::isoTimestamp(a.addMSecs(1)), records::isoTimestamp(a.addDays(1))};
    QStringList sorted = texts;
    sorted.sort();
    EXPECT_EQ(sorted, texts);
}

TEST(Timestamps, Reading)
{
    struct Case
    {
        const char* text;
        QDateTime at;
        int micros;
    };
    const QDate day(2025, 3, 7);
    const Case cases[] = {
        {"2025-03-07T09:05:03.007", QDateTime(day, QTime(9, 5, 3, 7)), 0},
        {"2025-03-07T09:05:03.007250", QDateTime(day, QTime(9, 5, 3, 7)), 250},
        {"2025-03-07T09:05:03.0072509", QDateTime(day, QTime(9, 5, 3, 7)), 250},
        {"2025-03-07T09:05:03", QDateTime(day, QTime(9, 5, 3)), 0},
        {"2025-03-07 09:05:03.5", QDateTime(day, QTime(9, 5, 3, 500)), 0},
        {"2025-03-07T09:05", QDateTime(day, QTime(9, 5)), 0},
        {"2025-03-07", QDateTime(day, QTime(0, 0)), 0},
        {"2025-03-07T09:05:03Z", QDateTime(day, QTime(9, 5, 3), Qt::UTC).toLocalTime(), 0},
        {"2025-03-07T09:05:03+02:00", QDateTime(day, QTime(7, 5, 3), Qt::UTC).toLocalTime(), 0},
    };
    for (const Case& c : cases) {
        const auto parsed = records::tryParseTimestamp(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->at, c.at) << c.text;
        EXPECT_EQ(parsed->at.timeSpec(), Qt::LocalTime) << c.text;
        EXPECT_EQ(parsed->micros, c.micros) << c.text;
    }
}

TEST(Timestamps, UnreadableStampsGiveTheTimeOfReading)
{
    const QVariant values[] = {
        QVariant(), QVariant(QString()), QVariant(QStringLiteral("yesterday")),
        QVariant(QStringLiteral("2025-02-30T10:00:00")), QVariant(QStringLiteral("2025-03-07T25:00:00")),
        // the program's own shape, with impossible fields
        QVariant(QStringLiteral("2025-02-30T10:00:00.000")), QVariant(QStringLiteral("2025-03-07T10:61:00.000")),
        QVariant(QStringLiteral("2025-03-07T10:00:00.0x0250")), QVariant(qlonglong(5))};
    for (const QVariant& v : values) {
        const QDateTime before = QDateTime::currentDateTime();
        const auto stamp = records::parseTimestamp(v);
        const QDateTime after = QDateTime::currentDateTime();
        EXPECT_GE(stamp.at, before) << v.toString().toStdString();
        EXPECT_LE(stamp.at, after);
    }
}
