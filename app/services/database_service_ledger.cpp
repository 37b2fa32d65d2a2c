// What customers owe: debts per sale, payments spread oldest first, and the
// lowering of a sale's debt by its returns.
#include "services/database_service.h"
#include "services/sqlite/record_reader.h"

#include "models/record_support.h"

// The work lambdas capture by reference: this coroutine's frame keeps the
// arguments alive until the worker has finished with them. Tasks are named
// before they are awaited because g++ 12 destroys temporaries of a co_await
// expression twice; a lambda holding only references is safe either way.

namespace {

QString now()
{
    return records::isoTimestamp(QDateTime::currentDateTime());
}

void lowerDebtOfSale(SqliteConnection& db, qint64 saleId, double amount)
{
    SqliteStatement update =
        db.prepare(QStringLiteral("UPDATE debts SET remaining = MAX(remaining - ?, 0) WHERE sale_id = ?"));
    update.bindAll(amount, saleId);
    update.execute();
}

} // namespace

QCoro::Task<qint64> DatabaseService::insertDebt(qint64 customerId, qint64 saleId, double amount)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO debts (customer_id, sale_id, amount, remaining, created_at) VALUES (?, ?, ?, ?, ?)"));
        insert.bindAll(customerId, saleId, amount, amount, now());
        insert.execute();
        return db.lastInsertRowId();
    });
    co_return co_await std::move(task);
}

QCoro::Task<void> DatabaseService::payCustomerDebt(qint64 customerId, double amount)
{
    auto task = run([&](SqliteConnection& db) {
        if (!(amount > 0))
            return;
        SqliteTransaction transaction(db);

        struct OpenDebt
        {
            qint64 id;
            double remaining;
        };
        QList<OpenDebt> open;
        {
            SqliteStatement select = db.prepare(QStringLiteral(
                "SELECT id, remaining FROM debts WHERE customer_id = ? AND remaining > 0 "
                "ORDER BY created_at ASC, id ASC"));
            select.bindAll(customerId);
            while (select.step())
                open.append({select.columnInt64(0), select.columnDouble(1)});
        }

        const QString paidAt = now();
        double left = amount;
        for (const OpenDebt& debt : open) {
            if (left <= 0)
                break;
            const double part = left < debt.remaining ? left : debt.remaining;

            SqliteStatement payment =
                db.prepare(QStringLiteral("INSERT INTO debt_payments (debt_id, amount, created_at) VALUES (?, ?, ?)"));
            payment.bindAll(debt.id, part, paidAt);
            payment.execute();

            SqliteStatement update = db.prepare(QStringLiteral("UPDATE debts SET remaining = remaining - ? WHERE id = ?"));
            update.bindAll(part, debt.id);
            update.execute();

            left -= part;
        }
        transaction.commit();
    });
    co_await std::move(task);
}

QCoro::Task<void> DatabaseService::applyReturnToDebt(qint64 saleId, double refundedAmount)
{
    if (refundedAmount > 0) {
        auto task = reduceDebtForSale(saleId, refundedAmount);
        co_await std::move(task);
    }
}

QCoro::Task<void> DatabaseService::reduceDebtForSale(qint64 saleId, double amount)
{
    auto task = run([&](SqliteConnection& db) { lowerDebtOfSale(db, saleId, amount); });
    co_await std::move(task);
}

QCoro::Task<QList<DebtModel>> DatabaseService::getDebtsForCustomer(qint64 customerId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(
            QStringLiteral("SELECT * FROM debts WHERE customer_id = ? ORDER BY created_at DESC, id DESC"));
        select.bindAll(customerId);
        return readAll<DebtModel>(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QMap<qint64, double>> DatabaseService::getAllDebtBalances()
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(
            QStringLiteral("SELECT customer_id, SUM(remaining) AS balance FROM debts GROUP BY customer_id"));
        QMap<qint64, double> balances;
        while (select.step())
            balances.insert(select.columnInt64(0), select.columnDouble(1));
        return balances;
    });
    co_return co_await std::move(task);
}

QCoro::Task<QVariantMap> DatabaseService::getCustomerStats(qint64 customerId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT COUNT(*) AS total_invoices, COALESCE(SUM(total_amount), 0) AS total_spent "
            "FROM sales WHERE customer_id = ?"));
        select.bindAll(customerId);
        select.step();
        return select.rowMap();
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<Sale>> DatabaseService::getSalesByCustomer(qint64 customerId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT * FROM sales WHERE customer_id = ? ORDER BY created_at DESC, id DESC"));
        select.bindAll(customerId);
        return readAll<Sale>(select);
    });
    co_return co_await std::move(task);
}
