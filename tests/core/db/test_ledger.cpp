// The customer credit ledger: payments spread over the oldest open debts,
// returns lowering a sale's debt without going below zero, balances and a
// customer's figures, all exact to the cent.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/base/money.h"
#include "core/db/areas/ledger.h"
#include "core/db/data_errors.h"
#include "core/db/database_schema.h"
#include "core/records/record_support.h"
#include "support/stored.h"

#include <gtest/gtest.h>

using namespace shop;

namespace
{

// A debt of the customer on the sale of that id, stored first as the
// customer's sale of that total when there is none.
qint64 debtOn(qint64 customer, qint64 saleId, double amount, const QString& createdAt)
{
    rows(QStringLiteral("INSERT INTO sales (id, customer_id, total_amount, created_at) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT DO NOTHING"),
         {saleId, customer, amount, createdAt});
    keepIdsAfter(QStringLiteral("sales"));
    const qint64 id = awaitResult(stored::insertDebt(customer, saleId, amount));
    rows(QStringLiteral("UPDATE debts SET created_at = ? WHERE id = ?"), {createdAt, id});
    return id;
}

double remaining(qint64 debtId)
{
    return scalar(QStringLiteral("SELECT remaining FROM debts WHERE id = ?"), {debtId}).toDouble();
}

QList<double> paymentsOf(qint64 debtId)
{
    QList<double> amounts;
    for (const QVariantMap& row :
         rows(QStringLiteral("SELECT amount FROM debt_payments WHERE debt_id = ? ORDER BY id"), {debtId}))
        amounts << row["amount"].toDouble();
    return amounts;
}

} // namespace

TEST(Ledger, NewDebtStartsFullyOpen)
{
    TempDatabase db;
    const qint64 customer = addCustomer("Sara");
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const qint64 id = debtOn(customer, 7, 158.5, records::isoTimestamp(before));
    const QList<DebtModel> debts = awaitResult(DataAreas::shared().ledger.getDebtsForCustomer(customer));
    ASSERT_EQ(debts.size(), 1);
    EXPECT_EQ(debts[0].id, id);
    EXPECT_EQ(debts[0].saleId, 7);
    EXPECT_EQ(debts[0].amount, 158.5);
    EXPECT_EQ(debts[0].remaining, 158.5);
    EXPECT_GE(debts[0].createdAt, before);
}

// Debts of 100 (oldest) and 50; the newer one was stored first, so the order
// must come from created_at, not from the ids.
TEST(Ledger, PaymentsGoToTheOldestOpenDebtsFirst)
{
    struct Case
    {
        const char* name;
        double payment;
        double oldRemaining, newRemaining;
        QList<double> oldPayments, newPayments;
    };
    const Case cases[] = {
        {"part of the second debt", 120, 0, 30, {100}, {20}},
        {"part of the first debt", 40, 60, 50, {40}, {}},
        {"exactly the balance", 150, 0, 0, {100}, {50}},
        {"more than the balance is refused, nothing stored", 500, 100, 50, {}, {}},
        {"zero writes nothing", 0, 100, 50, {}, {}},
        {"negative is refused, nothing stored", -20, 100, 50, {}, {}},
        {"not whole cents is refused, nothing stored", 0.005, 100, 50, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase db;
        const qint64 customer = addCustomer("Sara");
        const qint64 other = addCustomer("Omar");
        const qint64 newer = debtOn(customer, 2, 50, "2025-02-01T10:00:00.000");
        const qint64 older = debtOn(customer, 1, 100, "2025-01-01T10:00:00.000");
        const qint64 othersDebt = debtOn(other, 3, 70, "2024-01-01T10:00:00.000");

        if (c.payment > 150)
            EXPECT_THROW(awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, c.payment)),
                         OverpaymentError);
        else if (c.payment < 0 || money::round(c.payment) != c.payment)
            EXPECT_THROW(awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, c.payment)),
                         InvalidInputError);
        else
            awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, c.payment));

        EXPECT_EQ(remaining(older), c.oldRemaining);
        EXPECT_EQ(remaining(newer), c.newRemaining);
        EXPECT_EQ(paymentsOf(older), c.oldPayments);
        EXPECT_EQ(paymentsOf(newer), c.newPayments);
        EXPECT_EQ(remaining(othersDebt), 70);
        EXPECT_EQ(awaitResult(stored::debtBalances()).value(customer), c.oldRemaining + c.newRemaining);
    }
}

