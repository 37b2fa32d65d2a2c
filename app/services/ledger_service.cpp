// Customer credit: each operation hands its work to the worker with copies of
// its arguments.
#include "services/ledger_service.h"

#include "services/data/ledger.h"
#include "services/database_worker.h"

QCoro::Task<void> LedgerService::payCustomerDebt(qint64 customerId, double amount)
{
    return m_db.run([customerId, amount](SqliteConnection& db) { ledger::payCustomerDebt(db, customerId, amount); });
}

QCoro::Task<QList<DebtModel>> LedgerService::getDebtsForCustomer(qint64 customerId)
{
    return m_db.run([customerId](SqliteConnection& db) { return ledger::getDebtsForCustomer(db, customerId); });
}

QCoro::Task<CustomerTotals> LedgerService::getCustomerTotals(qint64 customerId)
{
    return m_db.run([customerId](SqliteConnection& db) { return ledger::getCustomerTotals(db, customerId); });
}
