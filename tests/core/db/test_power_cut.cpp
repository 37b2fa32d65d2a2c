// A power cut loses only what the till had not yet confirmed. A VFS shim
// (support/power_cut_vfs.h) keeps what the disk would hold; the test rings up
// sales (walk-in and on account, with and without sizes), returns, deliveries
// and debt payments through the service, cuts the power at a random write or
// sync, throws away what no sync made durable and reopens the file through the
// program's own open path, as after a restart. After every cut the file must
// be sound, hold every operation the till reported done whole, the one it was
// doing whole or not at all, and nothing else; stock must equal the sum of
// the sizes and the running summaries must equal the sales they summarise.
//
// The seed is fixed, so that every run of the suite cuts at the same points,
// unless SORVAN_POWER_CUT_SEED gives another ("random" for a new one each
// run, to search further); a failure names the seed and the cut, and that
// seed repeats the run.
#include "core/db/areas/data_areas.h"
#include "support/power_cut_vfs.h"
#include "support/shop_builders.h"

#include "core/base/money.h"
#include "core/db/areas/summaries.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/db/engine/db_transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

using namespace shop;

namespace
{

// The stream's products: two sold by the piece, two by size.
constexpr int kInitialStock = 1000000;
// Sizes are matched to variants by position: pickStock gives the variant at index i the name
// kSizes[i], and the test appends variants in this same order, so each sized product has exactly
// three.
const QStringList kSizes = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
// The empty string is one of the picks, so some sales carry no seller name and still have to show
// up in summary_day_seller after a rebuild.
const QStringList kSellers = {QString(), QStringLiteral("Mona"), QStringLiteral("Ali")};

// A product as the test created it: id from addProduct, price in cents, and variant ids that stay
// empty for products sold by the piece.
struct ProductRef
{
    qint64 id = 0;
    money::Cents price = 0;
    QList<qint64> variants;
};

// The model's copy of one stored sale line; `returned` counts the units already handed back, so
// returnOf never offers more than quantity minus returned.
struct Line
{
    qint64 itemId = 0;
    qint64 productId = 0;
    std::optional<qint64> variantId;
    qint64 quantity = 0;
    money::Cents unitPrice = 0;
    qint64 returned = 0;
    QString size;
    QString color;
};

// A sale as the model expects to find it; customer is nullopt for a walk-in sale.
struct StoredSale
{
    std::optional<qint64> customer;
    money::Cents total = 0;
    QList<Line> lines;
};

// One open debt; `remaining` starts equal to amount and only goes down, through returns and
// payments, never below zero.
struct Debt
{
    qint64 customerId = 0;
    money::Cents amount = 0;
    money::Cents remaining = 0;
};

// What the file must hold: the fold of every operation stored.
struct Shop
{
    // For a sized product the product total starts at three times kInitialStock, the sum of its
    // three sizes, and moveStock keeps it equal to that sum.
    std::map<qint64, qint64> productStock;
    std::map<qint64, qint64> variantStock;
    std::map<qint64, StoredSale> sales;
    std::map<qint64, Debt> debts; // by sale id, which orders them as they were opened
    // Returns, deliveries and payments are only counted, by rows and lines, since readFile
    // compares them through COUNT(*).
    int returns = 0;
    int returnLines = 0;
    int deliveries = 0;
    int deliveryLines = 0;
    int payments = 0;
    money::Cents paid = 0;
};

// One generated operation; only the fields of its kind are filled, and the rest keep their
// defaults.
struct Operation
{
    enum class Kind
    {
        Sale,
        Return,
        Delivery,
        Payment,
    };
    Kind kind = Kind::Sale;
    Sale sale;
    QList<SaleItem> saleItems;
    std::optional<qint64> debtCustomer;
    money::Cents unpaid = 0;
    ReturnModel returned;
    QList<ReturnItem> returnItems;
    Purchase delivery;
    QList<PurchaseItem> deliveryItems;
    qint64 customer = 0;
    money::Cents amount = 0;
};

// Names the kind in failure messages and in the test's printed output.
const char* kindName(Operation::Kind kind)
{
    switch (kind) {
    case Operation::Kind::Sale:
        return "sale";
    case Operation::Kind::Return:
        return "return";
    case Operation::Kind::Delivery:
        return "delivery";
    case Operation::Kind::Payment:
        return "payment";
    }
    return "?";
}

// Both ends are inclusive: pick(random, 1, 3) gives 1, 2 or 3.
int pick(std::mt19937_64& random, int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(random);
}

// The list must not be empty, because size - 1 would then be -1; returnOf and payment return early
// when their lists are empty, and every other list passed here is filled in advance.
template <typename List>
const auto& pickOne(std::mt19937_64& random, const List& list)
{
    return list[pick(random, 0, static_cast<int>(list.size()) - 1)];
}

// Inclusive on both ends, like pick, but over cents.
money::Cents pickCents(std::mt19937_64& random, money::Cents from, money::Cents to)
{
    return std::uniform_int_distribution<money::Cents>(from, to)(random);
}

// Draws random operations from the model it keeps and folds the stored ones back into it. Because
// next reads m_shop to find open sale lines and owed balances, apply must run after each confirmed
// operation and before the next draw.
class Stream
{
public:
    Stream(QList<ProductRef> products, QList<qint64> customers)
        : m_products(std::move(products))
        , m_customers(std::move(customers))
    {
        for (const ProductRef& product : std::as_const(m_products)) {
            // For example, a product with three sizes starts at 3 × 1000000 = 3000000, while a
            // product sold by the piece starts at 1000000.
            m_shop.productStock[product.id] =
                product.variants.isEmpty() ? kInitialStock : kInitialStock * product.variants.size();
            for (qint64 variant : product.variants)
                m_shop.variantStock[variant] = kInitialStock;
        }
    }

