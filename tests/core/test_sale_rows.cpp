// Sale, sale line and debt rows read by column position give exactly what
// the records' fromMap gives for the same row, odd rows included: NULLs,
// integers in real columns, stamps with microseconds or a zone; a value of
// the wrong kind, which fromMap refuses, is still read.
#include "models/record_support.h"
#include "services/data/sale_rows.h"
#include "services/sqlite/sqlite_connection.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Either the record's fields as text or the error it threw. Stamps that do
// not parse read as "now", so they are compared to the second.
template <typename Record>
QString outcome(const std::function<Record()>& read, const std::function<QStringList(const Record&)>& fields)
{
    try {
        return fields(read()).join(QLatin1Char('|'));
    } catch (const RecordTypeError& e) {
        return QStringLiteral("error: ") + QString::fromStdString(e.what());
    }
}

QString stamp(const QDateTime& at, int micros)
{
    return at.toString(Qt::ISODate) + QLatin1Char('+') + QString::number(micros);
}

QString opt(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

QString real(double value)
{
    return QString::number(value, 'g', 17);
}

QStringList saleFields(const Sale& s)
{
    return {opt(s.id),
            opt(s.customerId),
            real(s.totalAmount),
            real(s.discount),
            real(s.tax),
            s.paymentMethod,
            s.notes,
            s.sellerName,
            stamp(s.createdAt, s.createdAtMicros),
            s.amountPaid ? real(*s.amountPaid) : QStringLiteral("none")};
}

QStringList lineFields(const SaleItem& i)
{
    return {opt(i.id),
            QString::number(i.productId),
            i.productName,
            QString::number(i.quantity),
            real(i.unitPrice),
            opt(i.variantId),
            i.size,
            i.color};
}

QStringList debtFields(const DebtModel& d)
{
    return {opt(d.id),         QString::number(d.customerId),        opt(d.saleId), real(d.amount),
            real(d.remaining), stamp(d.createdAt, d.createdAtMicros)};
}

// Stores each row (SQL literals in the order of `columns`) in a table without
// column kinds, so every value keeps the storage class it was written with,
// and compares the positional reader with fromMap row by row.
template <typename Record>
void expectSameAsFromMap(const char* columns, const QStringList& rowLiterals, Record (*read)(const SqliteStatement&),
                         Record (*fromMap)(const QVariantMap&), QStringList (*fields)(const Record&))
{
    SqliteConnection db(QStringLiteral(":memory:"));
    db.exec(QStringLiteral("CREATE TABLE t (%1)").arg(QLatin1String(columns)));
    for (const QString& literals : rowLiterals)
        db.exec(QStringLiteral("INSERT INTO t (%1) VALUES (%2)").arg(QLatin1String(columns), literals));

    SqliteStatement select = db.prepare(rows::select(columns, "FROM t ORDER BY rowid"));
    int index = 0;
    while (select.step()) {
        SCOPED_TRACE(rowLiterals.value(index++).toStdString());
        const QString positional = outcome<Record>([&] { return read(select); }, fields);
        const QString viaMap = outcome<Record>([&] { return fromMap(select.rowMap()); }, fields);
        // A value fromMap refuses is read from the file as the column's
        // default, so one bad row never hides a list (test_write_checks).
        if (viaMap.startsWith(QLatin1String("error: ")))
            EXPECT_FALSE(positional.startsWith(QLatin1String("error: "))) << positional.toStdString();
        else
            EXPECT_EQ(positional.toStdString(), viaMap.toStdString());
    }
    EXPECT_EQ(index, rowLiterals.size());
}

} // namespace

