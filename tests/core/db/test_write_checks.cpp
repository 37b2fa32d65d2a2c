// Every write the data layer offers refuses an input no shop could mean,
// inside its transaction, with an InvalidInputError naming the field (and
// the line), and stores nothing: the whole file reads the same afterwards.
// The edges that are sane (the bound itself, exactly the total, nothing of a
// discount) are stored. A file that already holds such values from an older
// version still lists every row.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/db/areas/write_checks.h"
#include "core/db/data_errors.h"
#include "support/stored.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace shop;

namespace
{

// Values no total, price or amount may take: not a number and infinity. The largest qint64 is used
// as a count of pieces.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr qint64 kHugePieces = std::numeric_limits<qint64>::max();

// A small shop: a plain product, a shirt in M and L, trousers whose M is
// another product's variant, a product whose stock sits at the lower bound
// and one at the upper bound; two customers and a supplier; a sale on
// account of 2 shirts (100, 60 owed) and a walk-in sale of socks.
struct Shop
{
    // Declared first because members are built in declaration order, so the database exists before
    // the calls below add rows to it.
    TempDatabase db;
    // Price 10, cost 4, ten in stock; the walk-in sale below takes one.
    qint64 socks = addProduct(QStringLiteral("جورب"), 10, 4, 10);
    // The stock is held by the two variants, five each, while the product's own figure is 0.
    qint64 shirt = addProduct(QStringLiteral("قميص"), 50, 30, 0, {{"M", 5}, {"L", 5}});
    // Variant ids are looked up by size, so the sale and return cases can name them.
    qint64 m = variantId(shirt, "M");
    qint64 l = variantId(shirt, "L");
    qint64 trousers = addProduct(QStringLiteral("بنطال"), 80, 40, 0, {{"M", 2}});
    // The trousers' M, used below as a variant that belongs to another product.
    qint64 trousersM = variantId(trousers, "M");
    // One piece above the lowest stock allowed. A sale of one piece reaches -kMaxStock; two pieces
    // pass it.
    qint64 low = addProduct(QStringLiteral("low"), 1, 0, -(checks::kMaxStock - 1));
    // One piece below the highest stock. A delivery of one reaches kMaxStock exactly; a delivery
    // of two passes it.
    qint64 high = addProduct(QStringLiteral("high"), 1, 0, checks::kMaxStock - 1);
    qint64 sara = addCustomer(QStringLiteral("Sara"));
    qint64 omar = addCustomer(QStringLiteral("Omar"));
    // Written by SQL with RETURNING id, so the new id comes back from the same statement on the
    // file and on the server.
    qint64 nile = scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('Nile', '2025-01-01') "
                                        "RETURNING id"))
                      .toLongLong();
    // Two M shirts at 50 for Sara, with 60 of the 100 left unpaid. That leaves 40 of the total not
    // owed, so a further debt of 40 is stored and one of 40.01 is refused.
    qint64 onAccount =
        awaitResult(DataAreas::shared().sales.insertSale(sale(100, sara), {line(shirt, 2, 50, m, "M")}, sara, 60));
    // A walk-in sale of one pair of socks, with no customer.
    qint64 walkIn = sell(sale(10), {line(socks, 1, 10)});
    // Read back so the lines carry the ids the store gave them, which the return cases need.
    SaleItem shirtLine = awaitResult(DataAreas::shared().sales.getSaleItems(onAccount)).value(0);
    SaleItem socksLine = awaitResult(DataAreas::shared().sales.getSaleItems(walkIn)).value(0);

    // Every row of every table, summaries included, as text.
    QString dump() const
    {
        // Compared as a whole before and after each refused write, so a stray row or a changed
        // figure in any table shows as a difference.
        QString text;
        for (const QVariantMap& table :
             rows(testsRunOnServer()
                      ? QStringLiteral("SELECT tablename AS name FROM pg_catalog.pg_tables WHERE "
                                       "schemaname = current_schema() ORDER BY name")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            const QString name = table.value("name").toString();
            text += name + QLatin1Char('\n');
            // Rows in the order they were written: rowid on the file; on the
            // server every table but the summaries has an id, and the
            // summaries have their keys.
            const QString order = testsRunOnServer() ? QStringLiteral("1") : QStringLiteral("rowid");
            // Table names are quoted for the query. On the server, ORDER BY 1 sorts by each
            // table's first column.
            for (const QVariantMap& row : rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(name, order))) {
                // QVariantMap walks its keys in sorted order, so a row's columns always come out
                // in the same order.
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    text += it.key() + QLatin1Char('=') + it.value().toString() + QLatin1Char(' ');
                text += QLatin1Char('\n');
            }
        }
        return text;
    }
};

