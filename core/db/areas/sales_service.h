#pragma once
// Sales and returns: storing a sale with its debt, a sale's lines, the sales
// history, and storing a return within what was sold.
// Operations run on the database worker (services/database_service.h) in the
// order they are started; failures are rethrown to the awaiting caller.
#include "core/records/return_item.h"
#include "core/records/return_model.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "core/records/sale_summary.h"
#include "core/records/stored_return.h"

#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class DatabaseService;

class SalesService
{
public:
    explicit SalesService(DatabaseService& database)
        : m_db(database)
    { }

    // Sales
    // The sale and, when a customer is given and the unpaid amount is above
    // 0, the debt for that amount, stored in one transaction. Every field is
    // checked in it first (sales::insertSale); a refusal is an
    // InvalidInputError naming the field, and nothing is stored.
    QCoro::Task<qint64> insertSale(Sale sale, QList<SaleItem> items,
                                   std::optional<qint64> debtCustomerId = std::nullopt, double unpaidAmount = 0);
    // The same on this PC's till (the database's till code): gives the stored
    // sale with its receipt number. A sale with a uuid is stored once however
    // often it is confirmed (sales::storeSale).
    QCoro::Task<Sale> storeSale(Sale sale, QList<SaleItem> items, std::optional<qint64> debtCustomerId = std::nullopt,
                                double unpaidAmount = 0);
    QCoro::Task<QList<SaleItem>> getSaleItems(qint64 saleId);
    // Up to `limit` sales, newest first by stored time then id, starting
    // after `after` when given, that match `search`: trimmed and lower-cased,
    // it is found in the customer's name (any letter case) or the payment
    // method, or it is the sale's receipt number ("A-000123", "a-123", or
    // "123" on any till; sales::getSalesPage); an empty text matches every
    // sale. Each
    // with its customer's name, refunded amount and whether it is fully
    // returned by pieces.
    QCoro::Task<QList<SaleSummary>> getSalesPage(QString search, std::optional<SalePageKey> after, int limit);
    // One customer's invoices: up to `limit` of them, newest first by stored
    // time then id, after `after` when given.
    QCoro::Task<QList<Sale>> getCustomerSalesPage(qint64 customerId, std::optional<SalePageKey> after, int limit);

    // Returns
    // The one way a return is stored: the return, its lines, the stock put
    // back and the lowering of its sale's debt by the refund (never below 0),
    // in one transaction, after checking in it every line and amount
    // (InvalidInputError naming the field) and that no line's pieces returned
    // would pass its pieces sold nor the sale's refunds its total
    // (ReturnLimitError); nothing is stored when refused.
    QCoro::Task<StoredReturn> storeReturn(ReturnModel returnModel, QList<ReturnItem> items);
    // Sale line id -> pieces returned so far; lines never returned are absent.
    QCoro::Task<QMap<qint64, qint64>> getReturnedQuantities(qint64 saleId);
    QCoro::Task<double> getReturnedAmountForSale(qint64 saleId);

private:
    DatabaseService& m_db;
};