TEST(Ledger, SettledDebtsAreSkippedByLaterPayments)
{
    TempDatabase db;
    const qint64 customer = addCustomer("Sara");
    const qint64 first = debtOn(customer, 1, 100, "2025-01-01T10:00:00.000");
    const qint64 second = debtOn(customer, 2, 50, "2025-02-01T10:00:00.000");
    awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, 100));
    awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, 10));
    EXPECT_EQ(paymentsOf(first), (QList<double>{100}));
    EXPECT_EQ(paymentsOf(second), (QList<double>{10}));
    EXPECT_EQ(remaining(second), 40);
}

TEST(Ledger, FailedPaymentLeavesNoPaymentAndNoChange)
{
    TempDatabase db;
    const qint64 customer = addCustomer("Sara");
    const qint64 first = debtOn(customer, 1, 100, "2025-01-01T10:00:00.000");
    const qint64 second = debtOn(customer, 2, 50, "2025-02-01T10:00:00.000");
    failOnInsert("debt_payments", 2);
    EXPECT_THROW(awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, 120)), std::exception);
    EXPECT_EQ(remaining(first), 100);
    EXPECT_EQ(remaining(second), 50);
    EXPECT_EQ(count("debt_payments"), 0);
}

TEST(Ledger, ReturnsLowerTheSaleDebtButNeverBelowZero)
{
    TempDatabase db;
    const qint64 customer = addCustomer("Sara");
    const qint64 product = addProduct("p", 50, 20, 20);
    // 5 pieces at 50, 50 paid: 200 owed.
    const qint64 saleId =
        awaitResult(DataAreas::shared().sales.insertSale(sale(250, customer), {line(product, 5, 50)}, customer, 200));
    const qint64 paidSale =
        awaitResult(DataAreas::shared().sales.insertSale(sale(50, customer), {line(product, 1, 50)}, customer, 0));
    const qint64 untouchedSale =
        awaitResult(DataAreas::shared().sales.insertSale(sale(80, customer), {line(product, 1, 80)}, customer, 80));
    const SaleItem sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId)).first();
    const qint64 debt = scalar(QStringLiteral("SELECT id FROM debts WHERE sale_id = ?"), {saleId}).toLongLong();
    const qint64 untouched =
        scalar(QStringLiteral("SELECT id FROM debts WHERE sale_id = ?"), {untouchedSale}).toLongLong();

    EXPECT_EQ(awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 50, customer), {returnLine(sold, 1)}))
                  .debtLowered,
              50);
    EXPECT_EQ(remaining(debt), 150);
    EXPECT_EQ(awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 200, customer), {returnLine(sold, 4)}))
                  .debtLowered,
              150);
    EXPECT_EQ(remaining(debt), 0);
    const SaleItem paidLine = awaitResult(DataAreas::shared().sales.getSaleItems(paidSale)).first();
    EXPECT_EQ(
        awaitResult(DataAreas::shared().sales.storeReturn(returnOf(paidSale, 50, customer), {returnLine(paidLine, 1)}))
            .debtLowered,
        0); // a sale without debt

    EXPECT_EQ(scalar(QStringLiteral("SELECT amount FROM debts WHERE id = ?"), {debt}).toDouble(), 200);
    EXPECT_EQ(remaining(untouched), 80);
    EXPECT_EQ(count("debt_payments"), 0);
}

TEST(Ledger, BalancesHaveZeroForPaidUpCustomersAndNothingForOthers)
{
    TempDatabase db;
    const qint64 paidUp = addCustomer("A");
    const qint64 owing = addCustomer("B");
    const qint64 never = addCustomer("C");
    debtOn(paidUp, 1, 30, "2025-01-01T10:00:00.000");
    debtOn(owing, 2, 40, "2025-01-01T10:00:00.000");
    debtOn(owing, 3, 2.5, "2025-01-02T10:00:00.000");
    awaitResult(DataAreas::shared().ledger.payCustomerDebt(paidUp, 30));

    const QMap<qint64, double> balances = awaitResult(stored::debtBalances());
    EXPECT_EQ(balances, (QMap<qint64, double>{{paidUp, 0.0}, {owing, 42.5}}));
    EXPECT_FALSE(balances.contains(never));
}

