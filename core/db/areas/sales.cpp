#include "core/db/areas/sales.h"

#include "core/db/database_target.h"

#include "core/base/money.h"
#include "core/base/number_input.h"
#include "core/db/areas/catalogue.h"
#include "core/db/areas/ledger.h"
#include "core/db/areas/sale_rows.h"
#include "core/db/areas/summaries.h"
#include "core/db/areas/write_checks.h"
#include "core/db/data_errors.h"
#include "core/db/database_target.h"
#include "core/db/engine/db_connection.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/engine/record_reader.h"
#include "core/db/stock_movement.h"
#include "core/records/record_support.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace sales
{

namespace
{

constexpr char kNewestFirst[] = "FROM sales ORDER BY created_utc_us DESC, id DESC";

// The history's order, newest first: the instant the sale was stamped and
// then the id. Not the wall-time text, which runs backwards in the hour the
// clocks go back.
struct HistoryKey
{
    qint64 instant = 0;
    qint64 id = 0;

    bool operator<(const HistoryKey& other) const
    {
        return instant != other.instant ? instant < other.instant : id < other.id;
    }
};

// How many matching sales a search may gather from its indexes (customers,
// payment methods, receipt numbers) to sort them itself. Past it the matches are
// dense enough that walking the time index finds a page within a few
// thousand rows.
constexpr qint64 kGatherCap = 5000;

// The stored instant of the page's last sale: the next page starts exactly
// after what was stored (in a repeated hour the key's wall time alone would
// not say which pass). A sale gone meanwhile falls back to the key's own time.
qint64 storedInstant(DbConnection& db, const SalePageKey& key)
{
    DbStatement select = db.prepare(QStringLiteral("SELECT created_utc_us FROM sales WHERE id = ?"));
    select.bindAll(key.id);
    if (select.step() && !select.columnIsNull(0))
        return select.columnInt64(0);
    return records::instantMicros(key.createdAt, key.createdAtMicros);
}

// A receipt number as a cashier types it from a receipt: the till's code, "-"
// and the number ("A-000123", "a-123": that till's receipt), or the number
// alone ("000123", "123": that number on any till). Leading zeros do not
// count; Arabic digits read as their ASCII forms. The number matches whole,
// never as a part of a longer one.
struct ReceiptQuery
{
    QString tillCode; // empty: any till
    qint64 number = 0;
};

std::optional<ReceiptQuery> receiptQuery(const QString& text)
{
    const QString typed = numbers::toAsciiDigits(text);
    ReceiptQuery query;
    QStringView digits(typed);
    const qsizetype dash = typed.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        query.tillCode = typed.left(dash).toUpper();
        if (!tills::isValidCode(query.tillCode))
            return std::nullopt;
        digits = digits.mid(dash + 1);
    }
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    while (!digits.isEmpty() && digits.front() == QLatin1Char('0'))
        digits = digits.mid(1);
    // Numbers start at 1; past 18 digits no till has come.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    query.number = digits.toLongLong();
    return query;
}

// The distinct values of an indexed column of sales, found by one seek each
// on its index rather than by reading every sale.
QStringList distinctSaleValues(DbConnection& db, const QString& column)
{
    DbStatement select = db.prepare(QStringLiteral("WITH RECURSIVE found(value) AS ("
                                                   " SELECT min(%1) FROM sales"
                                                   " UNION ALL"
                                                   " SELECT (SELECT min(%1) FROM sales WHERE %1 > found.value) "
                                                   "FROM found WHERE found.value IS NOT NULL) "
                                                   "SELECT value FROM found WHERE value IS NOT NULL")
                                        .arg(column));
    QStringList values;
    while (select.step())
        values.append(select.columnText(0));
    return values;
}

// The keyset bound of the gathering statements; "+" keeps the planner on the
// index of the equality before it rather than on the time index.
constexpr char kAfterKey[] = " AND (+created_utc_us < :afterAt OR (+created_utc_us = :afterAt AND id < :afterId))";

// The matching sales after the key, gathered from the indexes of the three
// ways a sale matches; nothing when they pass kGatherCap.
std::optional<QList<HistoryKey>> gatherMatches(DbConnection& db, const QString& text,
                                               const std::optional<HistoryKey>& after)
{
    QVariantMap values;
    values.insert(QStringLiteral("text"), text);
    values.insert(QStringLiteral("afterAt"), after ? after->instant : qint64(0));
    values.insert(QStringLiteral("afterId"), after ? after->id : qint64(0));
    values.insert(QStringLiteral("cap"), kGatherCap + 1);
    const QString afterKey = after ? QLatin1String(kAfterKey) : QString();

    QHash<qint64, qint64> found;
    // Reads (id, instant) rows; false once more than the cap were found.
    auto gather = [&](const QString& sql, const QVariantMap& bound) {
        DbStatement select = db.prepare(sql);
        select.bindNamed(bound);
        while (select.step()) {
            found.insert(select.columnInt64(0), select.columnInt64(1));
            if (found.size() > kGatherCap)
                return false;
        }
        return true;
    };

    // Customers first: their names are folded once each, then their sales are
    // read on (customer_id, created_utc_us).
    if (!gather(QStringLiteral("SELECT id, created_utc_us FROM sales WHERE customer_id IN "
                               "(SELECT id FROM customers WHERE instr(fold_case(name), :text) > 0)")
                    + afterKey + QStringLiteral(" LIMIT :cap"),
                values))
        return std::nullopt;

    // The distinct payment methods, one seek each on (payment_method, created_utc_us).
    const QStringList methods = distinctSaleValues(db, QStringLiteral("payment_method"));
    for (const QString& method : methods) {
        if (!method.contains(text))
            continue;
        QVariantMap bound = values;
        bound.insert(QStringLiteral("method"), method);
        if (!gather(QStringLiteral("SELECT id, created_utc_us FROM sales WHERE payment_method = :method") + afterKey
                        + QStringLiteral(" LIMIT :cap"),
                    bound))
            return std::nullopt;
    }

    // A receipt number: one seek per till on (till_code, receipt_no).
    if (const std::optional<ReceiptQuery> receipt = receiptQuery(text)) {
        const QStringList tillCodes = receipt->tillCode.isEmpty() ? distinctSaleValues(db, QStringLiteral("till_code"))
                                                                  : QStringList{receipt->tillCode};
        const QString sql =
            QStringLiteral("SELECT id, created_utc_us FROM sales WHERE till_code = :till AND receipt_no = :number")
            + afterKey + QStringLiteral(" LIMIT :cap");
        for (const QString& tillCode : tillCodes) {
            QVariantMap bound = values;
            bound.insert(QStringLiteral("till"), tillCode);
            bound.insert(QStringLiteral("number"), receipt->number);
            if (!gather(sql, bound))
                return std::nullopt;
        }
    }

    QList<HistoryKey> matches;
    matches.reserve(found.size());
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        matches.append({it.value(), it.key()});
    return matches;
}

// The ids of the page: the time index walked from the key, each row tested,
// until `limit` match.
QList<qint64> walkHistory(DbConnection& db, const QString& text, const std::optional<HistoryKey>& after, int limit)
{
    const std::optional<ReceiptQuery> receipt = text.isEmpty() ? std::nullopt : receiptQuery(text);
    QString sql = QStringLiteral("SELECT id FROM sales WHERE 1 = 1");
    if (after)
        sql += QLatin1String(" AND (created_utc_us, id) < (:afterAt, :afterId)");
    if (!text.isEmpty()) {
        sql += QLatin1String(" AND (customer_id IN (SELECT id FROM customers WHERE instr(fold_case(name), :text) > 0)"
                             " OR instr(payment_method, :text) > 0");
        if (receipt && receipt->tillCode.isEmpty())
            sql += QLatin1String(" OR receipt_no = :number");
        else if (receipt)
            sql += QLatin1String(" OR (till_code = :till AND receipt_no = :number)");
        sql += QLatin1Char(')');
    }
    sql += QLatin1String(" ORDER BY created_utc_us DESC, id DESC LIMIT :limit");

    QVariantMap values;
    values.insert(QStringLiteral("text"), text);
    values.insert(QStringLiteral("afterAt"), after ? after->instant : qint64(0));
    values.insert(QStringLiteral("afterId"), after ? after->id : qint64(0));
    values.insert(QStringLiteral("limit"), limit);
    if (receipt) {
        values.insert(QStringLiteral("till"), receipt->tillCode);
        values.insert(QStringLiteral("number"), receipt->number);
    }
    DbStatement select = db.prepare(sql);
    select.bindNamed(values);
    QList<qint64> ids;
    while (select.step())
        ids.append(select.columnInt64(0));
    return ids;
}

// The sales of the page in the order of `ids`, each with its customer's name,
// refund and whether it is returned in full.
QList<SaleSummary> summaries(DbConnection& db, const QList<qint64>& ids)
{
    QList<SaleSummary> page;
    if (ids.isEmpty())
        return page;
    page.reserve(ids.size());
    {
        DbStatement select = db.prepare(
            QStringLiteral("SELECT s.id, s.customer_id, s.total_amount, s.discount, s.tax, s.payment_method, s.notes, "
                           "s.seller_name, s.created_at, s.amount_paid, s.till_code, s.receipt_no, s.sale_uuid, "
                           "c.name FROM sales s LEFT JOIN customers c ON c.id = s.customer_id WHERE s.id = ?"));
        for (qint64 id : ids) {
            select.reset();
            select.bindAll(id);
            if (!select.step())
                continue;
            SaleSummary summary;
            summary.sale = rows::readSale(select);
            summary.customerName = select.columnIsNull(13) ? QString() : select.columnText(13);
            page.append(summary);
        }
    }

    // Refunds per sale of the page, in one grouped statement on returns(sale_id).
    QHash<qint64, money::Cents> refunded;
    {
        DbStatement select =
            db.prepare(QStringLiteral("SELECT sale_id, ") + rows::centsSum(QStringLiteral("total_amount"))
                       + QStringLiteral(" FROM returns WHERE sale_id IN (") + rows::placeholders(ids.size())
                       + QStringLiteral(") GROUP BY sale_id"));
        for (int i = 0; i < ids.size(); ++i)
            select.bind(i + 1, ids[i]);
        while (select.step())
            refunded.insert(select.columnInt64(0), select.columnInt64(1));
    }

    // Returned in full by pieces: only sales with a return can be; each of
    // their lines sums its returned pieces on return_items(sale_item_id).
    QSet<qint64> full;
    if (!refunded.isEmpty()) {
        const QList<qint64> returned = refunded.keys();
        DbStatement select =
            db.prepare(QStringLiteral("SELECT si.sale_id FROM sale_items si WHERE si.sale_id IN (")
                       + rows::placeholders(returned.size())
                       + QStringLiteral(
                           ") GROUP BY si.sale_id HAVING MIN(CASE WHEN COALESCE((SELECT SUM(ri.quantity) FROM "
                           "return_items ri WHERE ri.sale_item_id = si.id), 0) >= si.quantity THEN 1 ELSE 0 END) = 1"));
        for (int i = 0; i < returned.size(); ++i)
            select.bind(i + 1, returned[i]);
        while (select.step())
            full.insert(select.columnInt64(0));
    }

    for (SaleSummary& summary : page) {
        const qint64 id = summary.sale.id.value_or(0);
        summary.returnedAmount = money::fromCents(refunded.value(id, 0));
        summary.fullyReturned = full.contains(id);
    }
    return page;
}

money::Cents centsOf(DbConnection& db, const QString& sql, qint64 id)
{
    DbStatement select = db.prepare(sql);
    select.bindAll(id);
    select.step();
    return select.columnInt64(0);
}

// Everything insertSale stores checked first, inside its transaction: at
// least one line; amounts finite, whole cents and not negative; the unpaid
// rest at most the total and owed only by the sale's own customer; an amount
// paid below the total leaves exactly the unpaid rest owed; every
// line of whole pieces, of its product and, for a product with variants, of
// one of its variants; no stock figure driven past its bound.
void checkSale(DbConnection& db, const Sale& sale, const QList<SaleItem>& items,
               const std::optional<qint64>& debtCustomerId, double unpaidAmount)
{
    constexpr char kOperation[] = "insertSale";
    checks::someLines(kOperation, items.size());
    const money::Cents total = checks::amount(kOperation, "total_amount", 0, sale.totalAmount);
    checks::amount(kOperation, "discount", 0, sale.discount);
    checks::amount(kOperation, "tax", 0, sale.tax);
    if (sale.customerId)
        checks::requireExisting(db, kOperation, "customer_id", 0, checks::Table::Customer, *sale.customerId);

    const money::Cents unpaid = checks::amount(kOperation, "unpaid", 0, unpaidAmount);
    if (unpaid > total) {
        throw InvalidInputError(kOperation, "unpaid", 0,
                                std::to_string(unpaid) + " cents is more than the total of " + std::to_string(total)
                                    + " cents");
    }
    if (debtCustomerId && debtCustomerId != sale.customerId) {
        throw InvalidInputError(kOperation, "debt_customer_id", 0,
                                std::to_string(*debtCustomerId) + " is not the sale's customer");
    }
    if (!debtCustomerId && unpaid > 0)
        throw InvalidInputError(kOperation, "unpaid", 0, "is above 0 with no customer to owe it");
    // The amount the cashier typed: what it leaves unpaid is either collected
    // or owed by the customer, never lost between the two.
    if (sale.amountPaid) {
        const money::Cents paid = checks::amount(kOperation, "amount_paid", 0, *sale.amountPaid);
        if (paid < total && unpaid != total - paid) {
            throw InvalidInputError(kOperation, "amount_paid", 0,
                                    std::to_string(paid) + " cents paid on a total of " + std::to_string(total)
                                        + " cents leaves " + std::to_string(total - paid) + " cents, not the "
                                        + std::to_string(unpaid) + " cents owed");
        }
    }

    checks::StockChanges moves;
    for (int i = 0; i < items.size(); ++i) {
        const SaleItem& item = items[i];
        checks::linePieces(kOperation, i + 1, item.quantity);
        checks::amount(kOperation, "unit_price", i + 1, item.unitPrice);
        checks::lineProduct(db, kOperation, i + 1, item.productId, item.variantId, item.size, item.color);
        moves.add(item.productId, item.variantId, -item.quantity);
    }
    moves.check(db, kOperation);
}

// The return's rows, its stock movements, the lowering of its sale's debt by
// the refund and the running summaries, inside storeReturn's transaction
// once every check has passed.
qint64 insertReturnRows(DbConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items)
{
    QVariantMap row = returnModel.toMap();
    row.insert(QStringLiteral("total_amount"), money::round(returnModel.totalAmount));
    const qint64 returnId =
        insertNewRow(db,
                     QStringLiteral("INSERT INTO returns (sale_id, customer_id, total_amount, notes, created_at) "
                                    "VALUES (:sale_id, :customer_id, :total_amount, :notes, :created_at) RETURNING id"),
                     row);

    QList<stock::Movement> moves;
    for (const ReturnItem& item : items) {
        DbStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO return_items (return_id, sale_item_id, product_id, variant_id, product_name, size, color, "
            "quantity, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insertLine.bindAll(returnId, item.saleItemId, item.productId, item.variantId, item.productName, item.size,
                           item.color, item.quantity, money::round(item.unitPrice));
        insertLine.execute();
        moves.append({item.productId, item.variantId, item.size, item.color, qint64(item.quantity)});
    }
    stock::moveAll(db, moves, stock::WhenVariantGone::Restore);

    ledger::reduceDebtForSale(db, returnModel.saleId, returnModel.totalAmount);
    summaries::addReturn(db, returnId);
    return returnId;
}

} // namespace

