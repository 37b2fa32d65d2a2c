#pragma once
// One row of the sales history: the sale with what the list shows beside it.
#include "core/records/sale.h"

#include <QDateTime>
#include <QString>

struct SaleSummary
{
    Sale sale;
    // The customer's name; empty for a sale without customer or whose
    // customer no longer exists.
    QString customerName;
    // The total refunded on the sale so far.
    double returnedAmount = 0;
    // Every line's pieces have all been returned (judged by pieces, not by
    // money: a discounted sale refunded at unit prices is not "full" early).
    bool fullyReturned = false;
};

// The last sale of a page of the history, in its order: newest first by the
// stored instant, then by id. The next page starts after it.
struct SalePageKey
{
    QDateTime createdAt;
    int createdAtMicros = 0;
    qint64 id = 0;

    static SalePageKey of(const Sale& sale) { return {sale.createdAt, sale.createdAtMicros, sale.id.value_or(0)}; }
};
