/*
 * Keeps customers' debts from sales: a debt is written against a sale, paid down oldest first,
 * lowered for a sale and summed into balances. Amounts are worked in money::Cents, stored through
 * money::fromCents and read back with toCents or as cent sums from rows::centsSum. Each write runs
 * in its own DbTransaction and commits only after its checks pass. The anonymous helpers read debt
 * rows and write remaining amounts for those writes.
 */
#include "core/db/areas/ledger.h"

#include "core/base/money.h"
#include "core/db/areas/sale_rows.h"
#include "core/db/areas/write_checks.h"
#include "core/db/data_errors.h"
#include "core/db/engine/db_connection.h"
#include "core/db/engine/db_transaction.h"
#include "core/records/record_support.h"

#include <string>

namespace ledger
{

namespace
{

// payCustomerDebt takes this once, so every payment row of one call carries the same stamp.
QString now()
{
    return records::isoTimestamp(QDateTime::currentDateTime());
}

// One debt as read for a payment or a lowering: its id and remaining amount in cents.
struct DebtLeft
{
    qint64 id;
    money::Cents remaining;
};

QList<DebtLeft> debtsLeft(DbStatement& select)
{
    QList<DebtLeft> debts;
    while (select.step())
        debts.append({select.columnInt64(0), money::toCents(select.columnDouble(1))});
    return debts;
}

void setRemaining(DbConnection& db, qint64 debtId, money::Cents remaining)
{
    DbStatement update = db.prepare(QStringLiteral("UPDATE debts SET remaining = ? WHERE id = ?"));
    update.bindAll(money::fromCents(remaining), debtId);
    update.execute();
}

} // namespace

qint64 insertDebt(DbConnection& db, qint64 customerId, qint64 saleId, double amount)
{
    constexpr char kOperation[] = "insertDebt";
    DbTransaction transaction(db);
    // The amount must be positive and the customer must exist; both checks run inside the
    // transaction, as does the read of the sale's earlier debts.
    const money::Cents owed = checks::amount(kOperation, "amount", 0, amount, checks::Sign::Positive);
    checks::requireExisting(db, kOperation, "customer_id", 0, checks::Table::Customer, customerId);

    // A sale's debts are its own customer's and together at most its total.
    DbStatement sale = db.prepare(
        QStringLiteral("SELECT total_amount, customer_id, (SELECT COALESCE(") + rows::centsSum(QStringLiteral("amount"))
        + QStringLiteral(", 0) FROM debts WHERE sale_id = sales.id) FROM sales WHERE id = ?"));
    sale.bindAll(saleId);
    if (!sale.step())
        throw InvalidInputError(kOperation, "sale_id", 0, std::to_string(saleId) + " does not exist");
    // A sale with no customer is refused as well, since a NULL customer_id never matches.
    if (sale.columnIsNull(1) || sale.columnInt64(1) != customerId) {
        throw InvalidInputError(kOperation, "customer_id", 0,
                                std::to_string(customerId) + " is not the customer of the sale "
                                    + std::to_string(saleId));
    }
    const money::Cents total = money::toCents(sale.columnDouble(0));
    const money::Cents before = sale.columnInt64(2);
    // Example: a total of 10000 cents with 6000 owed before allows 4000, reaching the total
    // exactly, but refuses 4001.
    if (before + owed > total) {
        throw InvalidInputError(kOperation, "amount", 0,
                                std::to_string(owed) + " cents with " + std::to_string(before)
                                    + " cents owed before passes the sale's total of " + std::to_string(total)
                                    + " cents");
    }

    // The statement is let go before the commit: a file refuses to commit
    // while an INSERT … RETURNING has not run to its end.
    qint64 debtId = 0;
    {
        DbStatement insert = db.prepare(QStringLiteral("INSERT INTO debts (customer_id, sale_id, amount, remaining, "
                                                       "created_at) VALUES (?, ?, ?, ?, ?) RETURNING id"));
        insert.bindAll(customerId, saleId, money::fromCents(owed), money::fromCents(owed), now());
        if (!insert.step())
            throw DbError(DbErrorKind::Other, "insert gave back no id");
        debtId = insert.columnInt64(0);
    }
    transaction.commit();
    return debtId;
}

void payCustomerDebt(DbConnection& db, qint64 customerId, double amount)
{
    constexpr char kOperation[] = "payCustomerDebt";
    money::Cents left = checks::amount(kOperation, "amount", 0, amount);
    // A zero payment returns before the transaction, so the customer is not checked for it.
    if (left == 0)
        return;
    DbTransaction transaction(db);
    checks::requireExisting(db, kOperation, "customer_id", 0, checks::Table::Customer, customerId);

    DbStatement select = db.prepare(QStringLiteral("SELECT id, remaining FROM debts WHERE customer_id = ? AND ")
                                    + QLatin1String(kOpenDebt) + QStringLiteral(" ORDER BY created_at ASC, id ASC"));
    select.bindAll(customerId);
    const QList<DebtLeft> open = debtsLeft(select);
    // The balance is read inside the write transaction: no other payment can
    // lower it between this check and the payment.
    money::Cents balance = 0;
    for (const DebtLeft& debt : open)
        balance += debt.remaining;
    // The refusal carries both figures in currency, converted back from cents.
    if (left > balance)
        throw OverpaymentError(money::fromCents(left), money::fromCents(balance));

    const QString paidAt = now();
    // Example: open debts of 3000 and 5000 with 4000 paid: the first gets 3000 and drops to 0, the
    // second gets 1000 and keeps 4000, and left reaches 0.
    for (const DebtLeft& debt : open) {
        if (left <= 0)
            break;
        const money::Cents part = std::min(left, debt.remaining);

        DbStatement payment =
            db.prepare(QStringLiteral("INSERT INTO debt_payments (debt_id, amount, created_at) VALUES (?, ?, ?)"));
        payment.bindAll(debt.id, money::fromCents(part), paidAt);
        payment.execute();

        setRemaining(db, debt.id, debt.remaining - part);
        left -= part;
    }
    transaction.commit();
}

void reduceDebtForSale(DbConnection& db, qint64 saleId, double amount)
{
    // Converted with toCents only, not checks::amount; a negative amount is refused and zero
    // changes nothing.
    const money::Cents lowering = money::toCents(amount);
    if (lowering < 0)
        throw InvalidInputError("reduceDebtForSale: the amount " + std::to_string(amount) + " is negative");
    if (lowering == 0)
        return;
    DbTransaction transaction(db);
    DbStatement select = db.prepare(QStringLiteral("SELECT id, remaining FROM debts WHERE sale_id = ?"));
    select.bindAll(saleId);
    // Every debt of the sale, open or not, is lowered by the whole amount and clamped at zero: a
    // remaining 2000 lowered by 2500 becomes 0.
    for (const DebtLeft& debt : debtsLeft(select))
        setRemaining(db, debt.id, std::max<money::Cents>(debt.remaining - lowering, 0));
    transaction.commit();
}

QList<DebtModel> getDebtsForCustomer(DbConnection& db, qint64 customerId)
{
    DbStatement select = db.prepare(
        rows::select(rows::kDebtColumns, "FROM debts WHERE customer_id = ? ORDER BY created_at DESC, id DESC"));
    select.bindAll(customerId);
    return rows::readEach(select, rows::readDebt);
}

namespace
{

// A customer's balance: the sum of its debts' remaining amounts, in cents.
QString balancesSql(const QString& where)
{
    // An empty where gives every customer that has debt rows, including those whose debts are all
    // paid, which sum to 0.
    return QStringLiteral("SELECT customer_id, ") + rows::centsSum(QStringLiteral("remaining"))
        + QStringLiteral(" FROM debts ") + where + QStringLiteral(" GROUP BY customer_id");
}

// Customer id -> balance, from the rows of a balancesSql statement.
template <typename Map>
void readBalances(DbStatement& select, Map& balances)
{
    // Column 1 is a cent sum turned into currency; the template fills either a QMap or a QHash.
    while (select.step())
        balances.insert(select.columnInt64(0), money::fromCents(select.columnInt64(1)));
}

// The most ids bound to one statement of debtBalancesOf.
constexpr qsizetype kBalancesChunk = 500;

} // namespace

QMap<qint64, double> getAllDebtBalances(DbConnection& db)
{
    // The QMap keeps customers ordered by id; customers without debt rows are absent.
    DbStatement select = db.prepare(balancesSql(QString()));
    QMap<qint64, double> balances;
    readBalances(select, balances);
    return balances;
}

QHash<qint64, double> debtBalancesOf(DbConnection& db, const QList<qint64>& customerIds)
{
    // One grouped statement on idx_debts_customer_id for a page's ids.
    QHash<qint64, double> balances;
    // Example: 1203 ids run as statements of 500, 500 and 203; an empty list runs none and gives
    // an empty hash.
    for (qsizetype from = 0; from < customerIds.size(); from += kBalancesChunk) {
        const QList<qint64> chunk = customerIds.mid(from, kBalancesChunk);
        DbStatement select = db.prepare(balancesSql(QStringLiteral("WHERE customer_id IN (")
                                                    + rows::placeholders(chunk.size()) + QLatin1Char(')')));
        for (int i = 0; i < chunk.size(); ++i)
            select.bind(i + 1, chunk[i]);
        readBalances(select, balances);
    }
    return balances;
}

CustomerTotals getCustomerTotals(DbConnection& db, qint64 customerId)
{
    DbStatement select = db.prepare(QStringLiteral("SELECT COUNT(*), ") + rows::centsSum(QStringLiteral("total_amount"))
                                    + QStringLiteral(" FROM sales WHERE customer_id = ?"));
    select.bindAll(customerId);
    // An aggregate without GROUP BY always yields one row, even for a customer without sales, so
    // the step's result is not checked.
    select.step();
    return CustomerTotals{select.columnInt64(0), select.columnInt64(1)};
}

} // namespace ledger