Sale storeSale(DbConnection& db, const Sale& sale, const QList<SaleItem>& items, std::optional<qint64> debtCustomerId,
               double unpaidAmount)
{
    constexpr char kOperation[] = "insertSale";
    DbTransaction transaction(db);
    if (!sale.uuid.isEmpty()) {
        // The same confirmation again (its answer lost on the way, a retry):
        // the sale it stored is the answer, and nothing is stored twice.
        DbStatement known = db.prepare(QStringLiteral("SELECT ") + QLatin1String(rows::kSaleColumns)
                                       + QStringLiteral(" FROM sales WHERE sale_uuid = ?"));
        known.bindAll(sale.uuid);
        if (known.step())
            return rows::readSale(known);
        if (sale.uuid.size() > 64)
            throw InvalidInputError(kOperation, "sale_uuid", 0, "is longer than 64 characters");
    }
    if (!tills::isValidCode(sale.tillCode))
        throw InvalidInputError(kOperation, "till_code", 0, "\"" + sale.tillCode.toStdString() + "\" is no till code");
    checkSale(db, sale, items, debtCustomerId, unpaidAmount);

    // The till's next number, taken in this transaction: its row stays locked
    // until the sale commits, so a till's numbers have no gap and no repeat.
    // The statement is let go at once: a file refuses to commit while an
    // INSERT … RETURNING has not run to its end.
    Sale stored = sale;
    {
        DbStatement number = db.prepare(
            QStringLiteral("INSERT INTO tills (code, last_receipt_no) VALUES (?, 1) ON CONFLICT (code) DO UPDATE SET "
                           "last_receipt_no = tills.last_receipt_no + 1 RETURNING last_receipt_no"));
        number.bindAll(sale.tillCode);
        if (!number.step())
            throw DbError(DbErrorKind::Other, "the till's receipt number was not given back");
        stored.receiptNo = number.columnInt64(0);
    }

    QVariantMap row = stored.toMap();
    row.insert(QStringLiteral("total_amount"), money::round(sale.totalAmount));
    row.insert(QStringLiteral("discount"), money::round(sale.discount));
    row.insert(QStringLiteral("tax"), money::round(sale.tax));
    if (sale.amountPaid)
        row.insert(QStringLiteral("amount_paid"), money::round(*sale.amountPaid));
    const qint64 saleId = insertNewRow(
        db,
        QStringLiteral(
            "INSERT INTO sales (customer_id, total_amount, discount, tax, payment_method, notes, "
            "seller_name, created_at, amount_paid, created_utc_us, till_code, receipt_no, sale_uuid) VALUES "
            "(:customer_id, :total_amount, :discount, :tax, :payment_method, :notes, :seller_name, :created_at, "
            ":amount_paid, :created_utc_us, :till_code, :receipt_no, :sale_uuid) RETURNING id"),
        row);
    stored.id = saleId;

    QList<stock::Movement> moves;
    for (const SaleItem& item : items) {
        DbStatement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, variant_id, size, "
            "color) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insertLine.bindAll(saleId, item.productId, item.productName, item.quantity, money::round(item.unitPrice),
                           item.variantId, item.size, item.color);
        insertLine.execute();
        moves.append({item.productId, item.variantId, item.size, item.color, -qint64(item.quantity)});
    }
    stock::moveAll(db, moves, stock::WhenVariantGone::Refuse);

    if (debtCustomerId && money::toCents(unpaidAmount) > 0)
        ledger::insertDebt(db, *debtCustomerId, saleId, unpaidAmount);
    summaries::addSale(db, saleId);

    transaction.commit();
    return stored;
}

