#pragma once
// Customers with sales and debts in the database the service points at, for
// the customer screens' tests and pictures. Everything is stored through
// DatabaseService, as the program stores it.
#include "core/records/sale_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace demo
{

qint64 addCustomer(const QString& name, const QString& phone = QString(), const QString& address = QString());

// A sale of `items` worth `total` at `time`; when `unpaid` is above 0 a debt
// of that amount is opened for the customer, dated `time` as well.
qint64 addSale(std::optional<qint64> customerId, double total, const QDateTime& time,
               const QString& paymentMethod = QStringLiteral("نقدي"), double unpaid = 0, QList<SaleItem> items = {},
               double discount = 0);

SaleItem item(const QString& name, int quantity, double unitPrice, const QString& size = QString(),
              const QString& color = QString());

struct Customers
{
    qint64 owing = 0; // two debts, 100 (older) and 49.5: balance 149.5
    qint64 settled = 0; // one debt, paid off: balance 0
    qint64 plain = 0; // no sales, no debts
    qint64 nameless = 0; // empty name
};

// Four customers in every state the customer screens show.
Customers fillDemoCustomers();

} // namespace demo