    Shop& shop() { return m_shop; }

    // A roll of 0–1 gives a return, 2–3 a delivery, 4–5 a payment and 6–9 a sale; when no line is
    // open for return or nobody owes, that roll also falls through to a sale.
    Operation next(std::mt19937_64& random) const
    {
        const int roll = pick(random, 0, 9);
        if (roll < 2) {
            if (auto operation = returnOf(random))
                return *operation;
        } else if (roll < 4) {
            return delivery(random);
        } else if (roll < 6) {
            if (auto operation = payment(random))
                return *operation;
        }
        return sale(random);
    }

    // Stores the operation; gives the id of its record (0 for a payment).
    static qint64 run(const Operation& operation)
    {
        // Each branch blocks on awaitResult, and any exception it throws reaches the test loop,
        // which treats that operation as the one in doubt.
        switch (operation.kind) {
        case Operation::Kind::Sale:
            return awaitResult(DataAreas::shared().sales.insertSale(
                operation.sale, operation.saleItems, operation.debtCustomer, money::fromCents(operation.unpaid)));
        case Operation::Kind::Return:
            return awaitResult(DataAreas::shared().sales.storeReturn(operation.returned, operation.returnItems))
                .returnId;
        case Operation::Kind::Delivery:
            return awaitResult(
                DataAreas::shared().purchases.insertPurchase(operation.delivery, operation.deliveryItems));
        case Operation::Kind::Payment:
            awaitResult(
                DataAreas::shared().ledger.payCustomerDebt(operation.customer, money::fromCents(operation.amount)));
            return 0;
        }
        return 0;
    }