qint64 insertSale(DbConnection& db, const Sale& sale, const QList<SaleItem>& items,
                  std::optional<qint64> debtCustomerId, double unpaidAmount)
{
    return *storeSale(db, sale, items, debtCustomerId, unpaidAmount).id;
}

QList<Sale> getSales(DbConnection& db)
{
    DbStatement select = db.prepare(rows::select(rows::kSaleColumns, kNewestFirst));
    return rows::readEach(select, rows::readSale);
}

QList<Sale> getRecentSales(DbConnection& db, int limit)
{
    DbStatement select = db.prepare(rows::select(rows::kSaleColumns, kNewestFirst) + QStringLiteral(" LIMIT ?"));
    select.bindAll(qMax(limit, 0));
    return rows::readEach(select, rows::readSale);
}

QList<SaleItem> getSaleItems(DbConnection& db, qint64 saleId)
{
    DbStatement select =
        db.prepare(rows::select(rows::kSaleItemColumns, "FROM sale_items WHERE sale_id = ? ORDER BY id"));
    select.bindAll(saleId);
    return rows::readEach(select, rows::readSaleItem);
}

QMap<qint64, qint64> getReturnedQuantities(DbConnection& db, qint64 saleId)
{
    DbStatement select = db.prepare(
        QStringLiteral("SELECT ri.sale_item_id, SUM(ri.quantity) AS returned FROM return_items ri "
                       "JOIN returns r ON ri.return_id = r.id WHERE r.sale_id = ? GROUP BY ri.sale_item_id"));
    select.bindAll(saleId);
    QMap<qint64, qint64> returned;
    while (select.step())
        returned.insert(select.columnInt64(0), select.columnInt64(1));
    return returned;
}

