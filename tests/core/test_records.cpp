// Row maps to records and back: defaults for missing or NULL columns, number
// coercion, type errors for values of the wrong kind, and created_at texts.
#include "models/customer.h"
#include "models/debt_model.h"
#include "models/product.h"
#include "models/product_variant.h"
#include "models/purchase.h"
#include "models/purchase_item.h"
#include "models/record_support.h"
#include "models/return_model.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "models/supplier.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// A null QVariant, the value the row maps use for a NULL column.
const QVariant kNull;

// A product row that reads without error: only id, name, price and created_at hold values, and the
// price is the integer 25, which fromMap accepts as 25.0. Tests derive bad rows from it with with
// and without.
QVariantMap productRow()
{
    return {{"id", qlonglong(7)},   {"name", QStringLiteral("قميص")},
            {"description", kNull}, {"price", qlonglong(25)},
            {"cost", kNull},        {"quantity", kNull},
            {"image_path", kNull},  {"category", kNull},
            {"barcode", kNull},     {"created_at", QStringLiteral("2025-03-07T14:05:09.123")}};
}

QVariantMap saleRow()
{
    // Total as a real and every optional column NULL, so the defaults show.
    return {{"id", qlonglong(3)}, {"customer_id", kNull}, {"total_amount", 99.5},
            {"discount", kNull},  {"tax", kNull},         {"payment_method", kNull},
            {"notes", kNull},     {"seller_name", kNull}, {"created_at", QStringLiteral("2025-03-07T14:05:09.123")}};
}

QVariantMap saleItemRow()
{
    // Unit price as the integer 40, read as 40.0; variant, size and colour NULL.
    return {{"id", qlonglong(1)},
            {"sale_id", qlonglong(3)},
            {"product_id", qlonglong(7)},
            {"product_name", kNull},
            {"quantity", qlonglong(2)},
            {"unit_price", qlonglong(40)},
            {"variant_id", kNull},
            {"size", kNull},
            {"color", kNull}};
}

QVariantMap purchaseItemRow()
{
    // Unlike the sale line, variant_id is set, and the unit cost is the integer 12.
    return {{"id", qlonglong(1)},
            {"purchase_id", qlonglong(2)},
            {"product_id", qlonglong(7)},
            {"variant_id", qlonglong(4)},
            {"product_name", QStringLiteral("x")},
            {"size", kNull},
            {"color", kNull},
            {"quantity", qlonglong(10)},
            {"unit_cost", qlonglong(12)}};
}

QVariantMap debtRow()
{
    // Amount as an integer and remaining as a real, so both kinds are shown becoming doubles;
    // sale_id and created_at NULL.
    return {{"id", qlonglong(1)},       {"customer_id", qlonglong(5)}, {"sale_id", kNull},
            {"amount", qlonglong(200)}, {"remaining", 150.25},         {"created_at", kNull}};
}

// The row comes by value, so the caller's map stays as it was and calls nest; insert replaces a
// key already there.
QVariantMap with(QVariantMap row, const QString& key, const QVariant& value)
{
    row.insert(key, value);
    return row;
}

// Drops the key itself, so a test can tell a missing column from one holding NULL.
QVariantMap without(QVariantMap row, const QString& key)
{
    row.remove(key);
    return row;
}

} // namespace