// A sale of the given total, with a customer only if one is named.
Sale saleOf(double total, std::optional<qint64> customer = {})
{
    return sale(total, customer);
}

// A return against the on-account sale unless another sale is named, always for Sara.
ReturnModel refundOf(const Shop& s, double total, std::optional<qint64> saleId = {})
{
    return returnOf(saleId.value_or(s.onAccount), total, s.sara);
}

// Builds a return of one piece of the sold line, then sets the count, so counts such as 0 or
// 2^63-1 go in as given.
ReturnItem backOf(const SaleItem& sold, qint64 pieces)
{
    ReturnItem item = returnLine(sold, 1);
    item.quantity = pieces;
    return item;
}

// A delivery of the given total, from a supplier only if one is named.
Purchase deliveryOf(double total, std::optional<qint64> supplier = {})
{
    Purchase p;
    p.supplierId = supplier;
    p.totalAmount = total;
    return p;
}

Product productOf(const QString& name, double price, double cost, qint64 quantity)
{
    Product p;
    p.name = name;
    p.price = price;
    p.cost = cost;
    p.quantity = quantity;
    return p;
}

// The colour is fixed at Black; only size and count vary.
ProductVariant sized(const QString& size, qint64 quantity)
{
    ProductVariant v;
    v.size = size;
    v.color = QStringLiteral("Black");
    v.quantity = quantity;
    return v;
}

// Builds a one-piece line, then sets quantity on the item as a qint64, so counts like 0, -3 or
// 2^63-1 reach the write as given.
SaleItem linePieces(qint64 productId, qint64 pieces, double price, std::optional<qint64> variant = {},
                    const QString& size = {})
{
    SaleItem item = line(productId, 1, price, variant, size);
    item.quantity = pieces;
    return item;
}

// Waits for a write and drops its result. An error the task raises comes out of awaitResult, where
// the case loop catches it.
template <typename T>
void run(QCoro::Task<T> task)
{
    awaitResult(std::move(task));
}

// One refused write. field is the name the InvalidInputError must carry; line is the one-based
// line it blames, or 0 when the error is about the whole write.
struct Refusal
{
    const char* name;
    std::function<void(const Shop&)> attempt;
    const char* field; // nullptr: a ReturnLimitError
    int line = 0;
};

} // namespace

