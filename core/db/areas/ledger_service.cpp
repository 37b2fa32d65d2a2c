// Customer credit: each operation hands its work to the worker with copies of
// its arguments.
#include "core/db/areas/ledger_service.h"

#include "core/db/areas/ledger.h"
#include "core/db/database_worker.h"

QCoro::Task<void> LedgerService::payCustomerDebt(qint64 customerId, double amount)
{
    return m_db.run([customerId, amount](DbConnection& db) { ledger::payCustomerDebt(db, customerId, amount); });
}

QCoro::Task<QList<DebtModel>> LedgerService::getDebtsForCustomer(qint64 customerId)
{
    return m_db.run([customerId](DbConnection& db) { return ledger::getDebtsForCustomer(db, customerId); });
}

QCoro::Task<CustomerTotals> LedgerService::getCustomerTotals(qint64 customerId)
{
    return m_db.run([customerId](DbConnection& db) { return ledger::getCustomerTotals(db, customerId); });
}
