#pragma once
// One card of the customers list: the customer with what it still owes.
#include "models/customer.h"

struct CustomerSummary
{
    Customer customer;
    // The sum of the remaining amounts of the customer's debts; 0 without any.
    double balance = 0;
};