TEST(WriteChecks, InsaneWritesAreRefusedNamingTheFieldAndStoreNothing)
{
    // Every case runs against the one Shop below. Since each write is refused, the shop stays as
    // built for the next case.
    const Refusal cases[] = {
        // Sales
        {"an empty sale",
         [](const Shop&) { run(DataAreas::shared().sales.insertSale(saleOf(10), {}, std::nullopt, 0)); }, "items"},
        {"a total that is not a number",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(kNaN), {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "total_amount"},
        {"an infinite total",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(kInf), {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "total_amount"},
        {"a total of 1e300",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(1e300), {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "total_amount"},
        {"a negative total",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(-10), {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "total_amount"},
        {"a total in fractions of a cent",
         [](const Shop& s) {
             // 10.005 holds half a cent past 10.00. The binary noise of 0.1 + 0.2, stored among
             // the sane edges below, is not counted as such a fraction.
             run(DataAreas::shared().sales.insertSale(saleOf(10.005), {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "total_amount"},
        {"a negative discount",
         [](const Shop& s) {
             Sale bad = saleOf(10);
             bad.discount = -5;
             run(DataAreas::shared().sales.insertSale(bad, {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "discount"},
        {"a tax that is not a number",
         [](const Shop& s) {
             Sale bad = saleOf(10);
             bad.tax = kNaN;
             run(DataAreas::shared().sales.insertSale(bad, {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "tax"},
        {"an unpaid rest of 1,000,000 on a sale of 10",
         [](const Shop& s) {
             // A debt of 1e6 on a sale worth 10.
             run(DataAreas::shared().sales.insertSale(saleOf(10, s.sara), {line(s.socks, 1, 10)}, s.sara, 1e6));
         },
         "unpaid"},
        {"a negative unpaid rest",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10, s.sara), {line(s.socks, 1, 10)}, s.sara, -5));
         },
         "unpaid"},
        {"an unpaid rest that is not a number",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10, s.sara), {line(s.socks, 1, 10)}, s.sara, kNaN));
         },
         "unpaid"},
        {"an unpaid rest with no customer to owe it",
         [](const Shop& s) {
             // With no customer there is nobody to write a debt of 5 against.
             run(DataAreas::shared().sales.insertSale(saleOf(10), {line(s.socks, 1, 10)}, std::nullopt, 5));
         },
         "unpaid"},
        {"an amount paid below the total with nothing owed",
         [](const Shop& s) {
             // With 784 due, 100 paid and nothing owed, 684 is unaccounted for. The sane edges
             // store the same sale with 684 owed by Sara.
             Sale bad = saleOf(784);
             bad.amountPaid = 100;
             run(DataAreas::shared().sales.insertSale(bad, {line(s.socks, 1, 784)}, std::nullopt, 0));
         },
         "amount_paid"},
        {"an amount paid that leaves more unpaid than is owed",
         [](const Shop& s) {
             // 100 paid on 784 leaves 684, but only 84 is owed. The error names amount_paid, not
             // unpaid.
             Sale bad = saleOf(784, s.sara);
             bad.amountPaid = 100;
             run(DataAreas::shared().sales.insertSale(bad, {line(s.socks, 1, 784)}, s.sara, 84));
         },
         "amount_paid"},
        {"a negative amount paid",
         [](const Shop& s) {
             Sale bad = saleOf(10);
             bad.amountPaid = -1;
             run(DataAreas::shared().sales.insertSale(bad, {line(s.socks, 1, 10)}, std::nullopt, 0));
         },
         "amount_paid"},
        {"a debt for another customer than the sale's",
         [](const Shop& s) {
             // The sale is Sara's but the debt names Omar.
             run(DataAreas::shared().sales.insertSale(saleOf(10, s.sara), {line(s.socks, 1, 10)}, s.omar, 5));
         },
         "debt_customer_id"},
        {"a debt for a customer that does not exist",
         [](const Shop& s) {
             // The sale and the debt name the same customer, 999, which no row holds.
             run(DataAreas::shared().sales.insertSale(saleOf(10, 999), {line(s.socks, 1, 10)}, 999, 5));
         },
         "customer_id"},
        {"a negative line quantity",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10), {linePieces(s.socks, -3, 10)}, std::nullopt, 0));
         },
         "quantity", 1},
        {"a line of no pieces",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10), {linePieces(s.socks, 0, 10)}, std::nullopt, 0));
         },
         "quantity", 1},
        {"a line of 2^63-1 pieces",
         [](const Shop& s) {
             // 2^63-1 pieces is far past kMaxLinePieces; the next case tries one piece past that
             // bound.
             run(DataAreas::shared().sales.insertSale(saleOf(10), {linePieces(s.socks, kHugePieces, 10)}, std::nullopt,
                                                      0));
         },
         "quantity", 1},
        {"a line one piece past the bound",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10), {linePieces(s.socks, checks::kMaxLinePieces + 1, 10)},
                                                      std::nullopt, 0));
         },
         "quantity", 1},
        {"an infinite price on the second line",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10), {line(s.socks, 1, 10), line(s.socks, 1, kInf)},
                                                      std::nullopt, 0));
         },
         "unit_price", 2},
        {"a price of 1e300",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10), {line(s.socks, 1, 1e300)}, std::nullopt, 0));
         },
         "unit_price", 1},
        {"a negative price",
         [](const Shop& s) {
             run(DataAreas::shared().sales.insertSale(saleOf(10), {line(s.socks, 1, -10)}, std::nullopt, 0));
         },
         "unit_price", 1},
        {"a product that does not exist",
         [](const Shop&) {
             run(DataAreas::shared().sales.insertSale(saleOf(10), {line(999, 1, 10)}, std::nullopt, 0));
         },
         "product_id", 1},
        {"a variant of another product",
         [](const Shop& s) {
             // A shirt line carrying the trousers' M variant id.
             run(DataAreas::shared().sales.insertSale(saleOf(50), {line(s.shirt, 1, 50, s.trousersM, "M")},
                                                      std::nullopt, 0));
         },
         "variant_id", 1},
        {"no variant for a product that has variants",
         [](const Shop& s) {
             // The shirt keeps its stock in variants, so a line without one names no stock to take
             // from.
             run(DataAreas::shared().sales.insertSale(saleOf(50), {line(s.shirt, 1, 50)}, std::nullopt, 0));
         },
         "variant_id", 1},
        {"stock driven below its bound by two lines",
         [](const Shop& s) {
             // low starts at -(kMaxStock - 1). Either line alone would leave it at -kMaxStock, the
             // bound, but together they take it to -kMaxStock - 1. So the error names
             // products.quantity and no line.
             run(DataAreas::shared().sales.insertSale(saleOf(2), {line(s.low, 1, 1), line(s.low, 1, 1)}, std::nullopt,
                                                      0));
         },
         "products.quantity"},

        // Returns
        {"a negative refund",
         [](const Shop& s) { run(DataAreas::shared().sales.storeReturn(refundOf(s, -50), {backOf(s.shirtLine, 1)})); },
         "total_amount"},
        {"a refund that is not a number",
         [](const Shop& s) { run(DataAreas::shared().sales.storeReturn(refundOf(s, kNaN), {backOf(s.shirtLine, 1)})); },
         "total_amount"},
        {"a refund of 1e300",
         [](const Shop& s) {
             run(DataAreas::shared().sales.storeReturn(refundOf(s, 1e300), {backOf(s.shirtLine, 1)}));
         },
         "total_amount"},
        {"a return with no lines refunding 5",
         [](const Shop& s) { run(DataAreas::shared().sales.storeReturn(refundOf(s, 5), {})); }, "items"},
        {"a refund above the value of the pieces returned",
         [](const Shop& s) {
             // One shirt was sold at 50, so 50.01 is a cent too much.
             run(DataAreas::shared().sales.storeReturn(refundOf(s, 50.01), {backOf(s.shirtLine, 1)}));
         },
         "total_amount"},
        {"a return line restocking another product",
         [](const Shop& s) {
             // A shirt line that would put the piece back as socks, with its variant cleared.
             ReturnItem other = backOf(s.shirtLine, 1);
             other.productId = s.socks;
             other.variantId.reset();
             run(DataAreas::shared().sales.storeReturn(refundOf(s, 50), {other}));
         },
         "product_id", 1},
        {"a return line restocking another variant",
         [](const Shop& s) {
             // The same shirt line pointed at the L variant, though M was sold.
             ReturnItem other = backOf(s.shirtLine, 1);
             other.variantId = s.l;
             other.size = QStringLiteral("L");
             run(DataAreas::shared().sales.storeReturn(refundOf(s, 50), {other}));
         },
         "variant_id", 1},
        {"a return line at another price",
         [](const Shop& s) {
             // A return price of 60, though the shirt sold at 50.
             ReturnItem other = backOf(s.shirtLine, 1);
             other.unitPrice = 60;
             run(DataAreas::shared().sales.storeReturn(refundOf(s, 50), {other}));
         },
         "unit_price", 1},
        {"a line of another sale",
         [](const Shop& s) {
             run(DataAreas::shared().sales.storeReturn(refundOf(s, 60),
                                                       {backOf(s.shirtLine, 1), backOf(s.socksLine, 1)}));
         },
         "sale_item_id", 2},
        {"a return line of no pieces",
         [](const Shop& s) { run(DataAreas::shared().sales.storeReturn(refundOf(s, 0), {backOf(s.shirtLine, 0)})); },
         "quantity", 1},
        {"a return line of 2^63-1 pieces",
         [](const Shop& s) {
             // 2^63-1 pieces back from a line of two. This is refused as a bad quantity, while the
             // case after it, three back from two, is a ReturnLimitError.
             run(DataAreas::shared().sales.storeReturn(refundOf(s, 50), {backOf(s.shirtLine, kHugePieces)}));
         },
         "quantity", 1},
        {"more pieces back than were sold",
         [](const Shop& s) { run(DataAreas::shared().sales.storeReturn(refundOf(s, 100), {backOf(s.shirtLine, 3)})); },
         nullptr},
        {"a return naming another customer than the sale's",
         [](const Shop& s) {
             // The on-account sale is Sara's; this return names Omar.
             run(DataAreas::shared().sales.storeReturn(returnOf(s.onAccount, 50, s.omar), {backOf(s.shirtLine, 1)}));
         },
         "customer_id"},
        {"a return of a sale that does not exist",
         [](const Shop& s) { run(DataAreas::shared().sales.storeReturn(returnOf(999, 50), {backOf(s.shirtLine, 1)})); },
         "sale_id"},

        // Debts and payments
        {"a debt for a customer that does not exist",
         [](const Shop& s) { run(stored::insertDebt(999, s.onAccount, 10)); }, "customer_id"},
        {"a debt on another customer's sale", [](const Shop& s) { run(stored::insertDebt(s.omar, s.onAccount, 10)); },
         "customer_id"},
        {"a debt on a sale that does not exist", [](const Shop& s) { run(stored::insertDebt(s.sara, 999, 10)); },
         "sale_id"},
        {"a debt past the sale's total", [](const Shop& s) { run(stored::insertDebt(s.sara, s.onAccount, 40.01)); },
         "amount"},
        {"a debt of nothing", [](const Shop& s) { run(stored::insertDebt(s.sara, s.onAccount, 0)); }, "amount"},
        {"a debt that is not a number", [](const Shop& s) { run(stored::insertDebt(s.sara, s.onAccount, kNaN)); },
         "amount"},
        {"a negative payment", [](const Shop& s) { run(DataAreas::shared().ledger.payCustomerDebt(s.sara, -10)); },
         "amount"},
        {"a payment that is not a number",
         [](const Shop& s) { run(DataAreas::shared().ledger.payCustomerDebt(s.sara, kNaN)); }, "amount"},
        {"an infinite payment", [](const Shop& s) { run(DataAreas::shared().ledger.payCustomerDebt(s.sara, kInf)); },
         "amount"},
        {"a payment in fractions of a cent",
         [](const Shop& s) { run(DataAreas::shared().ledger.payCustomerDebt(s.sara, 10.005)); }, "amount"},
        {"a payment of a customer that does not exist",
         [](const Shop&) { run(DataAreas::shared().ledger.payCustomerDebt(999, 10)); }, "customer_id"},

        // Deliveries
        {"an empty delivery",
         [](const Shop&) { run(DataAreas::shared().purchases.insertPurchase(deliveryOf(10), {})); }, "items"},
        {"a delivery of 2^63-1 pieces",
         [](const Shop& s) {
             // Refused on its line's quantity rather than on the stock the delivery would reach.
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(10), {delivered(s.socks, kHugePieces, 1)}));
         },
         "quantity", 1},
        {"a delivery that would drive stock past its bound",
         [](const Shop& s) {
             // high stands at kMaxStock - 1, so two more pieces pass the bound by one.
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(2), {delivered(s.high, 2, 1)}));
         },
         "products.quantity"},
        {"an infinite cost",
         [](const Shop& s) {
             // An infinite unit cost on the only line.
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(10), {delivered(s.socks, 1, kInf)}));
         },
         "unit_cost", 1},
        {"a cost of 1e300",
         [](const Shop& s) {
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(10), {delivered(s.socks, 1, 1e300)}));
         },
         "unit_cost", 1},
        {"a delivery total that is not a number",
         [](const Shop& s) {
             // A delivery whose total is NaN, though its line is sound.
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(kNaN), {delivered(s.socks, 1, 1)}));
         },
         "total_amount"},
        {"a supplier that does not exist",
         [](const Shop& s) {
             // Supplier 999 does not exist; the socks line itself is sound.
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(1, 999), {delivered(s.socks, 1, 1)}));
         },
         "supplier_id"},
        {"a delivery without the variant of a product that has variants",
         [](const Shop& s) {
             // The shirt keeps its stock in variants, so a delivery of it must name one.
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(1), {delivered(s.shirt, 1, 1)}));
         },
         "variant_id", 1},

        // Products, customers, suppliers
        {"a product priced at infinity",
         [](const Shop&) {
             // A new product with no variants, priced at infinity.
             run(DataAreas::shared().catalogue.insertProductWithVariants(productOf("p", kInf, 1, 1), {}));
         },
         "price"},
        {"a product priced at 1e300",
         [](const Shop&) {
             run(DataAreas::shared().catalogue.insertProductWithVariants(productOf("p", 1e300, 1, 1), {}));
         },
         "price"},
        {"a product whose cost is not a number",
         [](const Shop&) {
             // Only the cost is bad; the price and stock are sound.
             run(DataAreas::shared().catalogue.insertProductWithVariants(productOf("p", 1, kNaN, 1), {}));
         },
         "cost"},
        {"a product without a name",
         [](const Shop&) {
             // A name of only spaces counts as no name.
             run(DataAreas::shared().catalogue.insertProductWithVariants(productOf("  ", 1, 1, 1), {}));
         },
         "name"},
        {"a product of stock below its bound",
         [](const Shop&) {
             // One below -kMaxStock, the lowest stock a product may hold.
             run(DataAreas::shared().catalogue.insertProductWithVariants(productOf("p", 1, 1, -checks::kMaxStock - 1),
                                                                         {}));
         },
         "quantity"},
        {"a variant of 2^63-1 pieces",
         [](const Shop&) {
             // The first variant is sound, so the error blames the second.
             run(DataAreas::shared().catalogue.insertProductWithVariants(productOf("p", 1, 1, 0),
                                                                         {sized("S", 1), sized("M", kHugePieces)}));
         },
         "quantity", 2},
        {"variants whose sum passes the bound",
         [](const Shop&) {
             // Each variant alone is within the bound, but together they hold kMaxStock + 1, so
             // the error names no line.
             run(DataAreas::shared().catalogue.insertProductWithVariants(
                 productOf("p", 1, 1, 0), {sized("S", checks::kMaxStock), sized("M", 1)}));
         },
         "quantity"},
        {"an edit pricing a product at NaN",
         [](const Shop& s) {
             // An edit of the socks that keeps every field but the price.
             Product edited = productOf(QStringLiteral("جورب"), kNaN, 4, 10);
             edited.id = s.socks;
             run(DataAreas::shared().catalogue.updateProductWithVariants(edited, 0, {}));
         },
         "price"},
        {"an edit adding 2^63-1 pieces to the product",
         [](const Shop& s) {
             Product edited = productOf(QStringLiteral("جورب"), 10, 4, 10);
             edited.id = s.socks;
             // The second argument is the count added to the product; 2^63-1 more pieces on the
             // socks is refused.
             run(DataAreas::shared().catalogue.updateProductWithVariants(edited, kHugePieces, {}));
         },
         "quantity"},
        {"an edit that takes the product's stock past the bound",
         [](const Shop& s) {
             Product edited = productOf(QStringLiteral("جورب"), 10, 4, 10);
             edited.id = s.socks;
             // Adding kMaxStock to the socks already in stock passes the bound.
             run(DataAreas::shared().catalogue.updateProductWithVariants(edited, checks::kMaxStock, {}));
         },
         "quantity"},
        {"a customer without a name",
         [](const Shop&) {
             Customer c;
             // A single space, which counts as no name.
             c.name = QStringLiteral(" ");
             run(DataAreas::shared().catalogue.insertCustomer(c));
         },
         "name"},
        {"a customer's name emptied",
         [](const Shop& s) {
             // Only the id is set, so the name stays empty.
             Customer c;
             c.id = s.sara;
             run(DataAreas::shared().catalogue.updateCustomer(c));
         },
         "name"},
        {"a supplier without a name",
         [](const Shop&) { run(DataAreas::shared().catalogue.insertSupplier(Supplier{})); }, "name"},
    };

    // One shop for all cases, dumped once. A refused write that left anything behind fails its own
    // case and every case after it.
    Shop shop;
    const QString before = shop.dump();
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // A write that returns normally was stored, which fails the case. An exception of any
        // other kind leaves the test.
        try {
            c.attempt(shop);
            ADD_FAILURE() << "stored";
        } catch (const InvalidInputError& e) {
            EXPECT_NE(c.field, nullptr) << e.what();
            // When c.field is null the check above has already failed; the empty string keeps this
            // comparison from reading a null pointer.
            EXPECT_EQ(e.field(), c.field ? c.field : "") << e.what();
            // The line is 0 for errors about the whole write.
            EXPECT_EQ(e.line(), c.line) << e.what();
        } catch (const ReturnLimitError& e) {
            // A ReturnLimitError is right only for a case with no field.
            EXPECT_EQ(c.field, nullptr) << e.what();
        }
        // Checked after every case, whichever way it ended.
        EXPECT_EQ(shop.dump(), before);
    }
}

