/*
 * Stores demo customers, sales and debts in the database the service points at, using the same
 * calls the program uses. Each step is awaited with awaitResult before the next one starts, so the
 * rows are written in a fixed order and any failure is thrown to the test. fillDemoCustomers
 * inserts product 1 first, because item() puts that product id on every sale line. It then builds
 * each customer's history from addCustomer and addSale, and writes raw SQL only where the
 * program's own calls cannot produce the state.
 */
#include "support/demo_customers.h"

#include "core/db/areas/data_areas.h"
#include "support/db_fixture.h"

#include "core/db/database_service.h"
#include "core/records/customer.h"
#include "core/records/sale.h"
#include "shop_builders.h"
#include "stored.h"

namespace demo
{

qint64 addCustomer(const QString& name, const QString& phone, const QString& address)
{
    Customer customer;
    customer.name = name;
    customer.phone = phone;
    customer.address = address;
    return awaitResult(DataAreas::shared().catalogue.insertCustomer(customer));
}

SaleItem item(const QString& name, int quantity, double unitPrice, const QString& size, const QString& color)
{
    SaleItem line;
    // Every line names product 1, which is the row fillDemoCustomers inserts before any sale.
    line.productId = 1;
    line.productName = name;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.size = size;
    line.color = color;
    return line;
}

qint64 addSale(std::optional<qint64> customerId, double total, const QDateTime& time, const QString& paymentMethod,
               double unpaid, QList<SaleItem> items, double discount)
{
    Sale sale;
    sale.customerId = customerId;
    sale.totalAmount = total;
    sale.discount = discount;
    sale.paymentMethod = paymentMethod;
    sale.createdAt = time;
    if (items.isEmpty())
        items << item(QStringLiteral("قميص"), 1, total);
    const qint64 saleId = awaitResult(DataAreas::shared().sales.insertSale(sale, items));
    // A debt is opened only when the sale has a customer and something is left unpaid; a sale
    // without a customer opens none, whatever `unpaid` is.
    if (customerId && unpaid > 0) {
        const qint64 debtId = awaitResult(stored::insertDebt(*customerId, saleId, unpaid));
        // The debt carries the sale's time, so "oldest" follows the sales.
        awaitResult(DatabaseService::instance().run([debtId, time](DbConnection& db) {
            // The time is written as ISO text with milliseconds, the same form as the created_at
            // literals this file inserts elsewhere.
            db.prepare(QStringLiteral("UPDATE debts SET created_at = ? WHERE id = ?"))
                .bindAll(time.toString(Qt::ISODateWithMs), debtId)
                .step();
        }));
    }
    return saleId;
}

Customers fillDemoCustomers()
{
    Customers ids;
    // The sales fall on days after this time: the owing customer's at +0, +3 and +5 days, and the
    // settled customer's at +1.
    const QDateTime base(QDate(2025, 3, 1), QTime(10, 0));
    // The product every demo line names.
    awaitResult(DatabaseService::instance().run([](DbConnection& db) {
        // ON CONFLICT DO NOTHING lets this run again on a database that already holds product 1,
        // on SQLite and PostgreSQL alike.
        db.exec(QStringLiteral("INSERT INTO products (id, name, price, quantity, created_at) "
                               "VALUES (1, 'demo', 0, 1000, '2025-01-01T00:00:00.000') ON CONFLICT DO NOTHING"));
    }));
    shop::keepIdsAfter(QStringLiteral("products"));
    ids.owing = addCustomer(QStringLiteral("Ahmed Hassan"), QStringLiteral("0100 555 1234"),
                            QStringLiteral("المعادي، القاهرة"));
    addSale(ids.owing, 300, base, QStringLiteral("آجل"), 100,
            {item(QStringLiteral("قميص"), 2, 100, QStringLiteral("L"), QStringLiteral("أزرق")),
             item(QStringLiteral("جينز"), 1, 100)});
    addSale(ids.owing, 49.5, base.addDays(3), QStringLiteral("آجل"), 49.5);
    addSale(ids.owing, 220, base.addDays(5), QStringLiteral("نقدي"));

    ids.settled = addCustomer(QStringLiteral("سارة محمود"), QStringLiteral("0122 777 0000"));
    addSale(ids.settled, 80, base.addDays(1), QStringLiteral("آجل"), 80);
    // Pays the whole 80 of the customer's only debt.
    awaitResult(DataAreas::shared().ledger.payCustomerDebt(ids.settled, 80));

    ids.plain = addCustomer(QStringLiteral("منى علي"), QString(), QStringLiteral("الإسكندرية"));
    // The program stores no customer without a name; a file of an older
    // version may hold one.
    ids.nameless = awaitResult(DatabaseService::instance().run([](DbConnection& db) {
        // Uses raw SQL because the catalogue's insert would not store an empty name.
        DbStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO customers (name, phone, created_at) VALUES ('', '0111', '2025-03-01T10:00:00.000')"));
        insert.execute();
        // Read on the same connection and in the same job as the insert, so this is the id of the
        // row just inserted.
        return db.lastInsertRowId();
    }));
    return ids;
}

} // namespace demo
