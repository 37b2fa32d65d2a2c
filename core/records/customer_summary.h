#pragma once
// One card of the customers list: the customer with what it still owes; and
// what a customer has bought in all.
#include "core/base/money.h"
#include "core/records/customer.h"

struct CustomerSummary
{
    Customer customer;
    // The sum of the remaining amounts of the customer's debts; 0 without any.
    double balance = 0;
};

// Every invoice of one customer: how many, and their stored totals summed
// (returns are not taken off).
struct CustomerTotals
{
    qint64 invoices = 0;
    money::Cents spent = 0;

    bool operator==(const CustomerTotals&) const = default;
};
