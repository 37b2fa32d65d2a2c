#pragma once
// Deliveries from suppliers as plain statements on an open connection: a
// delivery is stored with its lines and raises stock in one transaction.
#include "core/base/money.h"
#include "core/records/purchase.h"
#include "core/records/purchase_item.h"
#include "core/records/purchase_summary.h"

#include <QList>

#include <optional>

class DbConnection;

namespace purchases
{

// Stores the delivery (its id is left to SQLite) and its lines in list order,
// and moves the stock of every line's product and variant by the line's
// quantity. The total is taken as given, not recomputed from the lines. Gives
// the new id. Checked first, in the same transaction, and nothing stored
// otherwise (InvalidInputError naming the field and the line, from 1): at
// least one line; the total and each cost per piece finite, whole cents, not
// negative and within checks::kMaxAmount; the supplier, when named, stored;
// each line of 1 … checks::kMaxLinePieces pieces of a product that exists and,
// when it has variants, of one of its variants (a variant id gone meanwhile
// is taken by the product's variant of the same size and colour;
// VariantGoneError when there is none); no stock figure driven past
// checks::kMaxStock.
qint64 insertPurchase(DbConnection& db, const Purchase& purchase, const QList<PurchaseItem>& items);
// The supplier's deliveries, newest first.
QList<Purchase> bySupplier(DbConnection& db, qint64 supplierId);
// Up to `limit` of the supplier's deliveries, newest first by the stored
// created_at text then by id, starting after `after` when given; each with its
// lines in the order they were stored (all lines of the page in one query).
// InvalidInputError for a limit below 1.
QList<PurchaseWithLines> supplierPage(DbConnection& db, qint64 supplierId, const std::optional<PurchasePageKey>& after,
                                      int limit);
// How many deliveries the supplier has and the sum of their stored totals
// (taken in cents), in one statement.
SupplierPurchaseTotals supplierTotals(DbConnection& db, qint64 supplierId);
// The lines of a delivery in the order they were stored.
QList<PurchaseItem> items(DbConnection& db, qint64 purchaseId);

// The sum of quantity × unit cost over the lines, each cost taken to the cent,
// in cents: the total a delivery form shows and stores.
money::Cents linesTotal(const QList<PurchaseItem>& items);

} // namespace purchases
