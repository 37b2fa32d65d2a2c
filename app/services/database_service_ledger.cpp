// Customer credit: each operation hands its work to the worker with copies of
// its arguments.
#include "services/database_service.h"

#include "services/data/ledger.h"
#include "services/database_worker.h"

QCoro::Task<qint64> DatabaseService::insertDebt(qint64 customerId, qint64 saleId, double amount)
{
    // Each lambda takes the connection that run supplies as its only parameter and returns
    // whatever the ledger function returns, so insertDebt's Task resolves with that qint64.
    return run([customerId, saleId, amount](SqliteConnection& db) {
        return ledger::insertDebt(db, customerId, saleId, amount);
    });
}

QCoro::Task<void> DatabaseService::payCustomerDebt(qint64 customerId, double amount)
{
    // The lambda body is a statement with no return value, matching the Task<void>.
    return run([customerId, amount](SqliteConnection& db) { ledger::payCustomerDebt(db, customerId, amount); });
}

QCoro::Task<QList<DebtModel>> DatabaseService::getDebtsForCustomer(qint64 customerId)
{
    return run([customerId](SqliteConnection& db) { return ledger::getDebtsForCustomer(db, customerId); });
}

QCoro::Task<QMap<qint64, double>> DatabaseService::getAllDebtBalances()
{
    // Nothing is captured here; the balances map comes back exactly as ledger::getAllDebtBalances
    // builds it.
    return run([](SqliteConnection& db) { return ledger::getAllDebtBalances(db); });
}

QCoro::Task<QVariantMap> DatabaseService::getCustomerStats(qint64 customerId)
{
    return run([customerId](SqliteConnection& db) { return ledger::getCustomerStats(db, customerId); });
}