    // Folds a stored operation into the shop; `itemIds` are a sale's line ids.
    void apply(const Operation& operation, qint64 id, const QList<qint64>& itemIds)
    {
        switch (operation.kind) {
        case Operation::Kind::Sale: {
            StoredSale stored;
            stored.customer = operation.sale.customerId;
            // Totals are kept in cents so that they compare exactly with the cents readFile
            // derives from the file's values.
            stored.total = money::toCents(operation.sale.totalAmount);
            for (qsizetype i = 0; i < operation.saleItems.size(); ++i) {
                const SaleItem& item = operation.saleItems[i];
                stored.lines.append({itemIds.value(i), item.productId, item.variantId, item.quantity,
                                     money::toCents(item.unitPrice), 0, item.size, item.color});
                moveStock(item.productId, item.variantId, -item.quantity);
            }
            m_shop.sales[id] = stored;
            // A sale on account with nothing left unpaid opens no debt, because pickCents can give
            // 0, and readFile's debts table is expected to hold no row for it.
            if (operation.debtCustomer && operation.unpaid > 0)
                m_shop.debts[id] = {*operation.debtCustomer, operation.unpaid, operation.unpaid};
            break;
        }
        case Operation::Kind::Return: {
            // at() throws for an unknown sale, but returnOf only builds returns of sales already
            // in the model.
            StoredSale& sale = m_shop.sales.at(operation.returned.saleId);
            for (const ReturnItem& item : operation.returnItems) {
                for (Line& line : sale.lines) {
                    if (line.itemId == item.saleItemId)
                        line.returned += item.quantity;
                }
                moveStock(item.productId, item.variantId, item.quantity);
            }
            // A return lowers the sale's open debt by the return total, clamped at zero: with 500
            // cents left, a return of 800 leaves 0.
            auto debt = m_shop.debts.find(operation.returned.saleId);
            if (debt != m_shop.debts.end())
                debt->second.remaining =
                    std::max<money::Cents>(0, debt->second.remaining - money::toCents(operation.returned.totalAmount));
            ++m_shop.returns;
            m_shop.returnLines += operation.returnItems.size();
            break;
        }
        case Operation::Kind::Delivery:
            for (const PurchaseItem& item : operation.deliveryItems)
                moveStock(item.productId, item.variantId, item.quantity);
            ++m_shop.deliveries;
            m_shop.deliveryLines += operation.deliveryItems.size();
            break;
        case Operation::Kind::Payment: {
            // The payment is spread over the customer's debts in sale-id order, oldest first. Each
            // debt it touches counts as one payment, to match one debt_payments row per debt. For
            // example, 700 cents against debts with 500 and 400 left pays 500 then 200, leaving 0
            // and 200, and adds 2 to payments.
            money::Cents left = operation.amount;
            for (auto& [saleId, debt] : m_shop.debts) {
                if (left == 0)
                    break;
                if (debt.customerId != operation.customer || debt.remaining == 0)
                    continue;
                const money::Cents part = std::min(left, debt.remaining);
                debt.remaining -= part;
                left -= part;
                ++m_shop.payments;
            }
            // `left` always ends at zero, since payment() never asks for more than the customer's
            // total balance, so `paid` grows by the full amount.
            m_shop.paid += operation.amount;
            break;
        }
        }
    }

private:
    // The product total moves together with its size, which is what the variantSums check in
    // readFile relies on.
    void moveStock(qint64 productId, std::optional<qint64> variantId, qint64 change)
    {
        m_shop.productStock[productId] += change;
        if (variantId)
            m_shop.variantStock[*variantId] += change;
    }

    // A product, and one of its sizes when it has sizes.
    struct Pick
    {
        // A reference into m_products, valid for as long as the Stream is alive and its product
        // list is unchanged.
        const ProductRef& product;
        std::optional<qint64> variant;
        QString size;
    };

    Pick pickStock(std::mt19937_64& random) const
    {
        // The variant is left empty and the size blank for products sold by the piece.
        Pick chosen{pickOne(random, m_products), std::nullopt, QString()};
        if (!chosen.product.variants.isEmpty()) {
            const int which = pick(random, 0, static_cast<int>(chosen.product.variants.size()) - 1);
            chosen.variant = chosen.product.variants[which];
            chosen.size = kSizes[which];
        }
        return chosen;
    }

    Operation sale(std::mt19937_64& random) const
    {
        Operation operation;
        operation.kind = Operation::Kind::Sale;
        money::Cents total = 0;
        // One to three lines of one to three units each; for example, 2 × 1250 plus 1 × 2225 gives
        // a total of 4725 cents.
        const int lines = pick(random, 1, 3);
        for (int i = 0; i < lines; ++i) {
            const Pick chosen = pickStock(random);
            const int quantity = pick(random, 1, 3);
            operation.saleItems.append(
                line(chosen.product.id, quantity, money::fromCents(chosen.product.price), chosen.variant, chosen.size));
            total += chosen.product.price * quantity;
        }
        std::optional<qint64> customer;
        // Half of the sales go on account to one of the customers, with anything from nothing to
        // the whole total left unpaid.
        if (pick(random, 0, 1) == 1) {
            customer = pickOne(random, m_customers);
            operation.debtCustomer = customer;
            operation.unpaid = pickCents(random, 0, total);
        }
        // The sale is stamped with the current time and a random seller, which feeds the day and
        // seller summaries.
        operation.sale =
            shop::sale(money::fromCents(total), customer, QDateTime::currentDateTime(), pickOne(random, kSellers));
        return operation;
    }