TEST(WriteChecks, SaneEdgesAreStored)
{
    struct Case
    {
        const char* name;
        std::function<void(const Shop&)> write;
        const char* table; // gains one row
    };
    // Each case must add exactly one row to the table it names.
    const Case cases[] = {
        {"a sale with nothing of a discount or tax, all of it owed",
         [](const Shop& s) {
             // No discount or tax is set, and all 10 is owed by Sara: the unpaid amount equals the
             // total.
             run(DataAreas::shared().sales.insertSale(saleOf(10, s.sara), {line(s.socks, 1, 10)}, s.sara, 10));
         },
         "debts"},
        {"100 paid on 784, the rest owed by the sale's customer",
         [](const Shop& s) {
             // 784 - 100 = 684, exactly what Sara is recorded as owing.
             Sale partly = saleOf(784, s.sara);
             partly.amountPaid = 100;
             run(DataAreas::shared().sales.insertSale(partly, {line(s.socks, 1, 784)}, s.sara, 684));
         },
         "debts"},
        {"more paid than the total, the change handed back",
         [](const Shop& s) {
             // 1000 paid on 784; 216 goes back as change and nothing is owed.
             Sale change = saleOf(784);
             change.amountPaid = 1000;
             run(DataAreas::shared().sales.insertSale(change, {line(s.socks, 1, 784)}, std::nullopt, 0));
         },
         "sales"},
        {"a free line",
         [](const Shop& s) {
             // A price and a total of 0.
             run(DataAreas::shared().sales.insertSale(saleOf(0), {line(s.socks, 1, 0)}, std::nullopt, 0));
         },
         "sales"},
        {"a line of exactly the most pieces",
         [](const Shop& s) {
             // kMaxLinePieces itself is allowed; one piece more is refused above.
             run(DataAreas::shared().sales.insertSale(saleOf(10), {linePieces(s.socks, checks::kMaxLinePieces, 0.01)},
                                                      std::nullopt, 0));
         },
         "sale_items"},
        {"a sum of doubles with its binary noise",
         [](const Shop& s) {
             // As a double, 0.1 + 0.2 is 0.30000000000000004, which must pass as 0.30.
             run(DataAreas::shared().sales.insertSale(saleOf(0.1 + 0.2), {line(s.socks, 1, 0.1 + 0.2)}, std::nullopt,
                                                      0));
         },
         "sales"},
        {"a refund of exactly what is left of the sale",
         [](const Shop& s) { run(DataAreas::shared().sales.storeReturn(refundOf(s, 100), {backOf(s.shirtLine, 2)})); },
         "returns"},
        {"the rest of a sale's total owed as a debt",
         [](const Shop& s) { run(stored::insertDebt(s.sara, s.onAccount, 40)); }, "debts"},
        {"exactly the balance paid", [](const Shop& s) { run(DataAreas::shared().ledger.payCustomerDebt(s.sara, 60)); },
         "debt_payments"},
        {"a delivery that brings stock to exactly its bound",
         [](const Shop& s) {
             // Brings high to kMaxStock exactly, from the supplier inserted by SQL.
             run(DataAreas::shared().purchases.insertPurchase(deliveryOf(1, s.nile), {delivered(s.high, 1, 1)}));
         },
         "purchases"},
        {"a product priced at exactly the bound",
         [](const Shop&) {
             // kMaxAmount itself is allowed as a price.
             run(DataAreas::shared().catalogue.insertProductWithVariants(productOf("p", checks::kMaxAmount, 0, 0), {}));
         },
         "products"},
    };
    // A fresh shop each time, since each write is stored and would change what the next case
    // starts from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        // Counted before and after the write: exactly one new row.
        const int before = count(QString::fromLatin1(c.table));
        c.write(shop);
        EXPECT_EQ(count(QString::fromLatin1(c.table)), before + 1);
    }
}