TEST(Records, NullColumnsReadAsDefaults)
{
    const Product p = Product::fromMap(productRow());
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.description, QString());
    EXPECT_EQ(p.category, QString());
    EXPECT_EQ(p.barcode, QString());
    EXPECT_FALSE(p.imagePath.has_value());
    // NULL numbers read as zero: cost 0.0 and quantity 0.
    EXPECT_EQ(p.cost, 0.0);
    EXPECT_EQ(p.quantity, 0);
    EXPECT_EQ(p.price, 25.0);

    const Sale s = Sale::fromMap(saleRow());
    // A NULL payment method takes the default, pinned as text on the next line; a missing key
    // gives the same below.
    EXPECT_EQ(s.paymentMethod, Sale::defaultPaymentMethod());
    EXPECT_EQ(s.paymentMethod, QStringLiteral("نقدي"));
    EXPECT_EQ(s.discount, 0.0);
    EXPECT_EQ(s.tax, 0.0);
    EXPECT_FALSE(s.customerId.has_value());
    EXPECT_EQ(Sale::fromMap(without(saleRow(), "payment_method")).paymentMethod, QStringLiteral("نقدي"));

    const SaleItem item = SaleItem::fromMap(saleItemRow());
    EXPECT_EQ(item.unitPrice, 40.0);
    EXPECT_FALSE(item.variantId.has_value());
    EXPECT_EQ(item.variantLabel(), QString());

    const PurchaseItem pi = PurchaseItem::fromMap(purchaseItemRow());
    EXPECT_EQ(pi.unitCost, 12.0);
    EXPECT_EQ(pi.variantId, 4);

    const DebtModel d = DebtModel::fromMap(debtRow());
    EXPECT_EQ(d.amount, 200.0);
    EXPECT_EQ(d.remaining, 150.25);
    EXPECT_FALSE(d.saleId.has_value());

    // A map with only a name reads: the missing id gives no value and the missing phone an empty
    // text.
    const Customer c = Customer::fromMap({{"name", QStringLiteral("Ali")}});
    EXPECT_FALSE(c.id.has_value());
    EXPECT_EQ(c.phone, QString());
}

TEST(Records, ImagePathKeepsAnEmptyTextApartFromNull)
{
    // An empty image path stays an empty text, not absent; the next line shows an absent one is
    // written back as a null QVariant rather than "".
    EXPECT_EQ(Product::fromMap(with(productRow(), "image_path", QString(""))).imagePath, QString(""));
    EXPECT_TRUE(Product::fromMap(productRow()).toMap().value("image_path").isNull());
}

// One bad row per case; name becomes the generated test's name through the last argument of
// INSTANTIATE_TEST_SUITE_P, so names must be unique and made of letters, digits or underscores.
struct TypeErrorCase
{
    const char* name;
    // Runs fromMap on the bad row; its result is dropped, since only the throw is checked.
    std::function<void()> read;
};

class RecordTypeErrors : public ::testing::TestWithParam<TypeErrorCase>
{ };

TEST_P(RecordTypeErrors, Throw)
{
    EXPECT_THROW(GetParam().read(), RecordTypeError);
}

