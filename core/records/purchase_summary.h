#pragma once
// One delivery of a supplier's history with its lines, and where a page of
// that history ends.
#include "core/records/purchase.h"
#include "core/records/purchase_item.h"

#include <QDateTime>
#include <QList>

struct PurchaseWithLines
{
    Purchase purchase;
    QList<PurchaseItem> lines; // in the order they were stored
};

// The last delivery of a page, newest first by the stored time, then by id.
struct PurchasePageKey
{
    QDateTime createdAt;
    int createdAtMicros = 0;
    qint64 id = 0;

    static PurchasePageKey of(const Purchase& purchase)
    {
        return {purchase.createdAt, purchase.createdAtMicros, purchase.id.value_or(0)};
    }
};

// What the supplier's history shows above the list.
struct SupplierPurchaseTotals
{
    qint64 count = 0; // deliveries
    double spent = 0; // Σ their stored totals
};
