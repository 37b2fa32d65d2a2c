#pragma once
// Sales and returns as plain work on an open connection: storing them with
// their stock movements (and their debt through the ledger), and reading
// them. Amounts are stored rounded to the cent; sums are taken in cents.
#include "models/return_item.h"
#include "models/return_model.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "models/sale_summary.h"
#include "models/stored_return.h"

#include <QList>
#include <QMap>

#include <optional>

class SqliteConnection;

namespace sales
{

// The sale, its lines and their stock movements and, when a customer is given
// and the unpaid amount is at least a cent, the debt for it: one transaction.
// A line of a size and colour its product no longer has (removed after the
// line was picked) is refused with VariantGoneError, and nothing is stored.
qint64 insertSale(SqliteConnection& db, const Sale& sale, const QList<SaleItem>& items,
                  std::optional<qint64> debtCustomerId = std::nullopt, double unpaidAmount = 0);
// Newest first; sales of the same instant by the order they were stored.
QList<Sale> getSales(SqliteConnection& db);
// The newest `limit` sales, in the order of getSales.
QList<Sale> getRecentSales(SqliteConnection& db, int limit);
QList<SaleItem> getSaleItems(SqliteConnection& db, qint64 saleId);

// The return, its lines and their stock movements and the lowering of its
// sale's debt by `refundToDebt` (never below 0): one transaction. Pieces of a
// size and colour the product no longer has come back as that variant again,
// so the product still holds the sum of its variants.
qint64 insertReturn(SqliteConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items,
                    double refundToDebt = 0);
// Sale line id -> pieces returned so far; lines never returned are absent.
QMap<qint64, qint64> getReturnedQuantities(SqliteConnection& db, qint64 saleId);
double getReturnedAmountForSale(SqliteConnection& db, qint64 saleId);
// Sale id -> total refunded on it; sales without returns are absent.
QMap<qint64, double> getReturnedAmountsBySale(SqliteConnection& db);

// The sales history: up to `limit` sales, newest first by stored time then
// id, after `after` when given, that match `search`. The text is trimmed and
// lower-cased; a sale matches when its customer's name (case folded), "#" and
// its id, or its payment method contains it; an empty text matches every
// sale. Each comes with its customer's name (empty when there is none or it
// was deleted), its refunded amount and whether every line's pieces have been
// returned. InvalidInputError for a limit below 1 or a text longer than
// kMaxSearchLength.
QList<SaleSummary> getSalesPage(SqliteConnection& db, const QString& search, const std::optional<SalePageKey>& after,
                                int limit);

// insertReturn with the whole refund lowering the sale's debt, after checking
// in the same transaction that every line belongs to the return's sale, that
// no line's pieces returned would pass its pieces sold, and that the sale's
// refunds would not pass its total. ReturnLimitError otherwise (nothing is
// stored); InvalidInputError for a sale that does not exist or a line of no
// pieces.
StoredReturn storeReturn(SqliteConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items);

} // namespace sales