TEST(SaleRows, SaleReaderEqualsFromMap)
{
    expectSameAsFromMap<Sale>(
        rows::kSaleColumns,
        {
            "1, 2, 100.5, 1.25, 14, 'بطاقة', 'n', 'Omar', '2025-03-07T14:05:09.123', NULL",
            "2, NULL, 100, NULL, NULL, NULL, NULL, NULL, '2025-03-07T14:05:09.123456', NULL",
            "3, NULL, 0.1, 0, 0, '', '', '', '2025-03-07T14:05:09Z', NULL",
            "4, NULL, 7, 0, 0, 'نقدي', '', '', '2025-03-07', NULL",
            "5, NULL, '12', 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL",
            "6, NULL, NULL, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL",
            "7, 1.5, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL",
            "8, NULL, 10, 'x', 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL",
            "9, NULL, 10, 0, 0, 5, '', '', '2025-03-07T14:05:09.123', NULL",
            "10, NULL, 10, 0, 0, 'نقدي', X'00', '', '2025-03-07T14:05:09.123', NULL",
            "'11', NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL",
            "NULL, '2', '3', 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', NULL", // two bad values: the first named
            // The amount paid: a real, an integer, text (wrong), and after another bad value.
            "12, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', 12.5",
            "13, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', 20",
            "14, NULL, 10, 0, 0, 'نقدي', '', '', '2025-03-07T14:05:09.123', '20'",
            "15, NULL, 10, 0, 0, 5, '', '', '2025-03-07T14:05:09.123', 'x'",
        },
        rows::readSale, Sale::fromMap, saleFields);
}

TEST(SaleRows, SaleLineReaderEqualsFromMap)
{
    expectSameAsFromMap<SaleItem>(rows::kSaleItemColumns,
                                  {
                                      "1, 1, 5, 'قميص', 2, 49.99, 7, 'L', 'أحمر'",
                                      "2, 1, 5, NULL, 2, 50, NULL, NULL, NULL",
                                      "3, 1, 5, 'x', 2.0, 50, NULL, '', ''",
                                      "4, 1, 5, 'x', 2, '50', NULL, '', ''",
                                      "5, 'a', 5, 'x', 2, 50, NULL, '', ''",
                                      "6, NULL, NULL, 'x', 2, 50, NULL, '', ''",
                                      "7, 1, 5, 'x', 2, 50, 1.5, '', ''",
                                      "8, 1, 5, 'x', 2, 50, NULL, 36, ''",
                                  },
                                  rows::readSaleItem, SaleItem::fromMap, lineFields);
}

TEST(SaleRows, DebtReaderEqualsFromMapAndRoundsToTheCent)
{
    expectSameAsFromMap<DebtModel>(rows::kDebtColumns,
                                   {
                                       "1, 2, 3, 158.5, 20.25, '2025-03-07T14:05:09.123'",
                                       "2, 2, NULL, 0.1, 2.7755575615628914e-17, '2025-03-07T14:05:09.123'",
                                       "3, 2, 3, 0.125, 0.30000000000000004, '2025-03-07T14:05:09.123'",
                                       "4, 2, 3, 10, 10, '2025-03-07T14:05:09.123456'",
                                       "5, NULL, 3, 10, 10, '2025-03-07T14:05:09.123'",
                                       "6, 2, 3, 10, '10', '2025-03-07T14:05:09.123'",
                                       "7, 2, 3, NULL, 10, '2025-03-07T14:05:09.123'",
                                   },
                                   rows::readDebt, DebtModel::fromMap, debtFields);

    SqliteConnection db(QStringLiteral(":memory:"));
    db.exec(QStringLiteral("CREATE TABLE t (%1)").arg(QLatin1String(rows::kDebtColumns)));
    db.exec(QStringLiteral("INSERT INTO t VALUES (1, 2, 3, 0.125, 2.7755575615628914e-17, '2025-03-07')"));
    SqliteStatement select = db.prepare(rows::select(rows::kDebtColumns, "FROM t"));
    ASSERT_TRUE(select.step());
    const DebtModel debt = rows::readDebt(select);
    EXPECT_EQ(debt.amount, 0.13);
    EXPECT_EQ(debt.remaining, 0.0);
}
