#pragma once
// Customer credit: a customer's debts, payments against them and what the
// customer has bought in all.
// Operations run on the database worker (services/database_service.h) in the
// order they are started; failures are rethrown to the awaiting caller.
#include "core/records/customer_summary.h"
#include "core/records/debt_model.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class DatabaseService;

class LedgerService
{
public:
    explicit LedgerService(DatabaseService& database)
        : m_db(database)
    { }

    // InvalidInputError for a negative, non-finite or fractional-cent amount
    // or an unknown customer; OverpaymentError above the balance.
    QCoro::Task<void> payCustomerDebt(qint64 customerId, double amount);
    QCoro::Task<QList<DebtModel>> getDebtsForCustomer(qint64 customerId);
    // Every invoice of the customer: how many and their totals in cents.
    QCoro::Task<CustomerTotals> getCustomerTotals(qint64 customerId);

private:
    DatabaseService& m_db;
};
