#pragma once
// What customers owe, as plain work on an open connection: debts per sale,
// payments spread over the oldest open debts, and the lowering of a sale's
// debt by its returns. Amounts are rounded to the cent where they enter and
// computed in cents; a remaining amount below half a cent (older files) is
// settled. The caller holds no transaction: each write that needs one opens
// its own, nested inside the caller's if there is one.
#include "core/records/customer_summary.h"
#include "core/records/debt_model.h"
#include "core/records/sale.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QVariantMap>

class DbConnection;

namespace ledger
{

// SQL condition of a debt that is still open.
inline constexpr char kOpenDebt[] = "remaining >= 0.005";

// A debt of `amount`, fully open, stamped now; gives its id. Refused with
// InvalidInputError naming the field, nothing stored, unless the amount is
// finite, whole cents and above 0, the customer and the sale exist, the sale
// is that customer's, and the sale's debts stay within its total.
qint64 insertDebt(DbConnection& db, qint64 customerId, qint64 saleId, double amount);
// Spreads `amount` over the customer's open debts, oldest first, with one
// payment row per debt touched. Nothing for an amount of 0; InvalidInputError
// for an amount that is negative, not finite or not whole cents, or a
// customer that does not exist; OverpaymentError for more than the balance.
void payCustomerDebt(DbConnection& db, qint64 customerId, double amount);
// Lowers every debt of the sale by `amount`, never below 0; nothing for an
// amount that rounds to 0 or less.
void reduceDebtForSale(DbConnection& db, qint64 saleId, double amount);
QList<DebtModel> getDebtsForCustomer(DbConnection& db, qint64 customerId);
// Customer id -> the sum of the remaining amounts of the customer's debts.
QMap<qint64, double> getAllDebtBalances(DbConnection& db);
// The same for these customers only; customers without debts are absent.
QHash<qint64, double> debtBalancesOf(DbConnection& db, const QList<qint64>& customerIds);
// Every invoice of the customer: how many and their totals in cents.
CustomerTotals getCustomerTotals(DbConnection& db, qint64 customerId);

} // namespace ledger
