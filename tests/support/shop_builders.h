#pragma once
// Small builders for the records a shop test needs, and shortcuts to store
// them through the service. Use with TempDatabase (db_fixture.h).
#include "core/db/areas/data_areas.h"
#include "db_fixture.h"

#include "core/db/database_service.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

namespace shop
{

inline DatabaseService& service()
{
    return DatabaseService::instance();
}

// Statements on the service's own connection; the caller waits for them, so
// the work lambdas may hold references.
inline void exec(const QString& sql)
{
    awaitResult(service().run([&sql](DbConnection& db) { db.exec(sql); }));
}

inline QList<QVariantMap> rows(const QString& sql, const QVariantList& values = {})
{
    return awaitResult(service().run([&sql, &values](DbConnection& db) {
        DbStatement statement = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        QList<QVariantMap> result;
        while (statement.step())
            result.append(statement.rowMap());
        return result;
    }));
}

inline QVariant scalar(const QString& sql, const QVariantList& values = {})
{
    const QList<QVariantMap> result = rows(sql, values);
    return result.isEmpty() || result[0].isEmpty() ? QVariant() : result[0].first();
}

inline int count(const QString& table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).toInt();
}

// From now on the n-th insert into `table` (counting from 1) fails. On the
// file the triggers are temporary and live on the connection only; a test's
// server database is its own, so there they are real ones.
inline void failOnInsert(const QString& table, int n)
{
    if (testsRunOnServer()) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS injected_count_%1 (n BIGINT);"
                            "DELETE FROM injected_count_%1; INSERT INTO injected_count_%1 VALUES (0);"
                            "CREATE OR REPLACE FUNCTION injected_insert_%1() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN UPDATE injected_count_%1 SET n = n + 1;"
                            "  IF (SELECT n FROM injected_count_%1) >= %2 THEN RAISE EXCEPTION 'injected failure'; "
                            "END IF; RETURN NEW; END $$;"
                            "DROP TRIGGER IF EXISTS injected_insert_%1 ON %1;"
                            "CREATE TRIGGER injected_insert_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                            "EXECUTE FUNCTION injected_insert_%1();")
                 .arg(table)
                 .arg(n));
        return;
    }
    exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS injected_count_%1 (n INTEGER);"
                        "DELETE FROM injected_count_%1; INSERT INTO injected_count_%1 VALUES (0);"
                        "DROP TRIGGER IF EXISTS temp.injected_insert_%1;"
                        "CREATE TEMP TRIGGER injected_insert_%1 BEFORE INSERT ON main.%1 BEGIN "
                        "  UPDATE injected_count_%1 SET n = n + 1;"
                        "  SELECT RAISE(ABORT, 'injected failure') WHERE (SELECT n FROM injected_count_%1) >= %2;"
                        "END;")
             .arg(table)
             .arg(n));
}

// Every UPDATE of `table` fails from now on.
inline void failOnUpdate(const QString& table)
{
    if (testsRunOnServer()) {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION injected_update_%1() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN RAISE EXCEPTION 'injected failure'; END $$;"
                            "DROP TRIGGER IF EXISTS injected_update_%1 ON %1;"
                            "CREATE TRIGGER injected_update_%1 BEFORE UPDATE ON %1 FOR EACH ROW "
                            "EXECUTE FUNCTION injected_update_%1();")
                 .arg(table));
        return;
    }
    exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS injected_update_%1 BEFORE UPDATE ON main.%1 "
                        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")
             .arg(table));
}

inline void clearFailures(const QString& table)
{
    if (testsRunOnServer()) {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS injected_insert_%1 ON %1; "
                            "DROP TRIGGER IF EXISTS injected_update_%1 ON %1;")
                 .arg(table));
        return;
    }
    exec(QStringLiteral(
             "DROP TRIGGER IF EXISTS temp.injected_insert_%1; DROP TRIGGER IF EXISTS temp.injected_update_%1;")
             .arg(table));
}

// After a test wrote rows with ids of its own into `table`: on the server the
// table's id sequence goes on after them, as SQLite's AUTOINCREMENT does by
// itself.
inline void keepIdsAfter(const QString& table)
{
    if (testsRunOnServer()) {
        scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                              "(SELECT COALESCE(MAX(id), 0) + 1 FROM %1), false)")
                   .arg(table));
    }
}

inline QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Stores a product with its variants (size, quantity; colour Black) as a
// product save would; the product's quantity is the given one, or the sum of
// the variants when there are any.
inline qint64 addProduct(const QString& name, double price, double cost, int quantity,
                         const QList<std::pair<QString, int>>& sizes = {})
{
    int total = quantity;
    if (!sizes.isEmpty()) {
        total = 0;
        for (const auto& size : sizes)
            total += size.second;
    }
    const qint64 id = scalar(QStringLiteral("INSERT INTO products (name, price, cost, quantity, created_at) "
                                            "VALUES (?, ?, ?, ?, '2025-01-01T00:00:00.000') RETURNING id"),
                             {name, price, cost, total})
                          .toLongLong();
    for (const auto& [size, qty] : sizes)
        rows(QStringLiteral(
                 "INSERT INTO product_variants (product_id, size, color, quantity) VALUES (?, ?, 'Black', ?)"),
             {id, size, qty});
    return id;
}