    std::optional<Operation> returnOf(std::mt19937_64& random) const
    {
        // Pointers into m_shop.sales; they are used before this const method returns, so nothing
        // can move the lines in between.
        std::vector<std::pair<qint64, const Line*>> open;
        for (const auto& [saleId, sale] : m_shop.sales) {
            for (const Line& line : sale.lines) {
                if (line.returned < line.quantity)
                    open.emplace_back(saleId, &line);
            }
        }
        if (open.empty())
            return std::nullopt;
        const auto& [saleId, sold] = pickOne(random, open);
        // Returns one up to the units not yet returned: a line of 3 with 1 returned allows 1 or 2.
        const qint64 quantity = pick(random, 1, static_cast<int>(sold->quantity - sold->returned));
        Operation operation;
        operation.kind = Operation::Kind::Return;
        ReturnItem item;
        item.saleItemId = sold->itemId;
        item.productId = sold->productId;
        item.variantId = sold->variantId;
        item.size = sold->size;
        item.color = sold->color;
        item.productName = QStringLiteral("item");
        item.quantity = quantity;
        item.unitPrice = money::fromCents(sold->unitPrice);
        operation.returnItems = {item};
        // The return total is unit price times quantity, and it carries the original sale's
        // customer, so a return on account reaches that sale's debt.
        operation.returned =
            shop::returnOf(saleId, money::fromCents(sold->unitPrice * quantity), m_shop.sales.at(saleId).customer);
        return operation;
    }

    Operation delivery(std::mt19937_64& random) const
    {
        Operation operation;
        operation.kind = Operation::Kind::Delivery;
        money::Cents total = 0;
        const int lines = pick(random, 1, 2);
        for (int i = 0; i < lines; ++i) {
            const Pick chosen = pickStock(random);
            PurchaseItem item;
            item.productId = chosen.product.id;
            item.productName = QStringLiteral("item");
            item.variantId = chosen.variant;
            item.size = chosen.size;
            // Only sized lines get a colour, mirroring sales, whose variant lines carry size and
            // colour together.
            if (chosen.variant)
                item.color = QStringLiteral("Black");
            item.quantity = pick(random, 1, 20);
            // Cost is half the price in whole cents, rounded down by integer division: 2225 gives
            // 1112.
            const money::Cents cost = chosen.product.price / 2;
            item.unitCost = money::fromCents(cost);
            total += cost * item.quantity;
            operation.deliveryItems.append(item);
        }
        operation.delivery.totalAmount = money::fromCents(total);
        return operation;
    }

    std::optional<Operation> payment(std::mt19937_64& random) const
    {
        // Owed balances are summed per customer over all of their debts, so a payment may cover
        // several sales at once.
        std::map<qint64, money::Cents> balances;
        for (const auto& [saleId, debt] : m_shop.debts)
            balances[debt.customerId] += debt.remaining;
        std::vector<std::pair<qint64, money::Cents>> owing;
        for (const auto& [customer, balance] : balances) {
            if (balance > 0)
                owing.emplace_back(customer, balance);
        }
        if (owing.empty())
            return std::nullopt;
        const auto& [customer, balance] = pickOne(random, owing);
        Operation operation;
        operation.kind = Operation::Kind::Payment;
        operation.customer = customer;
        // At least one cent and at most what the customer owes, so the model never has to handle
        // an overpayment.
        operation.amount = pickCents(random, 1, balance);
        return operation;
    }