TEST(Ledger, CustomerDebtsSalesAndStats)
{
    TempDatabase db;
    const qint64 customer = addCustomer("Sara");
    const qint64 other = addCustomer("Omar");
    const qint64 product = addProduct("p", 10, 5, 100);

    EXPECT_EQ(awaitResult(DataAreas::shared().ledger.getCustomerTotals(customer)), CustomerTotals{});

    const qint64 older = sell(sale(30, customer, at(2025, 1, 1)), {line(product, 3, 10)});
    const qint64 newer = sell(sale(20.5, customer, at(2025, 3, 1)), {line(product, 2, 10.25)});
    sell(sale(99, other, at(2025, 2, 1)), {line(product, 1, 99)});
    sell(sale(5, std::nullopt, at(2025, 2, 1)), {line(product, 1, 5)});
    const qint64 returned = scalar(QStringLiteral("SELECT id FROM sale_items WHERE sale_id = ?"), {older}).toLongLong();
    ReturnItem back;
    back.saleItemId = returned;
    back.productId = product;
    back.productName = QStringLiteral("item");
    back.quantity = 1;
    back.unitPrice = 10;
    awaitResult(DataAreas::shared().sales.storeReturn(returnOf(older, 10, customer), {back}));

    // Returns are not subtracted.
    EXPECT_EQ(awaitResult(DataAreas::shared().ledger.getCustomerTotals(customer)), (CustomerTotals{2, 5050}));

    const QList<Sale> sales = awaitResult(DataAreas::shared().sales.getCustomerSalesPage(customer, std::nullopt, 10));
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].id, newer);
    EXPECT_EQ(sales[1].id, older);

    debtOn(customer, older, 30, "2025-01-01T12:00:00.000");
    debtOn(customer, newer, 20.5, "2025-03-01T12:00:00.000");
    awaitResult(DataAreas::shared().ledger.payCustomerDebt(customer, 30));
    const QList<DebtModel> debts = awaitResult(DataAreas::shared().ledger.getDebtsForCustomer(customer));
    ASSERT_EQ(debts.size(), 2); // the settled one stays listed
    EXPECT_EQ(debts[0].saleId, newer);
    EXPECT_EQ(debts[1].remaining, 0);
}

// Two debts of every pair of two-decimal amounts from a range, paid with
// exactly the balance shown (as a 2-decimal text and back): nothing stays
// open and nothing is stored that is not a whole number of cents. With
// unrounded doubles about a quarter of such pairs left a leftover such as
// 2.8e-17. The ledger runs here directly on a connection, without the worker.
TEST(LedgerCents, PayingTheBalanceShownSettlesEveryPair)
{
    SqliteConnection db(QStringLiteral(":memory:"));
    createSchema(db);
    struct Range
    {
        int fromCents, toCents;
    };
    // Small amounts, amounts around 10 and 20, and a few large ones.
    const Range ranges[] = {{1, 60}, {995, 1030}, {1985, 2015}, {299950, 299980}};
    DbStatement odd = db.prepare(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM debts WHERE remaining != 0 OR amount != ROUND(amount, 2)) + "
                       "(SELECT COUNT(*) FROM debt_payments WHERE amount != ROUND(amount, 2))"));
    const qint64 customer = 1;
    db.exec(QStringLiteral("INSERT INTO customers (id, name, created_at) VALUES (1, 'Sara', '2025-01-01');"
                           "INSERT INTO sales (id, customer_id, total_amount, created_at) VALUES "
                           "(1, 1, 10000, '2025-01-01'), (2, 1, 10000, '2025-01-01')"));
    for (const Range& range : ranges) {
        for (int a = range.fromCents; a <= range.toCents; ++a) {
            for (int b = range.fromCents; b <= range.toCents; ++b) {
                ledger::insertDebt(db, customer, 1, a / 100.0);
                ledger::insertDebt(db, customer, 2, b / 100.0);
                const double shown = ledger::getAllDebtBalances(db).value(customer);
                ASSERT_EQ(money::toCents(shown), a + b) << a << " + " << b;
                ledger::payCustomerDebt(db, customer, QString::number(shown, 'f', 2).toDouble());

                for (const DebtModel& debt : ledger::getDebtsForCustomer(db, customer))
                    ASSERT_EQ(debt.remaining, 0.0) << a << " + " << b;
                ASSERT_EQ(ledger::getAllDebtBalances(db).value(customer, -1), 0.0) << a << " + " << b;
                // What is stored: whole cents, and remaining exactly 0.
                odd.reset();
                ASSERT_TRUE(odd.step());
                ASSERT_EQ(odd.columnInt64(0), 0) << a << " + " << b;
                odd.reset();
                db.exec(QStringLiteral("DELETE FROM debts; DELETE FROM debt_payments"));
            }
        }
    }
}

