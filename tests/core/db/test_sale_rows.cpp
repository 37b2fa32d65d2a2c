// Sale, sale line and debt rows read by column position: every field in its
// place, NULLs as the fields' defaults, integers in real columns, stamps with
// microseconds or a zone, a value of the wrong kind read as the column's
// default, and a sale written from its row map reads back the same.
#include "core/db/areas/sale_rows.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/records/record_support.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace
{

const QDate kDay(2025, 3, 7);
// The stamp most rows carry: 2025-03-07T14:05:09.123.
const QDateTime kAt(kDay, QTime(14, 5, 9, 123));

QString stamp(const QDateTime& at, int micros)
{
    return at.toString(Qt::ISODateWithMs) + QLatin1Char('+') + QString::number(micros);
}

QString opt(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

QString real(double value)
{
    return QString::number(value, 'g', 17);
}

// A record's fields as texts, to compare and to show when they differ.
QString fields(const Sale& s)
{
    return QStringList{opt(s.id),
                       opt(s.customerId),
                       real(s.totalAmount),
                       real(s.discount),
                       real(s.tax),
                       s.paymentMethod,
                       s.notes,
                       s.sellerName,
                       stamp(s.createdAt, s.createdAtMicros),
                       s.amountPaid ? real(*s.amountPaid) : QStringLiteral("none"),
                       s.tillCode,
                       opt(s.receiptNo),
                       s.uuid}
        .join(QLatin1Char('|'));
}

QString fields(const SaleItem& i)
{
    return QStringList{opt(i.id),
                       QString::number(i.productId),
                       i.productName,
                       QString::number(i.quantity),
                       real(i.unitPrice),
                       opt(i.variantId),
                       i.size,
                       i.color}
        .join(QLatin1Char('|'));
}

QString fields(const DebtModel& d)
{
    return QStringList{opt(d.id),         QString::number(d.customerId),        opt(d.saleId), real(d.amount),
                       real(d.remaining), stamp(d.createdAt, d.createdAtMicros)}
        .join(QLatin1Char('|'));
}

template <typename Record>
struct Case
{
    const char* values; // SQL literals in the order of the kind's column list
    Record expected;
};

// Stores each row in a table without column kinds, so every value keeps the
// storage class it was written with, and reads it back by position.
template <typename Record>
void expectRead(const char* columns, const QList<Case<Record>>& cases, Record (*read)(const DbStatement&))
{
    SqliteConnection db(QStringLiteral(":memory:"));
    db.exec(QStringLiteral("CREATE TABLE t (%1)").arg(QLatin1String(columns)));
    for (const Case<Record>& c : cases)
        db.exec(
            QStringLiteral("INSERT INTO t (%1) VALUES (%2)").arg(QLatin1String(columns), QString::fromUtf8(c.values)));

    DbStatement select = db.prepare(rows::select(columns, "FROM t ORDER BY rowid"));
    int index = 0;
    while (select.step()) {
        ASSERT_LT(index, cases.size());
        const Case<Record>& c = cases.at(index++);
        EXPECT_EQ(fields(read(select)).toStdString(), fields(c.expected).toStdString()) << c.values;
    }
    EXPECT_EQ(index, cases.size());
}

Sale sale(std::optional<qint64> id, double total, const QString& payment = QStringLiteral("نقدي"))
{
    return Sale{.id = id, .totalAmount = total, .paymentMethod = payment, .createdAt = kAt};
}

Sale paid(Sale s, double amount)
{
    s.amountPaid = amount;
    return s;
}

SaleItem line(qint64 id, qint64 productId, const QString& name, qint64 quantity, double price,
              std::optional<qint64> variant = std::nullopt, const QString& size = {}, const QString& color = {})
{
    return SaleItem{.id = id,
                    .productId = productId,
                    .productName = name,
                    .quantity = quantity,
                    .unitPrice = price,
                    .variantId = variant,
                    .size = size,
                    .color = color};
}

DebtModel debt(qint64 id, qint64 customer, std::optional<qint64> saleId, double amount, double remaining,
               int micros = 0)
{
    return DebtModel{.id = id,
                     .customerId = customer,
                     .saleId = saleId,
                     .amount = amount,
                     .remaining = remaining,
                     .createdAt = kAt,
                     .createdAtMicros = micros};
}

} // namespace

// The sale as rung up on `till` under receipt `number`, with its uuid.
Sale numbered(Sale sale, const char* till, qint64 number, const char* uuid)
{
    sale.tillCode = QString::fromLatin1(till);
    sale.receiptNo = number;
    sale.uuid = QString::fromLatin1(uuid);
    return sale;
}

TEST(SaleRows, SaleReader)
{
    Sale full = sale(1, 100.5, QStringLiteral("بطاقة"));
    full.customerId = 2;
    full.discount = 1.25;
    full.tax = 14;
    full.notes = QStringLiteral("n");
    full.sellerName = QStringLiteral("Omar");
    Sale withMicros = sale(2, 100);
    withMicros.createdAtMicros = 456;
    Sale zoned = sale(3, 0.1, QString());
    zoned.createdAt = QDateTime(kDay, QTime(14, 5, 9), Qt::UTC).toLocalTime();
    Sale dateOnly = sale(4, 7);
    dateOnly.createdAt = QDateTime(kDay, QTime(0, 0));

    expectRead<Sale>(
        rows::kSaleColumns,
        {
            {"1, 2, 100.5, 1.25, 14, 'بطاقة', 'n', 'Omar', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL", full},
            // NULLs: no customer, no discount or tax, the default payment method.
            {"2, NULL, 100, NULL, NULL, NULL, NULL, NULL, '2025-03-07T14:05:09.123456', NULL, 'A', NULL, NULL",
             withMicros},
            // An empty payment method stays empty; a stamp with a zone is local time.
            {"3, NULL, 0.1, 0, 0, '', '', '', '2025-03-07T14:05:09Z', NULL, 'A', NULL, NULL", zoned},
            {"4, NULL, 7, 0, 0, 'نقدي', '', '', '2025-03-07', NULL, 'A', NULL, NULL", dateOnly},
            // Values of the wrong kind read as the column's default.
            {"5, NULL, '12', 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL", sale(5, 0)},
            {"6, NULL, NULL, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL", sale(6, 0)},
            {"7, 1.5, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL", sale(7, 10)},
            {"8, NULL, 10, 'x', 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL", sale(8, 10)},
            {"9, NULL, 10, 0, 0, 5, '', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL",
             sale(9, 10, QStringLiteral("5"))},
            {"10, NULL, 10, 0, 0, 'نقدي', X'00', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL", sale(10, 10)},
            {"'11', NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL",
             sale(std::nullopt, 10)},
            {"NULL, '2', '3', 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, 'A', NULL, NULL",
             sale(std::nullopt, 0)},
            // The amount paid: a real, an integer, a text (wrong: 0, but paid), and after another bad value.
            {"12, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', 12.5, 'A', NULL, NULL",
             paid(sale(12, 10), 12.5)},
            {"13, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', 20, 'A', NULL, NULL",
             paid(sale(13, 10), 20)},
            {"14, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', '20', 'A', NULL, NULL",
             paid(sale(14, 10), 0)},
            {"15, NULL, 10, 0, 0, 5, '', '', '2025-03-07T14:05:09.123', 'x', 'A', NULL, NULL",
             paid(sale(15, 10, QStringLiteral("5")), 0)},
            // The till and its receipt number; a number of the wrong kind is none.
            {"16, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, 'B', 7, 'u-1'",
             numbered(sale(16, 10), "B", 7, "u-1")},
            {"17, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL, NULL, '7', NULL", sale(17, 10)},
        },
        rows::readSale);
}

TEST(SaleRows, SaleLineReader)
{
    expectRead<SaleItem>(
        rows::kSaleItemColumns,
        {
            {"1, 1, 5, 'قميص', 2, 49.99, 7, 'L', 'أحمر'",
             line(1, 5, QStringLiteral("قميص"), 2, 49.99, 7, QStringLiteral("L"), QStringLiteral("أحمر"))},
            {"2, 1, 5, NULL, 2, 50, NULL, NULL, NULL", line(2, 5, QString(), 2, 50)},
            // Values of the wrong kind read as the column's default.
            {"3, 1, 5, 'x', 2.0, 50, NULL, '', ''", line(3, 5, QStringLiteral("x"), 0, 50)},
            {"4, 1, 5, 'x', 2, '50', NULL, '', ''", line(4, 5, QStringLiteral("x"), 2, 0)},
            {"5, 'a', 5, 'x', 2, 50, NULL, '', ''", line(5, 5, QStringLiteral("x"), 2, 50)},
            {"6, NULL, NULL, 'x', 2, 50, NULL, '', ''", line(6, 0, QStringLiteral("x"), 2, 50)},
            {"7, 1, 5, 'x', 2, 50, 1.5, '', ''", line(7, 5, QStringLiteral("x"), 2, 50)},
            // A number in a text column reads as its text.
            {"8, 1, 5, 'x', 2, 50, NULL, 36, ''",
             line(8, 5, QStringLiteral("x"), 2, 50, std::nullopt, QStringLiteral("36"))},
        },
        rows::readSaleItem);
}

TEST(SaleRows, DebtReaderRoundsToTheCent)
{
    expectRead<DebtModel>(
        rows::kDebtColumns,
        {
            {"1, 2, 3, 158.5, 20.25, '2025-03-07T14:05:09.123'", debt(1, 2, 3, 158.5, 20.25)},
            // A leftover below half a cent reads as paid.
            {"2, 2, NULL, 0.1, 2.7755575615628914e-17, '2025-03-07T14:05:09.123'", debt(2, 2, std::nullopt, 0.1, 0)},
            {"3, 2, 3, 0.125, 0.30000000000000004, '2025-03-07T14:05:09.123'", debt(3, 2, 3, 0.13, 0.3)},
            {"4, 2, 3, 10, 10, '2025-03-07T14:05:09.123456'", debt(4, 2, 3, 10, 10, 456)},
            // Values of the wrong kind read as the column's default.
            {"5, NULL, 3, 10, 10, '2025-03-07T14:05:09.123'", debt(5, 0, 3, 10, 10)},
            {"6, 2, 3, 10, '10', '2025-03-07T14:05:09.123'", debt(6, 2, 3, 10, 0)},
            {"7, 2, 3, NULL, 10, '2025-03-07T14:05:09.123'", debt(7, 2, 3, 0, 10)},
        },
        rows::readDebt);
}

// What a sale's row map writes, the sale reader reads back.
TEST(SaleRows, ASaleReadsBackWhatItWrote)
{
    Sale written{.customerId = 2,
                 .totalAmount = 208.75,
                 .discount = 5,
                 .tax = 13.75,
                 .paymentMethod = QStringLiteral("x"),
                 .notes = QStringLiteral("n"),
                 .sellerName = QStringLiteral("seller"),
                 .createdAt = QDateTime(kDay, QTime(9, 5, 3, 7)),
                 .createdAtMicros = 250};
    for (const std::optional<double> amountPaid : {std::optional<double>(250), std::optional<double>()}) {
        written.amountPaid = amountPaid;
        const QVariantMap row = written.copyWithSaleId(9).toMap();
        SqliteConnection db(QStringLiteral(":memory:"));
        db.exec(QStringLiteral("CREATE TABLE t (%1)").arg(QStringList(row.keys()).join(QStringLiteral(", "))));
        DbStatement insert = db.prepare(
            QStringLiteral("INSERT INTO t VALUES (:%1)").arg(QStringList(row.keys()).join(QStringLiteral(", :"))));
        insert.bindNamed(row);
        insert.execute();
        DbStatement select = db.prepare(rows::select(rows::kSaleColumns, "FROM t"));
        ASSERT_TRUE(select.step());
        EXPECT_EQ(fields(rows::readSale(select)).toStdString(), fields(written.copyWithSaleId(9)).toStdString());
    }
}