// A file written before the writes were checked may hold what they now
// refuse. Every list still reads every row; a bad value reads as its
// column's default, and the writes refuse to build on it.
TEST(WriteChecks, BadRowsOfAnOlderFileNeverHideAList)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "values of the wrong kind are a file's: a server's typed columns refuse them";
    // Its own database, since the bad values are written straight into the file.
    TempDatabase db;
    // Seven in stock; the sale below takes two.
    const qint64 good = addProduct(QStringLiteral("جورب"), 10, 4, 7);
    // Past 2^63 the column keeps a real, as a delivery of 2^63-1 pieces left it.
    const qint64 huge = addProduct(QStringLiteral("huge"), 10, 4, 0);
    const qint64 texts = addProduct(QStringLiteral("texts"), 10, 4, 3, {{"M", 3}});
    // 9.3e18 is above 2^63-1, about 9.22e18, so SQLite keeps it as a real. 1e999 overflows to
    // infinity. The name and the variant count get values of the wrong kind.
    exec(QStringLiteral("UPDATE products SET quantity = 9.3e18 WHERE id = %1;"
                        "UPDATE products SET price = 'abc', cost = 1e999, name = 12 WHERE id = %2;"
                        "UPDATE product_variants SET quantity = 'x' WHERE product_id = %2")
             .arg(huge)
             .arg(texts));
    const qint64 customer = addCustomer(QStringLiteral("Sara"));
    // The phone is stored as the integer 100.
    exec(QStringLiteral("UPDATE customers SET phone = 100 WHERE id = %1").arg(customer));
    // Two socks at 10, with all 20 owed, so a debt row exists for the update below.
    const qint64 saleId =
        awaitResult(DataAreas::shared().sales.insertSale(sale(20, customer), {line(good, 2, 10)}, customer, 20));
    // An infinite amount is stored as itself; text ends up where a number
    // column has no say.
    exec(QStringLiteral("UPDATE sales SET total_amount = 'x', discount = 1e999 WHERE id = %1;"
                        "UPDATE sale_items SET quantity = 2.5 WHERE sale_id = %1;"
                        "UPDATE debts SET remaining = 'x' WHERE sale_id = %1")
             .arg(saleId));

    // All three products come back despite their bad values.
    const QList<Product> products = awaitResult(stored::allProducts());
    ASSERT_EQ(products.size(), 3);
    for (const Product& p : products) {
        SCOPED_TRACE(p.id.value_or(0));
        if (p.id == good) {
            // 7 - 2 = 5 after the sale.
            EXPECT_EQ(p.quantity, 5);
            EXPECT_EQ(p.price, 10);
        } else if (p.id == huge) {
            // 9.3e18 does not fit a qint64 and reads as 0.
            EXPECT_EQ(p.quantity, 0);
        } else {
            // The integer 12 reads back as the text "12"; 'abc' and infinity read as 0.
            EXPECT_EQ(p.name, QStringLiteral("12"));
            EXPECT_EQ(p.price, 0);
            EXPECT_EQ(p.cost, 0);
        }
    }
    // The inventory page lists all three as well.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getInventoryPage({}, std::nullopt, 10)).size(), 3);
    // The variant's 'x' reads as 0.
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getProductVariants(texts)).value(0).quantity, 0);
    // The integer phone reads back as text.
    EXPECT_EQ(awaitResult(stored::allCustomers()).value(0).phone, QStringLiteral("100"));

    // The one sale still appears in the history, with each bad value read as 0.
    const QList<SaleSummary> history = awaitResult(DataAreas::shared().sales.getSalesPage(QString(), std::nullopt, 10));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].sale.totalAmount, 0);
    EXPECT_EQ(history[0].sale.discount, 0);
    // A quantity of 2.5 reads as 0.
    EXPECT_EQ(awaitResult(DataAreas::shared().sales.getSaleItems(saleId)).value(0).quantity, 0);
    EXPECT_EQ(awaitResult(DataAreas::shared().ledger.getDebtsForCustomer(customer)).value(0).remaining, 0);

    // A sale or a delivery of the product whose stock is beyond the bound is
    // refused rather than turning the figure into a real.
    EXPECT_THROW(awaitResult(DataAreas::shared().sales.insertSale(sale(10), {line(huge, 1, 10)}, std::nullopt, 0)),
                 InvalidInputError);
    EXPECT_THROW(awaitResult(DataAreas::shared().purchases.insertPurchase(deliveryOf(1), {delivered(huge, 1, 1)})),
                 InvalidInputError);
    // Only the sale made earlier in this test remains, and no delivery was stored.
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("purchases"), 0);
}