double getReturnedAmountForSale(DbConnection& db, qint64 saleId)
{
    DbStatement select = db.prepare(QStringLiteral("SELECT ") + rows::centsSum(QStringLiteral("total_amount"))
                                    + QStringLiteral(" FROM returns WHERE sale_id = ?"));
    select.bindAll(saleId);
    select.step();
    return money::fromCents(select.columnInt64(0));
}

QMap<qint64, double> getReturnedAmountsBySale(DbConnection& db)
{
    DbStatement select = db.prepare(QStringLiteral("SELECT sale_id, ") + rows::centsSum(QStringLiteral("total_amount"))
                                    + QStringLiteral(" FROM returns GROUP BY sale_id"));
    QMap<qint64, double> amounts;
    while (select.step())
        amounts.insert(select.columnInt64(0), money::fromCents(select.columnInt64(1)));
    return amounts;
}

QList<SaleSummary> getSalesPage(DbConnection& db, const QString& search, const std::optional<SalePageKey>& after,
                                int limit)
{
    const QString text = search.trimmed().toLower();
    if (text.size() > catalogue::kMaxSearchLength) {
        throw InvalidInputError("getSalesPage: the search text has " + std::to_string(text.size())
                                + " characters, more than " + std::to_string(catalogue::kMaxSearchLength));
    }
    if (limit < 1)
        throw InvalidInputError("getSalesPage: the limit " + std::to_string(limit) + " is below 1");

    std::optional<HistoryKey> key;
    if (after)
        key = HistoryKey{storedInstant(db, *after), after->id};

    if (text.isEmpty())
        return summaries(db, walkHistory(db, text, key, limit));

    // A rare text (or none at all: a text no name, method or receipt holds) is
    // found faster from the indexes than by reading the history row by row.
    std::optional<QList<HistoryKey>> matches = gatherMatches(db, text, key);
    if (!matches)
        return summaries(db, walkHistory(db, text, key, limit));
    std::sort(matches->begin(), matches->end(), [](const HistoryKey& a, const HistoryKey& b) { return b < a; });
    QList<qint64> ids;
    for (const HistoryKey& match : *matches) {
        if (ids.size() == limit)
            break;
        ids.append(match.id);
    }
    return summaries(db, ids);
}