// NullPrice and MissingPrice both throw: a required column refuses being absent as well as NULL,
// while optional ones take defaults. A number held as text, such as "3" or "7", is refused too.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordTypeErrors,
    ::testing::Values(
        TypeErrorCase{"TextInQuantity", [] { Product::fromMap(with(productRow(), "quantity", QString("3"))); }},
        TypeErrorCase{"RealInQuantity", [] { Product::fromMap(with(productRow(), "quantity", 2.5)); }},
        TypeErrorCase{"NullName", [] { Product::fromMap(with(productRow(), "name", kNull)); }},
        TypeErrorCase{"NumberName", [] { Product::fromMap(with(productRow(), "name", qlonglong(1))); }},
        TypeErrorCase{"NullPrice", [] { Product::fromMap(with(productRow(), "price", kNull)); }},
        TypeErrorCase{"MissingPrice", [] { Product::fromMap(without(productRow(), "price")); }},
        TypeErrorCase{"TextPrice", [] { Product::fromMap(with(productRow(), "price", QString("25"))); }},
        TypeErrorCase{"TextId", [] { Product::fromMap(with(productRow(), "id", QString("7"))); }},
        TypeErrorCase{"NumberCategory", [] { Product::fromMap(with(productRow(), "category", qlonglong(3))); }},
        TypeErrorCase{"SaleNullTotal", [] { Sale::fromMap(with(saleRow(), "total_amount", kNull)); }},
        TypeErrorCase{"SaleNumberPayment", [] { Sale::fromMap(with(saleRow(), "payment_method", qlonglong(1))); }},
        TypeErrorCase{"SaleItemTextSaleId", [] { SaleItem::fromMap(with(saleItemRow(), "sale_id", QString("3"))); }},
        TypeErrorCase{"SaleItemNullQuantity", [] { SaleItem::fromMap(with(saleItemRow(), "quantity", kNull)); }},
        TypeErrorCase{"PurchaseItemTextPurchaseId",
                      [] { PurchaseItem::fromMap(with(purchaseItemRow(), "purchase_id", QString("2"))); }},
        TypeErrorCase{"PurchaseItemNullCost",
                      [] { PurchaseItem::fromMap(with(purchaseItemRow(), "unit_cost", kNull)); }},
        TypeErrorCase{"VariantNullProduct",
                      [] {
                          // A map with nothing but a NULL product_id; that alone is enough to
                          // throw.
                          ProductVariant::fromMap({{"product_id", kNull}});
                      }},
        TypeErrorCase{"DebtNullCustomer", [] { DebtModel::fromMap(with(debtRow(), "customer_id", kNull)); }},
        TypeErrorCase{"DebtTextRemaining", [] { DebtModel::fromMap(with(debtRow(), "remaining", QString("1"))); }},
        TypeErrorCase{"CustomerNullName",
                      [] {
                          Customer::fromMap({{"name", kNull}});
                      }},
        TypeErrorCase{"SupplierMissingName", [] { Supplier::fromMap({}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// NULL is accepted in sale_id and in a purchase line's id and purchase_id, the same kind of
// columns where text throws.
TEST(Records, NullableColumnsAcceptNull)
{
    EXPECT_NO_THROW(SaleItem::fromMap(with(saleItemRow(), "sale_id", kNull)));
    EXPECT_NO_THROW(PurchaseItem::fromMap(with(with(purchaseItemRow(), "id", kNull), "purchase_id", kNull)));
}

// Labels join size and colour with " - " and drop an empty part; with both empty a variant shows a
// fixed placeholder while a sale line shows nothing.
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
        // The size and colour are printed so a failure shows which row of the table broke.
        EXPECT_EQ(v.label(), c.variantLabel) << c.size.toStdString() << "/" << c.color.toStdString();
        EXPECT_EQ(item.variantLabel(), c.saleItemLabel);
    }
}

TEST(Records, ToMapWritesEveryKeyWithNullId)
{
    Product p;
    p.name = "x";
    p.price = 3;
    const QVariantMap m = p.toMap();
    // QVariantMap keeps its keys sorted, so this list is alphabetical rather than in field order.
    EXPECT_EQ(m.keys(),
              (QStringList{"barcode", "category", "cost", "created_at", "description", "id", "image_path", "name",
                           "price", "quantity"}));
    EXPECT_TRUE(m.value("id").isNull());

    Sale s;
    s.customerId = 4;
    s.totalAmount = 10;
    // copyWithSaleId returns a copy carrying id 12; the last check shows s itself keeps no id.
    const QVariantMap sm = s.copyWithSaleId(12).toMap();
    EXPECT_EQ(sm.size(), 11);
    // amount_paid is among the 11 keys even when unset, written as null.
    EXPECT_TRUE(sm.value("amount_paid").isNull());
    EXPECT_EQ(sm.value("id").toLongLong(), 12);
    EXPECT_EQ(sm.value("customer_id").toLongLong(), 4);
    EXPECT_EQ(sm.value("payment_method").toString(), QStringLiteral("نقدي"));
    EXPECT_FALSE(s.id.has_value());

    // Default records still write every key: 7 for a customer, 6 for a supplier, 5 for a purchase.
    EXPECT_EQ(Customer{}.toMap().size(), 7);
    EXPECT_EQ(Supplier{}.toMap().size(), 6);
    EXPECT_EQ(Purchase{}.toMap().size(), 5);
    ReturnModel r;
    r.saleId = 3;
    EXPECT_EQ(r.toMap().size(), 6);
    // An unset customer on a return is written as null, but its notes as an empty text.
    EXPECT_TRUE(r.toMap().value("customer_id").isNull());
    EXPECT_EQ(r.toMap().value("notes").toString(), QString(""));
}

TEST(Records, RecordsReadBackWhatTheyWrite)
{
    Sale s;
    s.customerId = 2;
    s.totalAmount = 208.75;
    s.discount = 5;
    s.tax = 13.75;
    s.paymentMethod = "x";
    s.notes = "n";
    s.sellerName = "seller";
    s.createdAt = QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 7));
    s.createdAtMicros = 250;
    s.amountPaid = 250;
    // Written through toMap and read back through fromMap; created_at carries the milliseconds in
    // its text and the 250 micros in three more digits, so both survive.
    const Sale back = Sale::fromMap(s.copyWithSaleId(9).toMap());
    EXPECT_EQ(back.id, 9);
    EXPECT_EQ(back.customerId, 2);
    EXPECT_EQ(back.totalAmount, 208.75);
    EXPECT_EQ(back.paymentMethod, "x");
    EXPECT_EQ(back.sellerName, "seller");
    EXPECT_EQ(back.createdAt, s.createdAt);
    EXPECT_EQ(back.createdAtMicros, 250);
    EXPECT_EQ(back.amountPaid, std::optional<double>(250));
}

