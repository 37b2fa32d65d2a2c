/*
 * Stores sales and returns with their lines and stock movements, and reads back sales, lines and
 * what has been returned on them. insertSale and insertReturn first insert the header row through
 * insertNewRow and use its id for every line. Each line then moves stock down for sold pieces or
 * back up for returned ones, and the ledger is touched before the commit. The commit is the last
 * step, so an exception thrown earlier skips it. Reads build their SQL with rows::select and turn
 * rows into models with rows::readEach, while refunds are summed in cents by rows::centsSum and
 * turned back into doubles.
 */
#include "services/data/sales.h"

#include "services/data/ledger.h"
#include "services/data/sale_rows.h"
#include "services/sqlite/record_reader.h"
#include "services/sqlite/sqlite_connection.h"
#include "services/sqlite/sqlite_transaction.h"
#include "services/stock_movement.h"
#include "utils/money.h"

namespace sales
{

namespace
{

// This ordering is shared by getSales and getRecentSales; id breaks ties between sales with the
// same created_at, so their order stays stable.
constexpr char kNewestFirst[] = "FROM sales ORDER BY created_at DESC, id DESC";

} // namespace

qint64 insertSale(SqliteConnection& db, const Sale& sale, const QList<SaleItem>& items,
                  std::optional<qint64> debtCustomerId, double unpaidAmount)
{
    // One transaction covers the header, every line, every stock move and the debt; the commit
    // comes only after all of them are written.
    SqliteTransaction transaction(db);

    // The three amounts from toMap are replaced with cent-rounded values before binding, so the
    // stored sale matches the rounding of its lines.
    QVariantMap row = sale.toMap();
    row.insert(QStringLiteral("total_amount"), money::round(sale.totalAmount));
    row.insert(QStringLiteral("discount"), money::round(sale.discount));
    row.insert(QStringLiteral("tax"), money::round(sale.tax));
    // The id returned here is the one every sale_items row and the debt entry point to.
    const qint64 saleId = insertNewRow(
        db,
        QStringLiteral("INSERT INTO sales (id, customer_id, total_amount, discount, tax, payment_method, notes, "
                       "seller_name, created_at) VALUES (:id, :customer_id, :total_amount, :discount, :tax, "
                       ":payment_method, :notes, :seller_name, :created_at)"),
        row);

    for (const SaleItem& item : items) {
        SqliteStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, variant_id, size, "
            "color) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // Unit prices are rounded to the cent like the header amounts.
        insertLine.bindAll(saleId, item.productId, item.productName, item.quantity, money::round(item.unitPrice),
                           item.variantId, item.size, item.color);
        insertLine.execute();
        // Selling pieces lowers stock, so the quantity is negated: a line of 3 pieces moves its
        // variant by -3.
        stock::move(db, item.productId, item.variantId, item.size, item.color, -qint64(item.quantity));
    }

    // A debt is written only when a customer is given and the unpaid amount is a positive number
    // of cents.
    if (debtCustomerId && money::toCents(unpaidAmount) > 0)
        ledger::insertDebt(db, *debtCustomerId, saleId, unpaidAmount);

    transaction.commit();
    return saleId;
}

QList<Sale> getSales(SqliteConnection& db)
{
    SqliteStatement select = db.prepare(rows::select(rows::kSaleColumns, kNewestFirst));
    return rows::readEach(select, rows::readSale);
}

QList<Sale> getRecentSales(SqliteConnection& db, int limit)
{
    SqliteStatement select = db.prepare(rows::select(rows::kSaleColumns, kNewestFirst) + QStringLiteral(" LIMIT ?"));
    // A negative limit is clamped to 0, which returns no rows; SQLite would read a negative LIMIT
    // as no limit at all.
    select.bindAll(qMax(limit, 0));
    return rows::readEach(select, rows::readSale);
}

QList<SaleItem> getSaleItems(SqliteConnection& db, qint64 saleId)
{
    SqliteStatement select =
        db.prepare(rows::select(rows::kSaleItemColumns, "FROM sale_items WHERE sale_id = ? ORDER BY id"));
    select.bindAll(saleId);
    return rows::readEach(select, rows::readSaleItem);
}

qint64 insertReturn(SqliteConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items,
                    double refundToDebt)
{
    SqliteTransaction transaction(db);

    // total_amount is rounded to the cent the same way insertSale rounds its amounts.
    QVariantMap row = returnModel.toMap();
    row.insert(QStringLiteral("total_amount"), money::round(returnModel.totalAmount));
    const qint64 returnId =
        insertNewRow(db,
                     QStringLiteral("INSERT INTO returns (id, sale_id, customer_id, total_amount, notes, created_at) "
                                    "VALUES (:id, :sale_id, :customer_id, :total_amount, :notes, :created_at)"),
                     row);

    for (const ReturnItem& item : items) {
        SqliteStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO return_items (return_id, sale_item_id, product_id, variant_id, product_name, size, color, "
            "quantity, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insertLine.bindAll(returnId, item.saleItemId, item.productId, item.variantId, item.productName, item.size,
                           item.color, item.quantity, money::round(item.unitPrice));
        insertLine.execute();
        // Returned pieces go back into stock, the mirror of the negative move in insertSale.
        stock::move(db, item.productId, item.variantId, item.size, item.color, qint64(item.quantity));
    }

    // Only a positive refund touches the ledger; zero or a negative amount leaves the sale's debt
    // as it is.
    if (refundToDebt > 0)
        ledger::reduceDebtForSale(db, returnModel.saleId, refundToDebt);

    transaction.commit();
    return returnId;
}

QMap<qint64, qint64> getReturnedQuantities(SqliteConnection& db, qint64 saleId)
{
    // The pieces of all returns on the sale are added together per sale line, so two returns of 1
    // and 2 pieces on one line give 3.
    SqliteStatement select = db.prepare(
        QStringLiteral("SELECT ri.sale_item_id, SUM(ri.quantity) AS returned FROM return_items ri "
                       "JOIN returns r ON ri.return_id = r.id WHERE r.sale_id = ? GROUP BY ri.sale_item_id"));
    select.bindAll(saleId);
    QMap<qint64, qint64> returned;
    while (select.step())
        returned.insert(select.columnInt64(0), select.columnInt64(1));
    return returned;
}

double getReturnedAmountForSale(SqliteConnection& db, qint64 saleId)
{
    SqliteStatement select = db.prepare(QStringLiteral("SELECT ") + rows::centsSum(QStringLiteral("total_amount"))
                                        + QStringLiteral(" FROM returns WHERE sale_id = ?"));
    select.bindAll(saleId);
    // An aggregate without GROUP BY yields exactly one row, so a single step reaches the sum.
    select.step();
    return money::fromCents(select.columnInt64(0));
}

QMap<qint64, double> getReturnedAmountsBySale(SqliteConnection& db)
{
    // A single grouped query serves every sale at once, instead of calling
    // getReturnedAmountForSale once per sale.
    SqliteStatement select =
        db.prepare(QStringLiteral("SELECT sale_id, ") + rows::centsSum(QStringLiteral("total_amount"))
                   + QStringLiteral(" FROM returns GROUP BY sale_id"));
    QMap<qint64, double> amounts;
    while (select.step())
        amounts.insert(select.columnInt64(0), money::fromCents(select.columnInt64(1)));
    return amounts;
}

} // namespace sales
