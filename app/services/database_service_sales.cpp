// Storing sales and returns with their stock movements, and reading them.
#include "services/database_service.h"
#include "services/sqlite/record_reader.h"

#include "models/record_support.h"
#include "services/stock_movement.h"

// The work lambdas capture by reference: this coroutine's frame keeps the
// arguments alive until the worker has finished with them. Tasks are named
// before they are awaited because g++ 12 destroys temporaries of a co_await
// expression twice; a lambda holding only references is safe either way.

namespace {

// Newest first; sales of the same instant by the order they were stored.
const QString kSalesNewestFirst = QStringLiteral("SELECT * FROM sales ORDER BY created_at DESC, id DESC");

qint64 storeSale(SqliteConnection& db, const Sale& sale, const QList<SaleItem>& items,
                 std::optional<qint64> debtCustomerId, double unpaidAmount)
{
    SqliteTransaction transaction(db);

    const qint64 saleId = insertNewRow(db,
        QStringLiteral("INSERT INTO sales (id, customer_id, total_amount, discount, tax, payment_method, notes, "
                       "seller_name, created_at) VALUES (:id, :customer_id, :total_amount, :discount, :tax, "
                       ":payment_method, :notes, :seller_name, :created_at)"),
        sale.toMap());

    for (const SaleItem& item : items) {
        SqliteStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, variant_id, size, "
            "color) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insertLine.bindAll(saleId, item.productId, item.productName, item.quantity, item.unitPrice, item.variantId,
                           item.size, item.color);
        insertLine.execute();
        stock::move(db, item.productId, item.variantId, item.size, item.color, -qint64(item.quantity));
    }

    if (debtCustomerId && unpaidAmount > 0) {
        SqliteStatement insertDebt = db.prepare(QStringLiteral(
            "INSERT INTO debts (customer_id, sale_id, amount, remaining, created_at) VALUES (?, ?, ?, ?, ?)"));
        insertDebt.bindAll(*debtCustomerId, saleId, unpaidAmount, unpaidAmount,
                           records::isoTimestamp(QDateTime::currentDateTime()));
        insertDebt.execute();
    }

    transaction.commit();
    return saleId;
}

qint64 storeReturn(SqliteConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items,
                   double refundToDebt)
{
    SqliteTransaction transaction(db);

    const qint64 returnId = insertNewRow(db,
        QStringLiteral("INSERT INTO returns (id, sale_id, customer_id, total_amount, notes, created_at) "
                       "VALUES (:id, :sale_id, :customer_id, :total_amount, :notes, :created_at)"),
        returnModel.toMap());

    for (const ReturnItem& item : items) {
        SqliteStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO return_items (return_id, sale_item_id, product_id, variant_id, product_name, size, color, "
            "quantity, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insertLine.bindAll(returnId, item.saleItemId, item.productId, item.variantId, item.productName, item.size,
                           item.color, item.quantity, item.unitPrice);
        insertLine.execute();
        stock::move(db, item.productId, item.variantId, item.size, item.color, qint64(item.quantity));
    }

    if (refundToDebt > 0) {
        SqliteStatement lowerDebt =
            db.prepare(QStringLiteral("UPDATE debts SET remaining = MAX(remaining - ?, 0) WHERE sale_id = ?"));
        lowerDebt.bindAll(refundToDebt, returnModel.saleId);
        lowerDebt.execute();
    }

    transaction.commit();
    return returnId;
}

} // namespace

QCoro::Task<qint64> DatabaseService::insertSale(Sale sale, QList<SaleItem> items)
{
    auto task = run([&](SqliteConnection& db) {
        return storeSale(db, sale, items, std::nullopt, 0);
    });
    co_return co_await std::move(task);
}

QCoro::Task<qint64> DatabaseService::insertSale(Sale sale, QList<SaleItem> items,
                                                std::optional<qint64> debtCustomerId, double unpaidAmount)
{
    auto task = run([&](SqliteConnection& db) {
        return storeSale(db, sale, items, debtCustomerId, unpaidAmount);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<Sale>> DatabaseService::getSales()
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(kSalesNewestFirst);
        return readAll<Sale>(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<Sale>> DatabaseService::getRecentSales(int limit)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(kSalesNewestFirst + QStringLiteral(" LIMIT ?"));
        select.bindAll(qMax(limit, 0));
        return readAll<Sale>(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<SaleItem>> DatabaseService::getSaleItems(qint64 saleId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY id"));
        select.bindAll(saleId);
        return readAll<SaleItem>(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<qint64> DatabaseService::insertReturn(ReturnModel returnModel, QList<ReturnItem> items)
{
    auto task = run([&](SqliteConnection& db) {
        return storeReturn(db, returnModel, items, 0);
    });
    co_return co_await std::move(task);
}

QCoro::Task<qint64> DatabaseService::insertReturn(ReturnModel returnModel, QList<ReturnItem> items,
                                                  double refundToDebt)
{
    auto task = run([&](SqliteConnection& db) {
        return storeReturn(db, returnModel, items, refundToDebt);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QMap<qint64, int>> DatabaseService::getReturnedQuantities(qint64 saleId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT ri.sale_item_id, SUM(ri.quantity) AS returned FROM return_items ri "
            "JOIN returns r ON ri.return_id = r.id WHERE r.sale_id = ? GROUP BY ri.sale_item_id"));
        select.bindAll(saleId);
        QMap<qint64, int> returned;
        while (select.step())
            returned.insert(select.columnInt64(0), int(select.columnInt64(1)));
        return returned;
    });
    co_return co_await std::move(task);
}

QCoro::Task<double> DatabaseService::getReturnedAmountForSale(qint64 saleId)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT COALESCE(SUM(total_amount), 0) AS total FROM returns WHERE sale_id = ?"));
        select.bindAll(saleId);
        select.step();
        return select.columnDouble(0);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QMap<qint64, double>> DatabaseService::getReturnedAmountsBySale()
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT sale_id, SUM(total_amount) AS total FROM returns GROUP BY sale_id"));
        QMap<qint64, double> amounts;
        while (select.step())
            amounts.insert(select.columnInt64(0), select.columnDouble(1));
        return amounts;
    });
    co_return co_await std::move(task);
}