    QList<ProductRef> m_products;
    QList<qint64> m_customers;
    Shop m_shop;
};

// Rows of a statement as text, one line per row.
QStringList textRows(DbConnection& db, const QString& sql)
{
    DbStatement statement = db.prepare(sql);
    QStringList rows;
    while (statement.step()) {
        QStringList values;
        const QVariantMap row = statement.rowMap();
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            values.append(it.key() + QLatin1Char('=') + it.value().toString());
        rows.append(values.join(QLatin1Char(' ')));
    }
    return rows;
}

// Returns 0 when the statement yields no row.
qint64 number(DbConnection& db, const QString& sql)
{
    DbStatement statement = db.prepare(sql);
    return statement.step() ? statement.columnInt64(0) : 0;
}

// The summary tables as they are, and as a rebuild from the sales makes them.
std::pair<QStringList, QStringList> summariesAndRebuild(DbConnection& db)
{
    // Every summary table is read sorted row by row, so only the contents matter and not the order
    // the rows are stored in.
    const char* const tables[] = {"summary_day",        "summary_day_product", "summary_month_product",
                                  "summary_day_seller", "summary_product",     "summary_marker"};
    auto read = [&] {
        QStringList all;
        for (const char* table : tables) {
            QStringList rows = textRows(db, QStringLiteral("SELECT * FROM ") + QLatin1String(table));
            rows.sort();
            for (const QString& row : std::as_const(rows))
                all.append(QLatin1String(table) + QLatin1Char(' ') + row);
        }
        return all;
    };
    const QStringList kept = read();
    // The rebuild runs inside a transaction that is not committed, so the file keeps its running
    // summaries for later cuts.
    DbTransaction transaction(db);
    summaries::rebuild(db);
    // The first element is evaluated before the second, so `kept` is read before the rebuild and
    // the second read sees the rebuilt tables.
    return {kept, read()}; // the transaction rolls back
}

// What the file holds, in the shape the shop model is compared in.
struct Found
{
    // Each field has the same text format as the matching expected* function, so comparing the two
    // is a plain QStringList equality.
    QString integrity;
    QStringList stock;
    QStringList sales;
    QStringList debts;
    QStringList counts;
    QStringList variantSums;
    QStringList summaries;
    QStringList rebuiltSummaries;
};

// std::map iterates by id, just as readFile's queries ORDER BY id, so identical stock gives
// identical lists.
QStringList expectedStock(const Shop& shop)
{
    QStringList rows;
    for (const auto& [id, quantity] : shop.productStock)
        rows.append(QStringLiteral("product %1: %2").arg(id).arg(quantity));
    for (const auto& [id, quantity] : shop.variantStock)
        rows.append(QStringLiteral("variant %1: %2").arg(id).arg(quantity));
    return rows;
}

// Line text is line id, quantity and unit price in cents, in the same form readFile builds from
// sale_items.
QStringList expectedSales(const Shop& shop)
{
    QStringList rows;
    for (const auto& [id, sale] : shop.sales) {
        QStringList lines;
        for (const Line& line : sale.lines)
            lines.append(QStringLiteral("%1x%2@%3").arg(line.itemId).arg(line.quantity).arg(line.unitPrice));
        rows.append(QStringLiteral("sale %1 total %2: %3").arg(id).arg(sale.total).arg(lines.join(QLatin1Char(' '))));
    }
    return rows;
}

QStringList expectedDebts(const Shop& shop)
{
    QStringList rows;
    for (const auto& [saleId, debt] : shop.debts)
        rows.append(QStringLiteral("debt of sale %1, customer %2: %3 left of %4")
                        .arg(saleId)
                        .arg(debt.customerId)
                        .arg(debt.remaining)
                        .arg(debt.amount));
    return rows;
}

QStringList expectedCounts(const Shop& shop)
{
    // The payment amount is in cents, matching the ROUND(amount * 100) sum that readFile computes.
    return {QStringLiteral("returns %1 with %2 lines").arg(shop.returns).arg(shop.returnLines),
            QStringLiteral("deliveries %1 with %2 lines").arg(shop.deliveries).arg(shop.deliveryLines),
            QStringLiteral("payments %1 of %2").arg(shop.payments).arg(shop.paid)};
}

Found readFile(DbConnection& db)
{
    Found found;
    // A sound file yields one row, which textRows renders as integrity_check=ok; differences tests
    // for exactly that text.
    found.integrity = textRows(db, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n'));
    DbStatement products = db.prepare(QStringLiteral("SELECT id, quantity FROM products ORDER BY id"));
    while (products.step())
        found.stock.append(QStringLiteral("product %1: %2").arg(products.columnInt64(0)).arg(products.columnInt64(1)));
    DbStatement variants = db.prepare(QStringLiteral("SELECT id, quantity FROM product_variants ORDER BY id"));
    while (variants.step())
        found.stock.append(QStringLiteral("variant %1: %2").arg(variants.columnInt64(0)).arg(variants.columnInt64(1)));
    DbStatement sales = db.prepare(QStringLiteral("SELECT id, total_amount FROM sales ORDER BY id"));
    while (sales.step()) {
        // The line statement is prepared again for each sale, with that sale's id bound to it.
        DbStatement lines =
            db.prepare(QStringLiteral("SELECT id, quantity, unit_price FROM sale_items WHERE sale_id = ? ORDER BY id"));
        lines.bindAll(sales.columnInt64(0));
        QStringList text;
        while (lines.step())
            text.append(QStringLiteral("%1x%2@%3")
                            .arg(lines.columnInt64(0))
                            .arg(lines.columnInt64(1))
                            .arg(money::toCents(lines.columnDouble(2))));
        found.sales.append(QStringLiteral("sale %1 total %2: %3")
                               .arg(sales.columnInt64(0))
                               .arg(money::toCents(sales.columnDouble(1)))
                               .arg(text.join(QLatin1Char(' '))));
    }
    DbStatement debts =
        db.prepare(QStringLiteral("SELECT sale_id, customer_id, remaining, amount FROM debts ORDER BY sale_id"));
    while (debts.step())
        found.debts.append(QStringLiteral("debt of sale %1, customer %2: %3 left of %4")
                               .arg(debts.columnInt64(0))
                               .arg(debts.columnInt64(1))
                               .arg(money::toCents(debts.columnDouble(2)))
                               .arg(money::toCents(debts.columnDouble(3))));
    found.counts = {
        QStringLiteral("returns %1 with %2 lines")
            .arg(number(db, QStringLiteral("SELECT COUNT(*) FROM returns")))
            .arg(number(db, QStringLiteral("SELECT COUNT(*) FROM return_items"))),
        QStringLiteral("deliveries %1 with %2 lines")
            .arg(number(db, QStringLiteral("SELECT COUNT(*) FROM purchases")))
            .arg(number(db, QStringLiteral("SELECT COUNT(*) FROM purchase_items"))),
        QStringLiteral("payments %1 of %2")
            .arg(number(db, QStringLiteral("SELECT COUNT(*) FROM debt_payments")))
            .arg(number(db,
                        QStringLiteral("SELECT COALESCE(SUM(CAST(ROUND(amount * 100) AS INTEGER)), 0) "
                                       "FROM debt_payments"))),
    };
    // Only products whose own quantity differs from the sum of their sizes are listed, so a sound
    // file yields an empty list.
    found.variantSums = textRows(db,
                                 QStringLiteral("SELECT p.id, p.quantity, SUM(v.quantity) AS sizes "
                                                "FROM products p JOIN product_variants v ON v.product_id = p.id "
                                                "GROUP BY p.id HAVING p.quantity != SUM(v.quantity)"));
    std::tie(found.summaries, found.rebuiltSummaries) = summariesAndRebuild(db);
    return found;
}

Found readFile()
{
    // Runs the read on the service's connection and blocks until it finishes.
    return awaitResult(service().run([](DbConnection& db) { return readFile(db); }));
}

// The in-doubt operation, when the file holds it, with the ids the file gave
// it: a sale's id and line ids. Nothing when the file does not hold it.
struct Landed
{
    qint64 id = 0;
    QList<qint64> itemIds;
};

// Decides whether the operation cut mid-way reached the file, judged against the model as it was
// before that operation.
std::optional<Landed> landed(const Operation& operation, const Shop& shop)
{
    return awaitResult(service().run([&operation, &shop](DbConnection& db) -> std::optional<Landed> {
        switch (operation.kind) {
        case Operation::Kind::Sale: {
            // A sale is new when its id is above every sale the model holds; with no sales yet,
            // any sale counts. The smallest such id is taken.
            const qint64 known = shop.sales.empty() ? 0 : shop.sales.rbegin()->first;
            DbStatement select = db.prepare(QStringLiteral("SELECT MIN(id) FROM sales WHERE id > ?"));
            select.bindAll(known);
            if (!select.step() || select.columnIsNull(0))
                return std::nullopt;
            Landed found{select.columnInt64(0), {}};
            DbStatement lines =
                db.prepare(QStringLiteral("SELECT id FROM sale_items WHERE sale_id = ? ORDER BY id"));
            lines.bindAll(found.id);
            while (lines.step())
                found.itemIds.append(lines.columnInt64(0));
            return found;
        }
        // Returns, deliveries and payments need no ids for apply, so an empty Landed just says the
        // operation is there. Any count above the model's counts as landed; whether it landed
        // whole is left to differences.
        case Operation::Kind::Return:
            if (number(db, QStringLiteral("SELECT COUNT(*) FROM returns")) > shop.returns)
                return Landed{};
            return std::nullopt;
        case Operation::Kind::Delivery:
            if (number(db, QStringLiteral("SELECT COUNT(*) FROM purchases")) > shop.deliveries)
                return Landed{};
            return std::nullopt;
        case Operation::Kind::Payment:
            if (number(db, QStringLiteral("SELECT COUNT(*) FROM debt_payments")) > shop.payments)
                return Landed{};
            return std::nullopt;
        }
        return std::nullopt;
    }));
}

// Compares the file with the shop; empty when they agree.
std::string differences(const Shop& shop)
{
    const Found found = readFile();
    std::ostringstream out;
    auto compare = [&out](const char* what, const QStringList& expected, const QStringList& actual) {
        if (expected == actual)
            return;
        out << what << ":\n  expected: " << expected.join(QStringLiteral("; ")).toStdString()
            << "\n  found:    " << actual.join(QStringLiteral("; ")).toStdString() << '\n';
    };
    // Integrity is reported on its own; the comparisons that follow still run, so one failure
    // message lists every mismatch.
    if (found.integrity != QLatin1String("integrity_check=ok"))
        out << "integrity check: " << found.integrity.toStdString() << '\n';
    compare("stock", expectedStock(shop), found.stock);
    compare("sales and their lines", expectedSales(shop), found.sales);
    compare("debts", expectedDebts(shop), found.debts);
    compare("returns, deliveries and payments", expectedCounts(shop), found.counts);
    // The expected list is empty: any product listed here breaks the rule that stock equals the
    // sum of its sizes.
    compare("products whose sizes do not add up", {}, found.variantSums);
    // The rebuilt summaries act as the expected side, so a mismatch shows what the sales imply
    // next to what the file kept.
    compare("running summaries against the sales", found.rebuiltSummaries, found.summaries);
    return out.str();
}

// "random" draws a new seed from std::random_device, a number is used as given, and anything else,
// including an unset or unreadable value, falls back to the fixed seed.
quint64 seedOfRun()
{
    constexpr quint64 kFixedSeed = 20261217;
    const QString text = qEnvironmentVariable("SORVAN_POWER_CUT_SEED");
    if (text == QLatin1String("random"))
        return std::random_device{}();
    bool ok = false;
    const quint64 given = text.toULongLong(&ok);
    return ok ? given : kFixedSeed;
}

// One suite parameter: a display name, whether the shim offers shared memory, and how many cuts to
// run.
struct Journal
{
    const char* name;
    PowerCutVfs::SharedMemory sharedMemory;
    int cuts;
};

// Lets gtest print the parameter by its name in test output.
void PrintTo(const Journal& journal, std::ostream* out)
{
    *out << journal.name;
}

class PowerCut : public ::testing::TestWithParam<Journal>
{ };

TEST_P(PowerCut, KeepsEveryConfirmedOperationWholeAndNothingHalf)
{
    const Journal run = GetParam();
    const quint64 seed = seedOfRun();
    std::printf("power cuts (%s): %d, seed %llu\n", run.name, run.cuts, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    std::mt19937_64 random(seed);

    PowerCutVfs vfs(run.sharedMemory);
    TempDatabase db;
    QList<ProductRef> products;
    // Four products at 1250, 2225, 3200 and 4175 cents; the last two have sizes S, M and L with
    // 1000000 each.
    for (int i = 0; i < 4; ++i) {
        const bool sized = i >= 2;
        ProductRef product;
        product.price = 1250 + 975 * i;
        QList<std::pair<QString, int>> sizes;
        if (sized) {
            for (const QString& size : kSizes)
                sizes.append({size, kInitialStock});
        }
        product.id = addProduct(QStringLiteral("product %1").arg(i), money::fromCents(product.price),
                                money::fromCents(product.price / 2), kInitialStock, sizes);
        for (const auto& size : std::as_const(sizes))
            product.variants.append(variantId(product.id, size.first));
        products.append(product);
    }
    const QList<qint64> customers = {addCustomer(QStringLiteral("Sara")), addCustomer(QStringLiteral("Omar")),
                                     addCustomer(QStringLiteral("Laila"))};
    // The set-up is closed and settled before the first cut, because the Stream's starting stock
    // assumes it is all on the disk.
    awaitResult(service().closeDb());
    vfs.settle();

    Stream stream(products, customers);
    int operations = 0;
    int inDoubtLanded = 0;
    for (int cut = 1; cut <= run.cuts; ++cut) {
        // Where the power goes: somewhere in the next few operations.
        vfs.armCut(pick(random, 1, 120));
        // Stays empty when the cut comes after a confirmed operation, for example during a close.
        std::optional<Operation> inDoubt;
        while (!vfs.hasCut()) {
            const Operation operation = stream.next(random);
            qint64 id = 0;
            QList<qint64> itemIds;
            // A call that throws before the power has gone fails the test; once it has gone, the
            // failing call is the in-doubt operation.
            try {
                id = Stream::run(operation);
                if (operation.kind == Operation::Kind::Sale) {
                    // The ids of the new sale's lines are read back, because later returns must
                    // name the exact sale item.
                    for (const QVariantMap& row :
                         rows(QStringLiteral("SELECT id FROM sale_items WHERE sale_id = ? ORDER BY id"), {id}))
                        itemIds.append(row.value(QStringLiteral("id")).toLongLong());
                }
            } catch (const std::exception& e) {
                ASSERT_TRUE(vfs.hasCut()) << "cut " << cut << ", seed " << seed << ": a " << kindName(operation.kind)
                                          << " failed before the power went: " << e.what();
                inDoubt = operation;
                break;
            }
            // Only an operation whose call returned is folded in: this is what the till reported
            // done.
            stream.apply(operation, id, itemIds);
            ++operations;
            // Now and then the program is closed: the WAL is copied into the
            // file and removed, and the power may go while it is.
            if (!vfs.hasCut() && pick(random, 0, 15) == 0)
                awaitResult(service().closeDb());
        }
        // The connection is closed before the reboot, like a program that stopped.
        awaitResult(service().closeDb());
        // Each reboot loses all, some or none of what no sync made durable, with each choice
        // equally likely.
        const PowerCutVfs::Loss losses[] = {PowerCutVfs::Loss::All, PowerCutVfs::Loss::Some, PowerCutVfs::Loss::None};
        vfs.reboot(random, losses[pick(random, 0, 2)]);

        // The in-doubt operation is folded in only if its traces are found; differences then
        // requires it to be there whole, with nothing of it left when it is not found.
        if (inDoubt) {
            if (const std::optional<Landed> found = landed(*inDoubt, stream.shop())) {
                stream.apply(*inDoubt, found->id, found->itemIds);
                ++inDoubtLanded;
            }
        }
        // With no operation in doubt, the cut fell outside any operation's call, so the message
        // names a close.
        const std::string problems = differences(stream.shop());
        ASSERT_TRUE(problems.empty()) << "cut " << cut << ", seed " << seed << ", during a "
                                      << (inDoubt ? kindName(inDoubt->kind) : "close") << ":\n"
                                      << problems;
    }
    std::printf("power cuts (%s): %d after %d confirmed operations, %d cut operations found stored\n", run.name,
                run.cuts, operations, inDoubtLanded);
}

// The WAL case runs 1000 cuts and the rollback-journal case 300.
INSTANTIATE_TEST_SUITE_P(Journals, PowerCut,
                         ::testing::Values(Journal{"WAL", PowerCutVfs::SharedMemory::Offered, 1000},
                                           Journal{"rollback journal", PowerCutVfs::SharedMemory::Refused, 300}),
                         [](const ::testing::TestParamInfo<Journal>& info) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so names are built from the journal mode rather than
                             // from the display names, which contain spaces.
                             return info.param.sharedMemory == PowerCutVfs::SharedMemory::Offered
                                 ? std::string("Wal")
                                 : std::string("RollbackJournal");
                         });

} // namespace
