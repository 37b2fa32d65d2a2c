#pragma once
// Deliveries from suppliers as plain statements on an open connection: a
// delivery is stored with its lines and raises stock in one transaction.
#include "models/purchase.h"
#include "models/purchase_item.h"
#include "utils/money.h"

#include <QList>

class SqliteConnection;

namespace purchases
{

// Stores the delivery (its id is left to SQLite) and its lines in list order,
// and moves the stock of every line's product and variant by the line's
// quantity. The total and the lines' unit costs are stored rounded to the
// cent; the total is taken as given, not recomputed from the lines. Gives
// the new id.
qint64 insertPurchase(SqliteConnection& db, const Purchase& purchase, const QList<PurchaseItem>& items);
// The supplier's deliveries, newest first.
QList<Purchase> bySupplier(SqliteConnection& db, qint64 supplierId);
// The lines of a delivery in the order they were stored.
QList<PurchaseItem> items(SqliteConnection& db, qint64 purchaseId);

// The sum of quantity × unit cost over the lines, each cost taken to the cent,
// in cents: the total a delivery form shows and stores.
money::Cents linesTotal(const QList<PurchaseItem>& items);

} // namespace purchases