QList<Sale> getCustomerSalesPage(DbConnection& db, qint64 customerId, const std::optional<SalePageKey>& after,
                                 int limit)
{
    if (limit < 1)
        throw InvalidInputError("getCustomerSalesPage: the limit " + std::to_string(limit) + " is below 1");
    // The customer's part of idx_sales_customer_instant, walked backwards
    // from the key: the rows come in the index's order, nothing is sorted.
    const char* rest = after
        ? "FROM sales WHERE customer_id = :customer AND (created_utc_us, id) < (:afterAt, :afterId) "
          "ORDER BY created_utc_us DESC, id DESC LIMIT :limit"
        : "FROM sales WHERE customer_id = :customer "
          "ORDER BY created_utc_us DESC, id DESC LIMIT :limit";
    QVariantMap values;
    values.insert(QStringLiteral("customer"), customerId);
    values.insert(QStringLiteral("afterAt"), after ? storedInstant(db, *after) : qint64(0));
    values.insert(QStringLiteral("afterId"), after ? after->id : qint64(0));
    values.insert(QStringLiteral("limit"), limit);
    DbStatement select = db.prepare(rows::select(rows::kSaleColumns, rest));
    select.bindNamed(values);
    return rows::readEach(select, rows::readSale);
}

StoredReturn storeReturn(DbConnection& db, const ReturnModel& returnModel, const QList<ReturnItem>& items)
{
    constexpr char kOperation[] = "storeReturn";
    DbTransaction transaction(db);
    const qint64 saleId = returnModel.saleId;

    DbStatement sale = db.prepare(QStringLiteral("SELECT total_amount, customer_id FROM sales WHERE id = ?"));
    sale.bindAll(saleId);
    if (!sale.step())
        throw InvalidInputError(kOperation, "sale_id", 0, std::to_string(saleId) + " does not exist");
    const money::Cents saleTotal = money::toCents(sale.columnDouble(0));
    const std::optional<qint64> saleCustomer =
        sale.columnIsNull(1) ? std::nullopt : std::optional<qint64>(sale.columnInt64(1));
    if (returnModel.customerId != saleCustomer) {
        throw InvalidInputError(kOperation, "customer_id", 0,
                                (returnModel.customerId ? std::to_string(*returnModel.customerId) : "none")
                                    + " is not the sale's customer");
    }
    checks::someLines(kOperation, items.size());
    const money::Cents refund = checks::amount(kOperation, "total_amount", 0, returnModel.totalAmount);

    // Each line repeats its sale line: the same product, variant, size,
    // colour and price, so the pieces go back where they came from. Pieces
    // asked per sale line (a line may come twice) are checked against what
    // was sold and what earlier returns took.
    DbStatement soldLine = db.prepare(QStringLiteral(
        "SELECT quantity, product_id, variant_id, size, color, unit_price FROM sale_items WHERE id = ? AND sale_id = ?"));
    QMap<qint64, qint64> asked;
    QMap<qint64, qint64> sold;
    money::Cents linesValue = 0;
    checks::StockChanges moves;
    for (int i = 0; i < items.size(); ++i) {
        const ReturnItem& item = items[i];
        const int line = i + 1;
        checks::linePieces(kOperation, line, item.quantity);
        const money::Cents price = checks::amount(kOperation, "unit_price", line, item.unitPrice);
        soldLine.reset();
        soldLine.bindAll(item.saleItemId, saleId);
        if (!soldLine.step()) {
            throw InvalidInputError(kOperation, "sale_item_id", line,
                                    std::to_string(item.saleItemId) + " is not a line of the sale "
                                        + std::to_string(saleId));
        }
        const std::optional<qint64> soldVariant =
            soldLine.columnIsNull(2) ? std::nullopt : std::optional<qint64>(soldLine.columnInt64(2));
        const char* differs = nullptr;
        if (soldLine.columnInt64(1) != item.productId)
            differs = "product_id";
        else if (soldVariant != item.variantId)
            differs = "variant_id";
        else if (soldLine.columnText(3) != item.size)
            differs = "size";
        else if (soldLine.columnText(4) != item.color)
            differs = "color";
        else if (money::toCents(soldLine.columnDouble(5)) != price)
            differs = "unit_price";
        if (differs) {
            throw InvalidInputError(kOperation, differs, line,
                                    "differs from the sale line " + std::to_string(item.saleItemId));
        }
        sold[item.saleItemId] = soldLine.columnInt64(0);
        asked[item.saleItemId] += item.quantity;
        linesValue += price * item.quantity;
        moves.add(item.productId, item.variantId, item.quantity);
    }
    if (refund > linesValue) {
        throw InvalidInputError(kOperation, "total_amount", 0,
                                std::to_string(refund) + " cents is more than the lines' " + std::to_string(linesValue)
                                    + " cents");
    }

    DbStatement returnedLine =
        db.prepare(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM return_items WHERE sale_item_id = ?"));
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        returnedLine.reset();
        returnedLine.bindAll(it.key());
        returnedLine.step();
        const qint64 before = returnedLine.columnInt64(0);
        if (before + it.value() > sold.value(it.key())) {
            throw ReturnLimitError("storeReturn: sale line " + std::to_string(it.key()) + " sold "
                                   + std::to_string(sold.value(it.key())) + " pieces, " + std::to_string(before)
                                   + " returned before, " + std::to_string(it.value()) + " asked now");
        }
    }

    const money::Cents refundedBefore =
        centsOf(db,
                QStringLiteral("SELECT COALESCE(") + rows::centsSum(QStringLiteral("total_amount"))
                    + QStringLiteral(", 0) FROM returns WHERE sale_id = ?"),
                saleId);
    if (refundedBefore + refund > saleTotal) {
        throw ReturnLimitError("storeReturn: sale " + std::to_string(saleId) + " totals " + std::to_string(saleTotal)
                               + " cents, " + std::to_string(refundedBefore) + " refunded before, "
                               + std::to_string(refund) + " asked now");
    }
    moves.check(db, kOperation);

    const QString openDebt = QStringLiteral("SELECT COALESCE(") + rows::centsSum(QStringLiteral("remaining"))
        + QStringLiteral(", 0) FROM debts WHERE sale_id = ?");
    const money::Cents debtBefore = centsOf(db, openDebt, saleId);
    const qint64 returnId = insertReturnRows(db, returnModel, items);
    const money::Cents debtAfter = centsOf(db, openDebt, saleId);

    transaction.commit();
    return StoredReturn{returnId, money::fromCents(refund), money::fromCents(debtBefore - debtAfter)};
}

} // namespace sales
