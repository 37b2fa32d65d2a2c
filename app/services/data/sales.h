#pragma once
// Sales and returns as plain work on an open connection: storing them with
// their stock movements (and their debt through the ledger), and reading
// them. Amounts are stored rounded to the cent; sums are taken in cents.
#include "models/return_item.h"
#include "models/return_model.h"
#include "models/sale.h"
#include "models/sale_item.h"

#include <QList>
#include <QMap>

#include <optional>

class SqliteConnection;

namespace sales
{

// The sale, its lines and their stock movements and, when a customer is given
// and the unpaid amount is at least a cent, the debt for it: one transaction.
qint64 insertSale(SqliteConnection& db, const Sale& sale, const QList<SaleItem>& items,
                  std::optional<qint64> debtCustomerId = std::nullopt, double unpaidAmount = 0);
// Newest first; sales of the same instant by the order they were stored.
QList<Sale> getSales(SqliteConnection& db);
// The newest `limit` sales, in the order of getSales.
QList<Sale> getRecentSales(SqliteConnection& db, int limit);
QList<SaleItem> getSaleItems(SqliteConnection& db, qint64 saleId);

// The return, its lines and their stock movements and the lowering of its
// sale's debt by `refundToDebt` (never below 0): one transaction.
qint64 insertReturn(SqliteConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items,
                    double refundToDebt = 0);
// Sale line id -> pieces returned so far; lines never returned are absent.
QMap<qint64, qint64> getReturnedQuantities(SqliteConnection& db, qint64 saleId);
double getReturnedAmountForSale(SqliteConnection& db, qint64 saleId);
// Sale id -> total refunded on it; sales without returns are absent.
QMap<qint64, double> getReturnedAmountsBySale(SqliteConnection& db);

} // namespace sales
