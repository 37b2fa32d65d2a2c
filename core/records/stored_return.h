#pragma once
// What storing a return did.
#include <QtGlobal>

struct StoredReturn
{
    qint64 returnId = 0;
    // The amount refunded (the return's total).
    double refund = 0;
    // How much of it lowered the sale's open debt; the rest is paid back to
    // the customer.
    double debtLowered = 0;
};