// Replaces the product's variant rows with copies under new ids, as saving
// the product in its form does.
inline void resaveVariants(qint64 productId)
{
    rows(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS resaved AS SELECT * FROM product_variants WHERE 1 = 0"));
    rows(QStringLiteral("DELETE FROM resaved"));
    rows(QStringLiteral("INSERT INTO resaved SELECT * FROM product_variants WHERE product_id = ?"), {productId});
    rows(QStringLiteral("DELETE FROM product_variants WHERE product_id = ?"), {productId});
    rows(QStringLiteral("INSERT INTO product_variants (product_id, size, color, quantity) "
                        "SELECT product_id, size, color, quantity FROM resaved ORDER BY id"));
}

inline qint64 addCustomer(const QString& name)
{
    return scalar(QStringLiteral("INSERT INTO customers (name, created_at) VALUES (?, '2025-01-01T00:00:00.000') "
                                 "RETURNING id"),
                  {name})
        .toLongLong();
}

// Sells through `sell` a product stored just for it under `productId` and
// removed right after, as a product the shop sold and then deleted.
template <typename Sell>
auto withProductGoneAfter(qint64 productId, const QString& name, Sell sell)
{
    rows(QStringLiteral("INSERT INTO products (id, name, price, quantity, created_at) "
                        "VALUES (?, ?, 0, 1000, '2025-01-01T00:00:00.000')"),
         {productId, name});
    const auto result = sell();
    rows(QStringLiteral("DELETE FROM products WHERE id = ?"), {productId});
    return result;
}

// The id of the product's variant of that size.
inline qint64 variantId(qint64 productId, const QString& size)
{
    return scalar(QStringLiteral("SELECT id FROM product_variants WHERE product_id = ? AND size = ?"),
                  {productId, size})
        .toLongLong();
}

inline int productQty(qint64 productId)
{
    return scalar(QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {productId}).toInt();
}

inline int variantQty(qint64 productId, const QString& size)
{
    return scalar(QStringLiteral("SELECT quantity FROM product_variants WHERE product_id = ? AND size = ?"),
                  {productId, size})
        .toInt();
}

inline SaleItem line(qint64 productId, int quantity, double unitPrice, std::optional<qint64> variant = {},
                     const QString& size = {}, const QString& name = QStringLiteral("item"))
{
    SaleItem item;
    item.productId = productId;
    item.productName = name;
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.variantId = variant;
    item.size = size;
    if (variant)
        item.color = QStringLiteral("Black");
    return item;
}

inline Sale sale(double total, std::optional<qint64> customerId = {},
                 const QDateTime& when = QDateTime::currentDateTime(), const QString& seller = {})
{
    Sale s;
    s.customerId = customerId;
    s.totalAmount = total;
    s.createdAt = when;
    s.sellerName = seller;
    return s;
}

inline qint64 sell(const Sale& s, const QList<SaleItem>& items)
{
    return awaitResult(DataAreas::shared().sales.insertSale(s, items));
}

// The receipt number the stored sale was given, as the shop reads it
// ("A-000003").
inline QString receiptLabelOf(qint64 saleId)
{
    const QList<QVariantMap> found =
        rows(QStringLiteral("SELECT till_code, receipt_no FROM sales WHERE id = ?"), {saleId});
    if (found.isEmpty() || found.first().value(QStringLiteral("receipt_no")).isNull())
        return QString();
    return Sale::receiptLabel(found.first().value(QStringLiteral("till_code")).toString(),
                              found.first().value(QStringLiteral("receipt_no")).toLongLong());
}

// A delivery line of `pieces` at `cost` each.
inline PurchaseItem delivered(qint64 productId, qint64 pieces, double cost, std::optional<qint64> variant = {},
                              const QString& size = {})
{
    PurchaseItem item;
    item.productId = productId;
    item.productName = QStringLiteral("item");
    item.quantity = pieces;
    item.unitCost = cost;
    item.variantId = variant;
    item.size = size;
    if (variant)
        item.color = QStringLiteral("Black");
    return item;
}

// The return record for a sale.
inline ReturnModel returnOf(qint64 saleId, double total, std::optional<qint64> customerId = {},
                            const QDateTime& when = QDateTime::currentDateTime())
{
    ReturnModel r;
    r.saleId = saleId;
    r.customerId = customerId;
    r.totalAmount = total;
    r.createdAt = when;
    return r;
}

inline ReturnItem returnLine(const SaleItem& soldLine, int quantity)
{
    ReturnItem item;
    item.saleItemId = soldLine.id.value_or(0);
    item.productId = soldLine.productId;
    item.variantId = soldLine.variantId;
    item.productName = soldLine.productName;
    item.size = soldLine.size;
    item.color = soldLine.color;
    item.quantity = quantity;
    item.unitPrice = soldLine.unitPrice;
    return item;
}

// Returns pieces of the sale's first line worth at least `refund` (one at
// least), refunding `refund`, as the return page stores a return: the
// sale's own customer, the line as it was sold.
inline StoredReturn giveBack(qint64 saleId, double refund, const QDateTime& when = QDateTime::currentDateTime())
{
    const SaleItem first = awaitResult(DataAreas::shared().sales.getSaleItems(saleId)).value(0);
    const QVariant customer = scalar(QStringLiteral("SELECT customer_id FROM sales WHERE id = ?"), {saleId});
    const qint64 price = qRound64(first.unitPrice * 100);
    const qint64 wanted = qRound64(refund * 100);
    const int pieces = price > 0 ? int(std::max<qint64>(1, (wanted + price - 1) / price)) : 1;
    auto storing = DataAreas::shared().sales.storeReturn(
        returnOf(saleId, refund, customer.isNull() ? std::nullopt : std::optional<qint64>(customer.toLongLong()), when),
        {returnLine(first, pieces)});
    return awaitResult(std::move(storing));
}

} // namespace shop