// Payments spread oldest first over several debts with amounts that are not
// exact in binary; each part and each remaining is a whole number of cents.
TEST(LedgerCents, OldestFirstAcrossSeveralDebts)
{
    SqliteConnection db(QStringLiteral(":memory:"));
    createSchema(db);
    const double debts[] = {0.1, 0.2, 0.7, 19.99};
    db.exec(
        QStringLiteral("INSERT INTO customers (id, name, created_at) VALUES (1, 'Sara', '2025-01-01');"
                       "INSERT INTO sales (id, customer_id, total_amount, created_at) VALUES (1, 1, 0.1, '2025-01-01'),"
                       " (2, 1, 0.2, '2025-01-01'), (3, 1, 0.7, '2025-01-01'), (4, 1, 19.99, '2025-01-01')"));
    qint64 ids[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = ledger::insertDebt(db, 1, i + 1, debts[i]);
        DbStatement stamp = db.prepare(QStringLiteral("UPDATE debts SET created_at = ? WHERE id = ?"));
        stamp.bindAll(QStringLiteral("2025-01-0%1T10:00:00.000").arg(i + 1), ids[i]);
        stamp.execute();
    }
    ledger::payCustomerDebt(db, 1, 0.3); // the first two exactly
    ledger::payCustomerDebt(db, 1, 0.71); // the third and a cent of the fourth
    ledger::payCustomerDebt(db, 1, 0.01);

    auto remainingOf = [&db](qint64 id) {
        DbStatement select = db.prepare(QStringLiteral("SELECT remaining FROM debts WHERE id = ?"));
        select.bindAll(id);
        select.step();
        return select.columnDouble(0);
    };
    EXPECT_EQ(remainingOf(ids[0]), 0.0);
    EXPECT_EQ(remainingOf(ids[1]), 0.0);
    EXPECT_EQ(remainingOf(ids[2]), 0.0);
    EXPECT_EQ(remainingOf(ids[3]), 19.97);
    QList<double> payments;
    DbStatement select = db.prepare(QStringLiteral("SELECT amount FROM debt_payments ORDER BY id"));
    while (select.step())
        payments << select.columnDouble(0);
    EXPECT_EQ(payments, (QList<double>{0.1, 0.2, 0.7, 0.01, 0.01}));
    EXPECT_EQ(ledger::getAllDebtBalances(db).value(1), 19.97);
}

// A file written before amounts were kept to the cent may hold leftovers far
// below half a cent. They count as settled in balances, in the list of a
// customer's debts (remaining reads 0) and for payments (no payment row).
TEST(LedgerCents, LeftoverOfAnOlderFileCountsAsSettled)
{
    TempDatabase db;
    const qint64 leftoverOnly = addCustomer("Sara");
    const qint64 alsoOwing = addCustomer("Omar");
    exec(QStringLiteral("INSERT INTO debts (customer_id, sale_id, amount, remaining, created_at) VALUES "
                        "(%1, 1, 0.1, 2.7755575615628914e-17, '2024-01-01T10:00:00.000'),"
                        "(%2, 2, 0.2, 1e-17, '2024-01-01T10:00:00.000'),"
                        "(%2, 3, 5.5, 5.5, '2024-02-01T10:00:00.000')")
             .arg(leftoverOnly)
             .arg(alsoOwing));

    const QMap<qint64, double> balances = awaitResult(stored::debtBalances());
    EXPECT_EQ(balances.value(leftoverOnly, -1), 0.0);
    EXPECT_EQ(balances.value(alsoOwing), 5.5);
    for (const DebtModel& debt : awaitResult(DataAreas::shared().ledger.getDebtsForCustomer(leftoverOnly)))
        EXPECT_EQ(debt.remaining, 0.0);

    awaitResult(DataAreas::shared().ledger.payCustomerDebt(alsoOwing, 5.5));
    EXPECT_EQ(count("debt_payments"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT amount FROM debt_payments")).toDouble(), 5.5);
    EXPECT_EQ(awaitResult(stored::debtBalances()).value(alsoOwing, -1), 0.0);
    EXPECT_THROW(awaitResult(DataAreas::shared().ledger.payCustomerDebt(leftoverOnly, 1)), OverpaymentError);
    EXPECT_EQ(count("debt_payments"), 1);
}
