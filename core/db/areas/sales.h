#pragma once
// Sales and returns as plain work on an open connection: storing them with
// their stock movements (and their debt through the ledger), and reading
// them. Amounts are stored rounded to the cent; sums are taken in cents.
#include "core/records/return_item.h"
#include "core/records/return_model.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "core/records/sale_summary.h"
#include "core/records/stored_return.h"

#include <QList>
#include <QMap>

#include <optional>

class DbConnection;

namespace sales
{

// The sale, its lines and their stock movements and, when a customer is given
// and the unpaid amount is at least a cent, the debt for it: one transaction.
// Checked first in it, nothing stored otherwise (InvalidInputError naming the
// field): at least one line; the total, discount, tax and unpaid amount
// finite, whole cents, not negative and within checks::kMaxAmount; the unpaid
// amount at most the total and, above 0, owed by the sale's own customer
// (which exists); each line of 1 … checks::kMaxLinePieces pieces at a price
// as the amounts, of a product that exists and, when it has variants, of one
// of its variants; no stock figure driven past checks::kMaxStock.
// A line of a size and colour its product no longer has (removed after the
// line was picked) is refused with VariantGoneError, and nothing is stored.
//
// The sale gets its till's next receipt number in the same transaction
// (tills.last_receipt_no, locked until the commit: no gap, no repeat within a
// till); a till code that is not one (tills::isValidCode) is refused. A sale
// with a uuid already stored is not stored again: the stored one is the
// answer, whatever the rest of `sale` says.
// Gives the stored sale: its id, till, receipt number and uuid.
Sale storeSale(DbConnection& db, const Sale& sale, const QList<SaleItem>& items,
               std::optional<qint64> debtCustomerId = std::nullopt, double unpaidAmount = 0);
// storeSale's id.
qint64 insertSale(DbConnection& db, const Sale& sale, const QList<SaleItem>& items,
                  std::optional<qint64> debtCustomerId = std::nullopt, double unpaidAmount = 0);
// Newest first; sales of the same instant by the order they were stored.
QList<Sale> getSales(DbConnection& db);
// The newest `limit` sales, in the order of getSales.
QList<Sale> getRecentSales(DbConnection& db, int limit);
QList<SaleItem> getSaleItems(DbConnection& db, qint64 saleId);

// Sale line id -> pieces returned so far; lines never returned are absent.
QMap<qint64, qint64> getReturnedQuantities(DbConnection& db, qint64 saleId);
double getReturnedAmountForSale(DbConnection& db, qint64 saleId);
// Sale id -> total refunded on it; sales without returns are absent.
QMap<qint64, double> getReturnedAmountsBySale(DbConnection& db);

// The sales history: up to `limit` sales, newest first by stored time then
// id, after `after` when given, that match `search`. The text is trimmed and
// lower-cased; a sale matches when its customer's name (case folded) or its
// payment method contains it, or when it is the sale's receipt number: the
// till's code, "-" and the number ("A-000123", "a-123": that till's receipt)
// or the number alone ("000123", "123": that number on any till), leading
// zeros aside and in ASCII or Arabic digits, the whole number and never a part
// of a longer one. An empty text matches every sale. Each comes with its customer's name (empty when there is none or it
// was deleted), its refunded amount and whether every line's pieces have been
// returned. InvalidInputError for a limit below 1 or a text longer than
// kMaxSearchLength.
QList<SaleSummary> getSalesPage(DbConnection& db, const QString& search, const std::optional<SalePageKey>& after,
                                int limit);

// One customer's invoices: up to `limit` of that customer's sales, newest
// first by stored time then id (the order of getSalesPage), after `after`
// when given. InvalidInputError for a limit below 1.
QList<Sale> getCustomerSalesPage(DbConnection& db, qint64 customerId, const std::optional<SalePageKey>& after,
                                 int limit);

// The return, its lines and their stock movements and the lowering of its
// sale's debt by the whole refund (never below 0): one transaction, after
// checking in it that the sale exists and the return names its customer (or
// none, as the sale); that there is at least one line, each of 1 …
// checks::kMaxLinePieces pieces repeating a line of that sale (its product,
// variant, size, colour and price); that the refund is whole cents, not
// negative and at most the value of the lines; and that no stock figure
// passes checks::kMaxStock: InvalidInputError naming the field otherwise.
// ReturnLimitError when a line's pieces returned would pass its pieces sold,
// or the sale's refunds its total, counting every return stored before (two
// return pages on one sale, a double press). Nothing is stored when refused.
// Pieces of a size and colour the product no longer has come back as that
// variant again, so the product still holds the sum of its variants.
StoredReturn storeReturn(DbConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items);

} // namespace sales