// The written shape is a zero-padded date and time with three millisecond digits; micros add three
// more digits only when not zero, so 7 ms and 250 micros give ".007250". The year 987 is padded to
// "0987".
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

// Fixed-width, zero-padded texts sort as their times: ".007" sorts before ".007001", which sorts
// before ".008", and the next day comes after all of them.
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
    // A seventh fraction digit is dropped, not rounded: "0072509" gives 250 micros. A space for
    // the T, a one-digit fraction (.5 is 500 ms) and missing seconds or time are read; Z and
    // offsets are converted to local time, so 09:05 at +02:00 is 07:05 UTC.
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
        // Each parsed stamp here is in local time, including those written with Z or an offset.
        EXPECT_EQ(parsed->at.timeSpec(), Qt::LocalTime) << c.text;
        EXPECT_EQ(parsed->micros, c.micros) << c.text;
    }
}

TEST(Timestamps, UnreadableStampsGiveTheTimeOfReading)
{
    // Each of these, from NULL and empty text to impossible dates (30 February, hour 25, minute
    // 61), a bad micros part and an integer, gives the time of reading.
    const QVariant values[] = {
        QVariant(), QVariant(QString()), QVariant(QStringLiteral("yesterday")),
        QVariant(QStringLiteral("2025-02-30T10:00:00")), QVariant(QStringLiteral("2025-03-07T25:00:00")),
        // the program's own shape, with impossible fields
        QVariant(QStringLiteral("2025-02-30T10:00:00.000")), QVariant(QStringLiteral("2025-03-07T10:61:00.000")),
        QVariant(QStringLiteral("2025-03-07T10:00:00.0x0250")), QVariant(qlonglong(5))};
    for (const QVariant& v : values) {
        // before and after bracket the call, so the stamp must fall between them.
        const QDateTime before = QDateTime::currentDateTime();
        const auto stamp = records::parseTimestamp(v);
        const QDateTime after = QDateTime::currentDateTime();
        EXPECT_GE(stamp.at, before) << v.toString().toStdString();
        EXPECT_LE(stamp.at, after);
    }
    const QDateTime before = QDateTime::currentDateTime();
    // fromMap does the same for an unreadable or missing created_at; before is taken first, so the
    // result is at or after it.
    EXPECT_GE(Product::fromMap(with(productRow(), "created_at", QStringLiteral("yesterday"))).createdAt, before);
    EXPECT_GE(Product::fromMap(without(productRow(), "created_at")).createdAt, before);
}
