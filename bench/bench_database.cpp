// Database benchmarks: every screen load and transaction of the shop, timed
// through DatabaseService (worker thread, records, awaited like a screen
// does) and as the same SQL run straight through SQLite, so the cost of the
// service layer shows as a ratio.
//
//   bench_database [--db-busy=PATH] [--db-stress=PATH] [benchmark flags]
//
// The paths may also come from SORVAN_BENCH_DB_BUSY and SORVAN_BENCH_DB_STRESS
// (files made by generate-demo-db). The files themselves are never changed:
// reads run on a copy, and every write benchmark gets a fresh copy of its own.
// After the runs a table of service time, bare time and their ratio is
// printed, in CPU time of the process (worker thread included); with
// --benchmark_repetitions the fastest repetition is used.
#include "core/db/areas/catalogue.h"
#include "core/db/areas/data_areas.h"
#include "core/db/areas/ledger.h"
#include "core/db/areas/purchases.h"
#include "core/db/areas/reports.h"
#include "core/db/areas/sales.h"
#include "core/db/database_lock.h"
#include "core/db/database_service.h"
#include "core/db/database_worker.h"
#include "core/records/record_support.h"
#include "support/bare_sqlite.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTime>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using bench::BareDb;
using bench::BareValue;

// Shorthand for the one DatabaseService instance; every service form, open and backup benchmark
// goes through it, so the path it was last given decides which file the next call reads.
DatabaseService& service()
{
    return DatabaseService::instance();
}

// Blocks the calling thread until the task has finished and hands back its result, so each timed
// service call is measured to its end.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// Reads an integer column. NULL, real and text values all come back as 0, so a missing row id or a
// NULL foreign key turns into 0 rather than failing.
std::int64_t asInt(const BareValue& value)
{
    return std::holds_alternative<std::int64_t>(value) ? std::get<std::int64_t>(value) : 0;
}

// Reads a numeric column: a real is returned as is, an integer is widened, and anything else falls
// through asInt to 0.0.
double asReal(const BareValue& value)
{
    if (std::holds_alternative<double>(value))
        return std::get<double>(value);
    return double(asInt(value));
}

// Reads a text column; NULL and non-text values give an empty string.
std::string asText(const BareValue& value)
{
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string();
}

// Converts Qt text to UTF-8, the form bound on the bare connection and compared with the stored
// text.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Declared ahead so that Operation's callables can take a Scale by reference before Scale is
// defined.
struct Scale;

// One measured step of a screen or transaction, timed twice: `service` through DatabaseService and
// the data areas, `bare` as SQL on a raw SQLite connection. Both forms receive the Scale that
// prepareScale filled, which supplies the ids, keys and timestamps they bind.
struct Operation
{
    std::string name;
    // True for transactions. registerScale then gives each of the two forms a fresh copy of the
    // source file instead of the shared read copy, so writes never change the file that the reads
    // measure.
    bool write;
    std::function<void(Scale&)> service;
    std::function<void(Scale&, BareDb&)> bare;
};

// One database file under test and what the benchmarks need from it.
struct Scale
{
    // Filled by registerScale once prepareScale is done; the registered benchmarks keep references
    // into this vector.
    std::vector<Operation> operations;
    // "busy" or "stress"; it prefixes every benchmark name and becomes a pair of columns in the
    // summary table.
    std::string name;
    // The file named on the command line or in the environment; it is only copied from.
    std::string source;
    // This scale's own folder inside the run's temporary folder; every copy and backup target of
    // the scale is written here.
    std::string workDir;
    // The copy that all read benchmarks share, after prepareScale has added its supplier history
    // to it.
    std::string readCopy;
    // The bare connection on readCopy, used by prepareScale, by the bare forms of the reads and as
    // the source of the bare backup.
    std::unique_ptr<BareDb> bare;

    QDateTime weekStart; // the dashboard's seven days
    QDateTime monthStart; // last calendar month
    QDateTime monthEnd;
    // The same instants as ISO text, bound by the bare forms, which compare created_at as text.
    std::string weekStartText, nowText, monthStartText, monthEndText;
    // Now in microseconds, the created_utc_us value that the bare sale insert stores.
    std::int64_t nowInstant = 0;

    QList<SaleItem> saleLines; // five lines of products with variants
    // The totals of that cart; insertSale5 copies it and stamps the current time on the copy each
    // round.
    Sale sale;
    // The sale of the newest debt and its customer; 0 and unset when the file has no debts.
    qint64 returnSaleId = 0;
    std::optional<qint64> returnCustomerId;
    // The first line of that sale with quantity one, which storeReturn takes back.
    QList<ReturnItem> returnLines;
    // The customer that payCustomerDebt pays towards.
    qint64 debtCustomerId = 0;

    // The till.
    QString category; // the first category of the chips
    QString scanCode; // the barcode of a product in the middle of the list
    QList<qint64> cartIds; // the products of the five-line cart

    // The stock list: the product nine tenths down the list, a page starts
    // after it.
    ProductPageKey stockDeepKey;

    // The customers and suppliers lists: the row nine tenths down each, a
    // page starts after it.
    PartyPageKey customerDeepKey;
    PartyPageKey supplierDeepKey;

    // The sales history: the sale nine tenths down the list, a page starts after it.
    SalePageKey deepKey;
    // The created_utc_us of the same sale, for the bare deep page, which compares that column
    // instead of the parsed key.
    std::int64_t deepInstant = 0;

    // A customer's history: the customer with the most sales.
    qint64 loyalCustomerId = 0;

    // A supplier's deliveries: the busiest supplier of the file, and one of
    // kHistoryDeliveries added to the read copy, with the key of its delivery
    // nine tenths down.
    qint64 busiestSupplierId = 0;
    qint64 busiestSupplierDeliveries = 0;
    // The supplier prepareScale inserts into the read copy, with kHistoryDeliveries deliveries.
    qint64 historySupplierId = 0;
    PurchasePageKey farPurchaseKey;
    // The stored created_at text of that delivery, bound by the bare far page, which compares the
    // text itself; farPurchaseKey holds the parsed form that the service takes.
    std::string farPurchaseStamp;

    // Copies the source file to workDir/label.db and returns the path. Every call copies again, so
    // a benchmark that calls it starts from the file as given: scale "busy" with label
    // "insertSale5-bare" gets busy/insertSale5-bare.db inside the run's folder.
    std::string copyFor(const std::string& label)
    {
        const std::string path = workDir + "/" + label + ".db";
        bench::copyDatabaseFile(source, path);
        return path;
    }

    // Points the service at the shared read copy. Each read benchmark calls it first, because a
    // write benchmark run before it may have left the service on a copy of its own.
    void useReadCopy() { service().setDatabasePath(QString::fromStdString(readCopy)); }
};

// The deliveries of the supplier added to each read copy.
constexpr std::int64_t kHistoryDeliveries = 5000;

// Fills a Scale before any benchmark runs: makes the read copy, opens it once through the service,
// then reads from the bare connection every id, key and text the operations bind, and adds a large
// supplier history to the copy. It writes to readCopy, so it must finish before registration, and
// the read benchmarks then see that history.
void prepareScale(Scale& scale)
{
    scale.readCopy = scale.copyFor("read");
    // The service builds the indexes an older file lacks when it opens it:
    // open the copy once before anything is timed.
    scale.useReadCopy();
    await(service().run([](DbConnection& db) { return catalogue::productCount(db); }));
    // The bare connection is opened only after the service's first open, so the bare forms run
    // against the file as the service left it.
    scale.bare = std::make_unique<BareDb>(scale.readCopy);
    BareDb& db = *scale.bare;

    // One clock reading for all the ranges, so the texts and instants below agree with each other.
    const QDateTime now = QDateTime::currentDateTime();
    // Today and the six days before it, from midnight: the range of dashboard.dailySales7.
    scale.weekStart = now.date().addDays(-6).startOfDay();
    // The whole of last month, from its first midnight to the first midnight of this month;
    // QDate::addMonths carries the year back, so in January the range is December of the year
    // before.
    const QDate firstOfMonth(now.date().year(), now.date().month(), 1);
    scale.monthStart = firstOfMonth.addMonths(-1).startOfDay();
    scale.monthEnd = firstOfMonth.startOfDay();
    scale.weekStartText = utf8(records::isoTimestamp(scale.weekStart));
    scale.nowText = utf8(records::isoTimestamp(now));
    scale.nowInstant = records::instantMicros(now);
    scale.monthStartText = utf8(records::isoTimestamp(scale.monthStart));
    scale.monthEndText = utf8(records::isoTimestamp(scale.monthEnd));

    // A five-line cart of products sold in sizes and colours.
    double subtotal = 0;
    // Five variants past the first 300 by id, each with its product; a file with fewer variants
    // gives a shorter cart, and one with at most 300 leaves it empty.
    for (const auto& row : db.rows("SELECT p.id, p.name, p.price, v.id, v.size, v.color FROM product_variants v "
                                   "JOIN products p ON p.id = v.product_id ORDER BY v.id LIMIT 5 OFFSET 300")) {
        SaleItem item;
        item.productId = asInt(row[0]);
        item.productName = QString::fromStdString(asText(row[1]));
        item.unitPrice = asReal(row[2]);
        item.quantity = 1;
        item.variantId = asInt(row[3]);
        item.size = QString::fromStdString(asText(row[4]));
        item.color = QString::fromStdString(asText(row[5]));
        subtotal += item.unitPrice;
        scale.saleLines.append(item);
    }
    // Tax is 14 per cent on top of the subtotal: a subtotal of 200.00 gives tax 28.00 and a total
    // of 228.00.
    scale.sale.totalAmount = subtotal * 1.14;
    scale.sale.tax = subtotal * 0.14;
    scale.sale.sellerName = QStringLiteral("أحمد");

    // A sale on account with its first line, for returns.
    const auto debtSale = db.rows("SELECT sale_id, customer_id FROM debts ORDER BY id DESC LIMIT 1");
    if (!debtSale.empty()) {
        scale.returnSaleId = asInt(debtSale[0][0]);
        scale.returnCustomerId = asInt(debtSale[0][1]);
        // Only the sale's first line, by id, is taken.
        for (const auto& row : db.rows("SELECT id, product_id, variant_id, product_name, size, color, unit_price "
                                       "FROM sale_items WHERE sale_id = ? ORDER BY id LIMIT 1",
                                       {BareValue(std::int64_t(scale.returnSaleId))})) {
            ReturnItem item;
            item.saleItemId = asInt(row[0]);
            item.productId = asInt(row[1]);
            // A NULL variant leaves variantId unset, and the bare return form then skips the
            // variant stock update for that line.
            if (std::holds_alternative<std::int64_t>(row[2]))
                item.variantId = asInt(row[2]);
            item.productName = QString::fromStdString(asText(row[3]));
            item.size = QString::fromStdString(asText(row[4]));
            item.color = QString::fromStdString(asText(row[5]));
            item.unitPrice = asReal(row[6]);
            item.quantity = 1;
            scale.returnLines.append(item);
        }
    }

    // The till: a category, a barcode to scan and the products of a cart.
    for (const auto& row :
         db.rows("SELECT category FROM products WHERE category <> '' ORDER BY name COLLATE NOCASE, id "
                 "LIMIT 1"))
        scale.category = QString::fromStdString(asText(row[0]));
    // The offset is half the count of all products, but only products with a barcode are walked:
    // with 1000 products of which 800 carry one, this is the 501st barcode by id, and when fewer
    // than half carry one no row comes back and scanCode stays empty.
    for (const auto& row : db.rows("SELECT barcode FROM products WHERE barcode <> '' ORDER BY id LIMIT 1 OFFSET "
                                   "(SELECT COUNT(*) / 2 FROM products)"))
        scale.scanCode = QString::fromStdString(asText(row[0]));
    // The cart holds the same products as saleLines, in the same order.
    for (const SaleItem& item : scale.saleLines)
        scale.cartIds.append(item.productId);

    // The stock list's deep page.
    for (const auto& row : db.rows("SELECT name, id FROM products ORDER BY name COLLATE NOCASE, id LIMIT 1 "
                                   "OFFSET (SELECT COUNT(*) * 9 / 10 FROM products)"))
        scale.stockDeepKey = ProductPageKey{QString::fromStdString(asText(row[0])), asInt(row[1])};

    // The customers' and suppliers' deep pages.
    for (const auto& [table, key] : {std::pair<const char*, PartyPageKey*>{"customers", &scale.customerDeepKey},
                                     {"suppliers", &scale.supplierDeepKey}}) {
        // The table names come from the fixed pair list above, so the SQL is built by
        // concatenation with nothing bound. The offset is nine tenths of the row count: 2000
        // customers give offset 1800, the 1801st row in the list's order.
        const std::string sql = std::string("SELECT name, id FROM ") + table
            + " ORDER BY name COLLATE NOCASE, id LIMIT 1 OFFSET (SELECT COUNT(*) * 9 / 10 FROM " + table + ")";
        // An empty table returns no row, and the key keeps its default.
        for (const auto& row : db.rows(sql.c_str()))
            *key = PartyPageKey{QString::fromStdString(asText(row[0])), asInt(row[1])};
    }

    // The sales history's deep page.
    for (const auto& row : db.rows("SELECT id, created_at, created_utc_us FROM sales "
                                   "ORDER BY created_utc_us DESC, id DESC LIMIT 1 "
                                   "OFFSET (SELECT COUNT(*) * 9 / 10 FROM sales)")) {
        // The bare form pages on this microsecond column; the service form gets the key parsed
        // from created_at below.
        scale.deepInstant = asInt(row[2]);
        // The key is built from the stored created_at text, split by parseTimestamp into an
        // instant and its microseconds, with the sale id to break ties.
        const records::Timestamp stamp = records::parseTimestamp(QString::fromStdString(asText(row[1])));
        scale.deepKey = SalePageKey{stamp.at, stamp.micros, asInt(row[0])};
    }

    // The customer with the most sales; equal counts go to the lower customer id.
    scale.loyalCustomerId = db.scalar("SELECT customer_id FROM sales WHERE customer_id IS NOT NULL "
                                      "GROUP BY customer_id ORDER BY COUNT(*) DESC, customer_id LIMIT 1");

    // A supplier's deliveries. The generator spreads deliveries thinly (tens
    // a supplier): one supplier with thousands, each of six lines, a pair of
    // them at every instant, is added to the read copy.
    for (const auto& row : db.rows("SELECT supplier_id, COUNT(*) FROM purchases WHERE supplier_id IS NOT NULL "
                                   "GROUP BY supplier_id ORDER BY COUNT(*) DESC, supplier_id LIMIT 1")) {
        // The same ranking for deliveries: the most first, the lower supplier id on a tie.
        scale.busiestSupplierId = asInt(row[0]);
        scale.busiestSupplierDeliveries = asInt(row[1]);
    }
    // One write transaction for the new supplier, its deliveries and their lines; it is committed
    // before any timing starts.
    db.exec("BEGIN IMMEDIATE");
    db.query("INSERT INTO suppliers (name, phone, address, notes, created_at) VALUES (?, '', '', '', ?)",
             {BareValue(std::string("مورد الجملة")), BareValue(scale.nowText)});
    // The row id of the supplier just inserted.
    scale.historySupplierId = db.lastInsertRowId();
    // The numbers 1 to kHistoryDeliveries each become a delivery of 100 plus i mod 37 (100 to
    // 136), dated i/2*7 hours before now in local time. With integer division i = 2 and 3 both go
    // back 7 hours and 4 and 5 go back 14, so deliveries come in pairs sharing one stamp, and
    // within a pair the id decides the order.
    db.query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO purchases (supplier_id, total_amount, notes, created_at) "
             "SELECT ?, 100 + i % 37, '', strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-' || (i / 2 * 7) || "
             "' hours') FROM n",
             {BareValue(kHistoryDeliveries), BareValue(std::int64_t(scale.historySupplierId))});
    // Six lines (j from 0 to 5) for each new delivery. The product is 1 + (p.id*13 + j*101) mod
    // the largest product id, so delivery 40 with j = 1 takes 1 + 621 mod that maximum; an id with
    // no product drops its line through the join. Quantities run from 1 to 12, and the cost is the
    // product's own.
    db.query("WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 5) "
             "INSERT INTO purchase_items (purchase_id, product_id, variant_id, product_name, size, color, quantity, "
             "unit_cost) SELECT p.id, pr.id, NULL, pr.name, '', '', 1 + (p.id + k.j) % 12, pr.cost "
             "FROM purchases p CROSS JOIN k JOIN products pr ON pr.id = 1 + (p.id * 13 + k.j * 101) % "
             "(SELECT MAX(id) FROM products) WHERE p.supplier_id = ? ORDER BY p.id, k.j",
             {BareValue(std::int64_t(scale.historySupplierId))});
    db.exec("COMMIT");
    // The delivery at offset 4500 (nine tenths of 5000) in the page order: newest created_at
    // first, higher id first within a shared stamp.
    for (const auto& row :
         db.rows("SELECT id, created_at FROM purchases WHERE supplier_id = ? "
                 "ORDER BY created_at DESC, id DESC LIMIT 1 OFFSET ?",
                 {BareValue(std::int64_t(scale.historySupplierId)), BareValue(kHistoryDeliveries * 9 / 10)})) {
        scale.farPurchaseStamp = asText(row[1]);
        const records::Timestamp stamp = records::parseTimestamp(QString::fromStdString(scale.farPurchaseStamp));
        scale.farPurchaseKey = PurchasePageKey{stamp.at, stamp.micros, asInt(row[0])};
    }

    // The customer with the most open debts: a payment walks them oldest first.
    scale.debtCustomerId = db.scalar("SELECT customer_id FROM debts WHERE remaining > 0 GROUP BY customer_id "
                                     "ORDER BY COUNT(*) DESC LIMIT 1");
}

// ---------------------------------------------------------------------------
// The operations. Each has its service form and its bare form.

BareValue text(const std::string& value)
{
    // Wraps a UTF-8 string as the text alternative of BareValue; integer below does the same for
    // 64-bit integers, so each bound value keeps its SQLite type.
    return BareValue(value);
}

BareValue integer(std::int64_t value)
{
    return BareValue(value);
}

// The SQL of each read, shared by its bare form and (through the service) the program.
constexpr const char* kSalesSummary =
    "SELECT COUNT(*) AS sales_count, COALESCE(SUM(total_amount), 0) AS total_revenue FROM sales";
constexpr const char* kProductCount = "SELECT COUNT(*) FROM products";
constexpr const char* kCustomerCount = "SELECT COUNT(*) FROM customers";
// Five or fewer on hand counts as low stock.
constexpr const char* kLowStockCount = "SELECT COUNT(*) as count FROM products WHERE quantity <= 5";
// The LIMIT is bound when the query runs; the dashboard forms pass 5.
constexpr const char* kRecentSales = "SELECT * FROM sales ORDER BY created_utc_us DESC, id DESC LIMIT ?";
// The profit of every sale line ever. The LEFT JOIN keeps lines whose product is gone; their NULL
// p.cost makes that line's term NULL, and SUM leaves it out.
constexpr const char* kTotalProfit =
    "SELECT COALESCE(SUM(si.unit_price * si.quantity - p.cost * si.quantity), 0) AS profit "
    "FROM sale_items si LEFT JOIN products p ON si.product_id = p.id";
// BETWEEN compares the created_at text with both ends included, and date() groups by the calendar
// day of that text.
constexpr const char* kDailySales = "SELECT date(created_at) AS day, SUM(total_amount) AS total FROM sales "
                                    "WHERE created_at BETWEEN ? AND ? GROUP BY day";
constexpr const char* kSalesByDate =
    "SELECT * FROM sales WHERE created_at BETWEEN ? AND ? ORDER BY created_utc_us DESC, id DESC";
// Four parameters: the first pair bounds the returns and the second the sales, so the bare form
// binds from and to twice. A missing cost counts as zero here.
constexpr const char* kProfitRange =
    "SELECT COALESCE((SELECT SUM(r.total_amount) FROM returns r WHERE r.created_at BETWEEN ? AND ?), 0) "
    "AS total_returns, "
    "COALESCE(SUM((si.unit_price - COALESCE(p.cost, 0)) * si.quantity), 0) AS gross_profit "
    "FROM sale_items si JOIN sales s ON si.sale_id = s.id LEFT JOIN products p ON si.product_id = p.id "
    "WHERE s.created_at BETWEEN ? AND ?";
// The ten names sold most by quantity in the range, grouped by the name stored on each sale line
// rather than by product id.
constexpr const char* kTopProducts =
    "SELECT si.product_name, SUM(si.quantity) AS total_qty, SUM(si.unit_price * si.quantity) AS total_revenue "
    "FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE s.created_at BETWEEN ? AND ? "
    "GROUP BY si.product_name ORDER BY total_qty DESC LIMIT 10";
// Per seller with a non-empty name: the sale count, the sales total and the returns against those
// sales, each found by a correlated sum per sale; sales with no returns give NULL, which SUM skips
// and COALESCE turns into 0.0.
constexpr const char* kSellers =
    "SELECT s.seller_name AS seller_name, COUNT(*) AS sale_count, SUM(s.total_amount) AS total_sales, "
    "COALESCE(SUM((SELECT SUM(r.total_amount) FROM returns r WHERE r.sale_id = s.id)), 0.0) "
    "AS total_returns "
    "FROM sales s WHERE s.created_at BETWEEN ? AND ? AND s.seller_name != '' "
    "GROUP BY s.seller_name ORDER BY total_sales DESC";
constexpr const char* kReturnsBySale = "SELECT sale_id, COALESCE(SUM(total_amount), 0) AS total FROM returns "
                                       "WHERE created_at BETWEEN ? AND ? GROUP BY sale_id";
constexpr const char* kAllSales = "SELECT * FROM sales ORDER BY created_utc_us DESC, id DESC";
constexpr const char* kAllCustomers = "SELECT * FROM customers ORDER BY name COLLATE NOCASE ASC";
constexpr const char* kReturnedAmounts = "SELECT sale_id, SUM(total_amount) AS total FROM returns GROUP BY sale_id";
constexpr const char* kAllProducts = "SELECT * FROM products ORDER BY name COLLATE NOCASE ASC";
constexpr const char* kVariantCounts = "SELECT product_id, COUNT(*) as cnt FROM product_variants GROUP BY product_id";
// A substring match through LIKE on three columns; the bare form wraps the word in % signs.
constexpr const char* kSearchProducts = "SELECT * FROM products WHERE name LIKE ? OR category LIKE ? OR barcode "
                                        "LIKE ? ORDER BY name COLLATE NOCASE ASC";

// The word that catalogue.search looks for.
const std::string kSearchText = "قميص";

// The till. The grid's name match folds case with the program's own SQL
// function, which a bare connection lacks: its bare form uses SQLite's
// lower(), the nearest built-in (ASCII only).
constexpr const char* kGridFirstPage = "SELECT * FROM products ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
// Both placeholders receive the typed text; instr finds it anywhere in the lowered name or in the
// barcode.
constexpr const char* kGridSearch = "SELECT * FROM products WHERE instr(lower(name), ?) > 0 OR instr(barcode, ?) > 0 "
                                    "ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
constexpr const char* kGridCategory =
    "SELECT * FROM products WHERE category = ? ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
// Walks the distinct non-empty categories one at a time: each step takes the smallest category
// greater than the last, and the walk ends on the step whose min is NULL. That NULL row joins no
// product and drops out. Each category is then placed by the name and id of its own first product
// in the grid's order.
constexpr const char* kCategories =
    "WITH RECURSIVE cats(category) AS ("
    " SELECT min(category) FROM products WHERE category > ''"
    " UNION ALL"
    " SELECT (SELECT min(category) FROM products WHERE category > cats.category) FROM cats"
    " WHERE cats.category IS NOT NULL) "
    "SELECT c.category FROM cats c JOIN products p ON p.id = (SELECT id FROM products"
    " WHERE category = c.category ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 1) "
    "ORDER BY p.name COLLATE NOCASE ASC, p.id ASC";
// Only the first match in grid order is kept when several products share a barcode.
constexpr const char* kScan =
    "SELECT * FROM products WHERE barcode = ? ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 1";
// Exactly five placeholders, one per cart line.
constexpr const char* kProductsByIds = "SELECT * FROM products WHERE id IN (?, ?, ?, ?, ?)";
constexpr const char* kFirstCustomers = "SELECT * FROM customers ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 50";
constexpr const char* kCustomerSearch =
    "SELECT * FROM customers WHERE instr(lower(name), ?) > 0 OR instr(phone, ?) > 0 "
    "ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 50";
const std::string kTypedText = "قطن"; // three letters, about one product in thirteen
const std::string kRareText = "zqx"; // matches nothing: every row is read
const std::string kCustomerText = "أحم";

// The sales history, 60 rows a page. The bare forms are the one statement a
// page would be without the service's plan: names by a join, refunds by a
// correlated sum, the search tested row by row (lower() for fold_case).
constexpr const char* kHistoryPage =
    "SELECT s.*, c.name, (SELECT SUM(r.total_amount) FROM returns r WHERE r.sale_id = s.id) "
    "FROM sales s LEFT JOIN customers c ON c.id = s.customer_id ORDER BY s.created_utc_us DESC, s.id DESC LIMIT 60";
// A keyset page: the rows strictly below (created_utc_us, id) in the descending order, by SQLite's
// row-value comparison, so no offset is walked.
constexpr const char* kHistoryAfter =
    "SELECT s.*, c.name, (SELECT SUM(r.total_amount) FROM returns r WHERE r.sale_id = s.id) "
    "FROM sales s LEFT JOIN customers c ON c.id = s.customer_id WHERE (s.created_utc_us, s.id) < (?, ?) "
    "ORDER BY s.created_utc_us DESC, s.id DESC LIMIT 60";
// Every placeholder is ?1, so one bound text serves all tests. For "A-000123" the '-' is at 2, so
// receipt_no must equal CAST('000123') = 123 and till_code must equal upper('A'). For "123" instr
// gives 0, the whole text casts to 123 and any till matches. A text with no leading digits casts
// to 0.
constexpr const char* kHistorySearch =
    "SELECT s.*, c.name, (SELECT SUM(r.total_amount) FROM returns r WHERE r.sale_id = s.id) "
    "FROM sales s LEFT JOIN customers c ON c.id = s.customer_id "
    "WHERE instr(lower(c.name), ?1) > 0 OR instr(s.payment_method, ?1) > 0 "
    "OR (s.receipt_no = CAST(substr(?1, instr(?1, '-') + 1) AS INTEGER) "
    "AND (instr(?1, '-') = 0 OR s.till_code = upper(substr(?1, 1, instr(?1, '-') - 1)))) "
    "ORDER BY s.created_utc_us DESC, s.id DESC LIMIT 60";
// A customer's invoices, 60 a page.
constexpr const char* kCustomerSalesPage =
    "SELECT * FROM sales WHERE customer_id = ? ORDER BY created_utc_us DESC, id DESC LIMIT 60";
// The stock list, 60 rows a page, each with its variant count (lower() for
// fold_case in the bare forms).
#define STOCK_ROW "SELECT *, (SELECT COUNT(*) FROM product_variants v WHERE v.product_id = products.id) "
constexpr const char* kStockPage = STOCK_ROW "FROM products ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
// A keyset page after (name, id) in case-folded order: a name equal to the key's name is taken
// only with a higher id; ?1 is the name and ?2 the id.
constexpr const char* kStockAfter =
    STOCK_ROW "FROM products WHERE name >= ?1 COLLATE NOCASE AND (name > ?1 COLLATE NOCASE OR id > ?2) "
              "ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
// NOT INDEXED makes SQLite read every row for the search instead of using an index.
constexpr const char* kStockSearch =
    STOCK_ROW "FROM products NOT INDEXED WHERE instr(lower(name), ?1) > 0 OR instr(lower(category), ?1) > 0 "
              "OR instr(barcode, ?1) > 0 ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
// One statement serves both tabs: the bound is 5 for the low tab and 0 for sold out.
constexpr const char* kStockTab =
    STOCK_ROW "FROM products WHERE quantity <= ? ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
#undef STOCK_ROW
// Both header counts in one row: products with 1 to 5 on hand, and those with zero or less.
constexpr const char* kStockCounts = "SELECT (SELECT COUNT(*) FROM products WHERE quantity BETWEEN 1 AND 5), "
                                     "(SELECT COUNT(*) FROM products WHERE quantity <= 0)";

// The customers and suppliers lists, 60 cards a page. The bare forms read
// the page as the list read all of them (lower() for fold_case), and the
// customers' balances with it by a correlated sum per row.
constexpr const char* kCustomersPage =
    "SELECT c.*, (SELECT SUM(d.remaining) FROM debts d WHERE d.customer_id = c.id) FROM customers c "
    "ORDER BY c.name COLLATE NOCASE ASC, c.id ASC LIMIT 60";
constexpr const char* kCustomersAfter =
    "SELECT c.*, (SELECT SUM(d.remaining) FROM debts d WHERE d.customer_id = c.id) FROM customers c "
    "WHERE c.name >= ?1 COLLATE NOCASE AND (c.name > ?1 COLLATE NOCASE OR c.id > ?2) "
    "ORDER BY c.name COLLATE NOCASE ASC, c.id ASC LIMIT 60";
constexpr const char* kCustomersSearch =
    "SELECT c.*, (SELECT SUM(d.remaining) FROM debts d WHERE d.customer_id = c.id) FROM customers c "
    "WHERE instr(lower(c.name), ?1) > 0 OR instr(c.phone, ?1) > 0 "
    "ORDER BY c.name COLLATE NOCASE ASC, c.id ASC LIMIT 60";
constexpr const char* kSuppliersPage = "SELECT * FROM suppliers ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
constexpr const char* kSuppliersAfter =
    "SELECT * FROM suppliers WHERE name >= ?1 COLLATE NOCASE AND (name > ?1 COLLATE NOCASE OR id > ?2) "
    "ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
constexpr const char* kSuppliersSearch = "SELECT * FROM suppliers WHERE instr(lower(name), ?1) > 0 OR "
                                         "instr(phone, ?1) > 0 ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT 60";
constexpr const char* kAllSuppliers = "SELECT * FROM suppliers ORDER BY name COLLATE NOCASE ASC";
// The open balance of every customer with debts, in one statement.
constexpr const char* kAllDebtBalances = "SELECT customer_id, SUM(remaining) FROM debts GROUP BY customer_id";
const std::string kPhoneText = "010";

const std::string kNoSaleText = "zzz";
// A receipt number as printed (one seek on (till_code, receipt_no)), and
// its digits alone (one seek per till).
const std::string kInvoiceText = "A-000123";
const std::string kReceiptDigits = "123";

// A supplier's deliveries, 30 a page with their lines, and the count and sum
// above them. The bare forms read a page and its lines in one join.
constexpr const char* kSupplierPage =
    "SELECT p.*, i.* FROM (SELECT * FROM purchases WHERE supplier_id = ? ORDER BY created_at DESC, id DESC "
    "LIMIT 30) p JOIN purchase_items i ON i.purchase_id = p.id ORDER BY p.created_at DESC, p.id DESC, i.id";
// The same keyset rule as kHistoryAfter, on the created_at text and the id; the bound values are
// the supplier, the stored stamp text and the id.
constexpr const char* kSupplierPageAfter =
    "SELECT p.*, i.* FROM (SELECT * FROM purchases WHERE supplier_id = ? AND (created_at, id) < (?, ?) "
    "ORDER BY created_at DESC, id DESC LIMIT 30) p JOIN purchase_items i ON i.purchase_id = p.id "
    "ORDER BY p.created_at DESC, p.id DESC, i.id";
// Sums each amount as whole hundredths, rounded per delivery, so the total is integer-valued.
constexpr const char* kSupplierTotals =
    "SELECT COUNT(*), COALESCE(SUM(ROUND(total_amount * 100)), 0) FROM purchases WHERE supplier_id = ?";
constexpr const char* kSupplierAll = "SELECT * FROM purchases WHERE supplier_id = ? ORDER BY created_at DESC, id DESC";
constexpr const char* kPurchaseLines = "SELECT * FROM purchase_items WHERE purchase_id = ? ORDER BY id";

// Builds the list of measured operations, each with its service and bare form; registerScale calls
// it once per scale and keeps the result in the Scale. read and write differ only in the write
// flag they store.
std::vector<Operation> operations()
{
    std::vector<Operation> ops;
    auto read = [&ops](std::string name, std::function<void(Scale&)> serviceForm,
                       std::function<void(Scale&, BareDb&)> bareForm) {
        ops.push_back(Operation{std::move(name), false, std::move(serviceForm), std::move(bareForm)});
    };
    auto write = [&ops](std::string name, std::function<void(Scale&)> serviceForm,
                        std::function<void(Scale&, BareDb&)> bareForm) {
        ops.push_back(Operation{std::move(name), true, std::move(serviceForm), std::move(bareForm)});
    };

    // Dashboard, figure by figure; the table adds them up to the screen load.
    read(
        "dashboard.salesSummary",
        [](Scale&) { await(service().run([](DbConnection& db) { return reports::getSalesSummary(db); })); },
        [](Scale&, BareDb& db) { db.query(kSalesSummary); });
    read(
        "dashboard.productCount",
        [](Scale&) { await(service().run([](DbConnection& db) { return catalogue::productCount(db); })); },
        [](Scale&, BareDb& db) { db.query(kProductCount); });
    read(
        "dashboard.customerCount",
        [](Scale&) { await(service().run([](DbConnection& db) { return catalogue::customerCount(db); })); },
        [](Scale&, BareDb& db) { db.query(kCustomerCount); });
    read(
        "dashboard.lowStockCount",
        [](Scale&) { await(service().run([](DbConnection& db) { return catalogue::lowStockCount(db); })); },
        [](Scale&, BareDb& db) { db.query(kLowStockCount); });
    read(
        "dashboard.recentSales",
        [](Scale&) { await(service().run([](DbConnection& db) { return sales::getRecentSales(db, 5); })); },
        [](Scale&, BareDb& db) { db.query(kRecentSales, {integer(5)}); });
    read(
        "dashboard.totalProfit",
        [](Scale&) { await(service().run([](DbConnection& db) { return reports::getTotalProfit(db); })); },
        [](Scale&, BareDb& db) { db.query(kTotalProfit); });
    read(
        "dashboard.dailySales7",
        [](Scale& s) {
            await(service().run([&s](DbConnection& db) {
                // The end of the range is read afresh each round, while the bare form binds the
                // nowText fixed in prepareScale.
                return reports::getDailySalesRange(db, s.weekStart, QDateTime::currentDateTime());
            }));
        },
        [](Scale& s, BareDb& db) {
            db.query(kDailySales, {text(s.weekStartText), text(s.nowText)});
        });
    // The dashboard as it loads now: one answer from the running summaries,
    // beside every full-scan statement the figures used to take.
    read(
        "dashboard.figures",
        [](Scale&) { await(DataAreas::shared().reports.getDashboardFigures(QDateTime::currentDateTime())); },
        [](Scale& s, BareDb& db) {
            db.query(kSalesSummary);
            db.query(kProductCount);
            db.query(kCustomerCount);
            db.query(kLowStockCount);
            db.query(kRecentSales, {integer(5)});
            db.query(kTotalProfit);
            db.query(kDailySales, {text(s.weekStartText), text(s.nowText)});
        });

    // Reports of last month, query by query.
    read(
        "month.salesList",
        [](Scale& s) { await(DataAreas::shared().reports.getSalesByDateRange(s.monthStart, s.monthEnd)); },
        [](Scale& s, BareDb& db) {
            db.query(kSalesByDate, {text(s.monthStartText), text(s.monthEndText)});
        });
    read(
        "month.profit", [](Scale& s) { await(DataAreas::shared().reports.getProfitRange(s.monthStart, s.monthEnd)); },
        [](Scale& s, BareDb& db) {
            const BareValue from = text(s.monthStartText), to = text(s.monthEndText);
            db.query(kProfitRange, {from, to, from, to});
        });
    read(
        "month.topProducts",
        [](Scale& s) {
            await(DataAreas::shared().reports.rawTopProducts(QString::fromStdString(s.monthStartText),
                                                             QString::fromStdString(s.monthEndText)));
        },
        [](Scale& s, BareDb& db) {
            db.query(kTopProducts, {text(s.monthStartText), text(s.monthEndText)});
        });
    read(
        "month.sellers",
        [](Scale& s) { await(DataAreas::shared().reports.getMonthlySalesBySeller(s.monthStart, s.monthEnd)); },
        [](Scale& s, BareDb& db) {
            db.query(kSellers, {text(s.monthStartText), text(s.monthEndText)});
        });
    read(
        "month.returnsBySale",
        [](Scale& s) { await(DataAreas::shared().reports.getReturnsBySale(s.monthStart, s.monthEnd)); },
        [](Scale& s, BareDb& db) {
            db.query(kReturnsBySale, {text(s.monthStartText), text(s.monthEndText)});
        });
    read(
        "month.dailySales",
        [](Scale& s) {
            await(service().run(
                [&s](DbConnection& db) { return reports::getDailySalesRange(db, s.monthStart, s.monthEnd); }));
        },
        [](Scale& s, BareDb& db) {
            db.query(kDailySales, {text(s.monthStartText), text(s.monthEndText)});
        });
    // The reports screen's figures of a month: period figures, profit, top
    // products and sellers, beside their full-scan statements.
    read(
        "month.figures",
        [](Scale& s) {
            // Awaited one at a time, so the time is the sum of four calls each finished before the
            // next starts.
            await(DataAreas::shared().reports.getPeriodFigures(s.monthStart, s.monthEnd));
            await(DataAreas::shared().reports.getProfitRange(s.monthStart, s.monthEnd));
            await(DataAreas::shared().reports.rawTopProducts(QString::fromStdString(s.monthStartText),
                                                             QString::fromStdString(s.monthEndText)));
            await(DataAreas::shared().reports.getMonthlySalesBySeller(s.monthStart, s.monthEnd));
        },
        [](Scale& s, BareDb& db) {
            const BareValue from = text(s.monthStartText), to = text(s.monthEndText);
            // On the bare side kDailySales is timed alongside the period figures of the service.
            db.query(kDailySales, {from, to});
            db.query(kProfitRange, {from, to, from, to});
            db.query(kTopProducts, {from, to});
            db.query(kSellers, {from, to});
        });

    // Sales history: every sale, the customers' names and the refunds.
    read(
        "history.allSales",
        [](Scale&) { await(service().run([](DbConnection& db) { return sales::getSales(db); })); },
        [](Scale&, BareDb& db) { db.query(kAllSales); });
    read(
        "history.customers",
        [](Scale&) { await(service().run([](DbConnection& db) { return catalogue::allCustomers(db); })); },
        [](Scale&, BareDb& db) { db.query(kAllCustomers); });
    read(
        "history.refunds",
        [](Scale&) { await(service().run([](DbConnection& db) { return sales::getReturnedAmountsBySale(db); })); },
        [](Scale&, BareDb& db) { db.query(kReturnedAmounts); });

    // Sales history, paged: the first page, a search by a customer's name,
    // a text nothing holds, a receipt number, and a page deep in the list.
    read(
        "history.firstPage", [](Scale&) { await(DataAreas::shared().sales.getSalesPage(QString(), std::nullopt, 60)); },
        [](Scale&, BareDb& db) { db.query(kHistoryPage); });
    // The four history searches share one statement and differ only in the text bound to it.
    for (const auto& [name, typed] : {std::pair<const char*, std::string>{"history.searchName", kCustomerText},
                                      {"history.searchNoMatch", kNoSaleText},
                                      {"history.searchInvoice", kInvoiceText},
                                      {"history.searchReceiptDigits", kReceiptDigits}}) {
        // Each lambda captures its own copy of the text, since the pair list is gone once the loop
        // ends.
        const std::string search = typed;
        read(
            name,
            [search](Scale&) {
                // No page key is passed, so the service asks for the first page matching the text.
                await(DataAreas::shared().sales.getSalesPage(QString::fromStdString(search), std::nullopt, 60));
            },
            [search](Scale&, BareDb& db) { db.query(kHistorySearch, {text(search)}); });
    }
    read(
        "history.deepPage", [](Scale& s) { await(DataAreas::shared().sales.getSalesPage(QString(), s.deepKey, 60)); },
        [](Scale& s, BareDb& db) {
            // The bare form pages on the sale's microsecond instant, while the service takes the
            // parsed key.
            db.query(kHistoryAfter, {integer(s.deepInstant), integer(s.deepKey.id)});
        });

    // A customer's history: the first page of the customer with the most sales.
    read(
        "customerHistory.firstPage",
        [](Scale& s) { await(DataAreas::shared().sales.getCustomerSalesPage(s.loyalCustomerId, std::nullopt, 60)); },
        [](Scale& s, BareDb& db) { db.query(kCustomerSalesPage, {integer(s.loyalCustomerId)}); });

    // The customers list: what it read before paging (every customer and
    // every balance), the first page with its balances, searches by a name,
    // by a phone and one that matches nothing, and a page nine tenths down.
    // The suppliers list likewise.
    read(
        "customers.all",
        [](Scale&) {
            // The customers list before paging: all customers, then every balance, one call after
            // the other.
            await(service().run([](DbConnection& db) { return catalogue::allCustomers(db); }));
            await(service().run([](DbConnection& db) { return ledger::getAllDebtBalances(db); }));
        },
        [](Scale&, BareDb& db) {
            db.query(kAllCustomers);
            db.query(kAllDebtBalances);
        });
    read(
        "customers.firstPage",
        [](Scale&) { await(DataAreas::shared().catalogue.getCustomerPage(QString(), std::nullopt, 60)); },
        [](Scale&, BareDb& db) { db.query(kCustomersPage); });
    read(
        "suppliers.all", [](Scale&) { await(DataAreas::shared().catalogue.getAllSuppliers()); },
        [](Scale&, BareDb& db) { db.query(kAllSuppliers); });
    read(
        "suppliers.firstPage",
        [](Scale&) { await(DataAreas::shared().catalogue.getSupplierPage(QString(), std::nullopt, 60)); },
        [](Scale&, BareDb& db) { db.query(kSuppliersPage); });
    // Each text is searched in both lists, giving names such as customers.searchPhone and
    // suppliers.searchPhone.
    for (const auto& [name, typed] : {std::pair<const char*, std::string>{"searchName", kCustomerText},
                                      {"searchPhone", kPhoneText},
                                      {"searchNoMatch", kRareText}}) {
        const std::string search = typed;
        read(
            std::string("customers.") + name,
            [search](Scale&) {
                await(DataAreas::shared().catalogue.getCustomerPage(QString::fromStdString(search), std::nullopt, 60));
            },
            [search](Scale&, BareDb& db) { db.query(kCustomersSearch, {text(search)}); });
        read(
            std::string("suppliers.") + name,
            [search](Scale&) {
                await(DataAreas::shared().catalogue.getSupplierPage(QString::fromStdString(search), std::nullopt, 60));
            },
            [search](Scale&, BareDb& db) { db.query(kSuppliersSearch, {text(search)}); });
    }
    read(
        "customers.deepPage",
        [](Scale& s) { await(DataAreas::shared().catalogue.getCustomerPage(QString(), s.customerDeepKey, 60)); },
        [](Scale& s, BareDb& db) {
            // Binds the name as ?1 and the id as ?2 of the row nine tenths down.
            db.query(kCustomersAfter, {text(utf8(s.customerDeepKey.name)), integer(s.customerDeepKey.id)});
        });
    read(
        "suppliers.deepPage",
        [](Scale& s) { await(DataAreas::shared().catalogue.getSupplierPage(QString(), s.supplierDeepKey, 60)); },
        [](Scale& s, BareDb& db) {
            db.query(kSuppliersAfter, {text(utf8(s.supplierDeepKey.name)), integer(s.supplierDeepKey.id)});
        });

    // A supplier's deliveries: the first page and one nine tenths down of
    // the supplier with thousands, its count and sum, the first page of the
    // file's busiest supplier, and the history read whole with one query of
    // lines per delivery (what the page read before paging).
    read(
        "supplier.firstPage",
        [](Scale& s) {
            // Deliveries are read 30 to a page, against 60 for the other lists.
            await(DataAreas::shared().purchases.getSupplierPurchasesPage(s.historySupplierId, std::nullopt, 30));
        },
        [](Scale& s, BareDb& db) { db.query(kSupplierPage, {integer(s.historySupplierId)}); });
    read(
        "supplier.farPage",
        [](Scale& s) {
            await(DataAreas::shared().purchases.getSupplierPurchasesPage(s.historySupplierId, s.farPurchaseKey, 30));
        },
        [](Scale& s, BareDb& db) {
            // Binds the stored created_at text, so the bare comparison runs on the same text the
            // purchases hold.
            db.query(kSupplierPageAfter,
                     {integer(s.historySupplierId), text(s.farPurchaseStamp), integer(s.farPurchaseKey.id)});
        });
    read(
        "supplier.totals",
        [](Scale& s) { await(DataAreas::shared().purchases.getSupplierPurchaseTotals(s.historySupplierId)); },
        [](Scale& s, BareDb& db) { db.query(kSupplierTotals, {integer(s.historySupplierId)}); });
    // The file's own busiest supplier, with far fewer deliveries, measured beside the one with
    // thousands.
    read(
        "supplier.busiestFirstPage",
        [](Scale& s) {
            await(DataAreas::shared().purchases.getSupplierPurchasesPage(s.busiestSupplierId, std::nullopt, 30));
        },
        [](Scale& s, BareDb& db) { db.query(kSupplierPage, {integer(s.busiestSupplierId)}); });
    read(
        "supplier.wholeHistory",
        [](Scale& s) {
            // One call for the deliveries, then one awaited call per delivery for its lines: about
            // 5001 round trips a round for the added supplier.
            const QList<Purchase> all = await(
                service().run([&s](DbConnection& db) { return purchases::bySupplier(db, s.historySupplierId); }));
            for (const Purchase& purchase : all)
                await(service().run(
                    [&purchase](DbConnection& db) { return purchases::items(db, purchase.id.value_or(0)); }));
        },
        [](Scale& s, BareDb& db) {
            // row[0] is the first column of each purchase row, bound as the purchase id of its
            // lines.
            for (const auto& row : db.rows(kSupplierAll, {integer(s.historySupplierId)}))
                db.query(kPurchaseLines, {row[0]});
        });

    // Catalogue: the whole list, its variant counts, and a search.
    read(
        "catalogue.allProducts",
        [](Scale&) { await(service().run([](DbConnection& db) { return catalogue::allProducts(db); })); },
        [](Scale&, BareDb& db) { db.query(kAllProducts); });
    read(
        "catalogue.variantCounts",
        [](Scale&) { await(service().run([](DbConnection& db) { return catalogue::variantCounts(db); })); },
        [](Scale&, BareDb& db) { db.query(kVariantCounts); });
    read(
        "catalogue.search",
        [](Scale&) {
            await(service().run([](DbConnection& db) {
                return catalogue::searchProducts(db, QString::fromStdString(kSearchText));
            }));
        },
        [](Scale&, BareDb& db) {
            // % on both sides makes LIKE a substring match; the same pattern is bound to name,
            // category and barcode.
            const BareValue pattern = text("%" + kSearchText + "%");
            db.query(kSearchProducts, {pattern, pattern, pattern});
        });

    // The stock list: it opens on the first page (its rows' variant counts
    // in the same statement) and the header's counts; a page far down, a
    // search as typed, one that matches nothing, and the two tabs.
    read(
        "stock.firstPage", [](Scale&) { await(DataAreas::shared().catalogue.getInventoryPage({}, std::nullopt, 60)); },
        [](Scale&, BareDb& db) { db.query(kStockPage); });
    read(
        "stock.counts", [](Scale&) { await(DataAreas::shared().catalogue.getStockCounts()); },
        [](Scale&, BareDb& db) { db.query(kStockCounts); });
    read(
        "stock.deepPage",
        [](Scale& s) { await(DataAreas::shared().catalogue.getInventoryPage({}, s.stockDeepKey, 60)); },
        [](Scale& s, BareDb& db) {
            db.query(kStockAfter, {text(utf8(s.stockDeepKey.name)), integer(s.stockDeepKey.id)});
        });
    for (const auto& [name, typed] :
         {std::pair<const char*, std::string>{"stock.searchTyped", kTypedText}, {"stock.searchNoMatch", kRareText}}) {
        const std::string search = typed;
        read(
            name,
            [search](Scale&) {
                await(DataAreas::shared().catalogue.getInventoryPage({QString::fromStdString(search), stock::Tab::All},
                                                                     std::nullopt, 60));
            },
            [search](Scale&, BareDb& db) { db.query(kStockSearch, {text(search)}); });
    }
    read(
        "stock.lowTab",
        [](Scale&) {
            await(DataAreas::shared().catalogue.getInventoryPage({{}, stock::Tab::Low}, std::nullopt, 60));
        },
        [](Scale&, BareDb& db) { db.query(kStockTab, {integer(5)}); });
    read(
        "stock.soldOutTab",
        [](Scale&) {
            await(DataAreas::shared().catalogue.getInventoryPage({{}, stock::Tab::SoldOut}, std::nullopt, 60));
        },
        [](Scale&, BareDb& db) { db.query(kStockTab, {integer(0)}); });

    // The till: the screen opens on the categories and the first cards;
    // typing, a chip and a scan each read one page or one product; after a
    // sale the sold products are read again; checkout opens on the first
    // customers and narrows them as a name is typed.
    read(
        "till.categories", [](Scale&) { await(DataAreas::shared().catalogue.getProductCategories()); },
        [](Scale&, BareDb& db) { db.query(kCategories); });
    read(
        "till.firstPage", [](Scale&) { await(DataAreas::shared().catalogue.getProductPage({}, std::nullopt, 60)); },
        [](Scale&, BareDb& db) { db.query(kGridFirstPage); });
    read(
        "till.searchTyped",
        [](Scale&) {
            await(DataAreas::shared().catalogue.getProductPage({QString::fromStdString(kTypedText), {}}, std::nullopt,
                                                               60));
        },
        [](Scale&, BareDb& db) {
            db.query(kGridSearch, {text(kTypedText), text(kTypedText)});
        });
    read(
        "till.searchNoMatch",
        [](Scale&) {
            await(DataAreas::shared().catalogue.getProductPage({QString::fromStdString(kRareText), {}}, std::nullopt,
                                                               60));
        },
        [](Scale&, BareDb& db) {
            db.query(kGridSearch, {text(kRareText), text(kRareText)});
        });
    read(
        "till.categoryPage",
        [](Scale& s) {
            await(DataAreas::shared().catalogue.getProductPage({{}, s.category}, std::nullopt, 60));
        },
        [](Scale& s, BareDb& db) { db.query(kGridCategory, {text(utf8(s.category))}); });
    read(
        "till.scan", [](Scale& s) { await(DataAreas::shared().catalogue.findProductForScan(s.scanCode)); },
        [](Scale& s, BareDb& db) { db.query(kScan, {text(utf8(s.scanCode))}); });
    read(
        "till.productsByIds5", [](Scale& s) { await(DataAreas::shared().catalogue.getProductsByIds(s.cartIds)); },
        [](Scale& s, BareDb& db) {
            // QList::value returns 0 for an index past the end, so a cart shorter than five binds
            // id 0 in the spare places.
            const auto id = [&s](int i) { return integer(s.cartIds.value(i)); };
            db.query(kProductsByIds, {id(0), id(1), id(2), id(3), id(4)});
        });
    read(
        "checkout.customers50", [](Scale&) { await(DataAreas::shared().catalogue.searchCustomers(QString(), 50)); },
        [](Scale&, BareDb& db) { db.query(kFirstCustomers); });
    read(
        "checkout.customerSearch",
        [](Scale&) { await(DataAreas::shared().catalogue.searchCustomers(QString::fromStdString(kCustomerText), 50)); },
        [](Scale&, BareDb& db) {
            db.query(kCustomerSearch, {text(kCustomerText), text(kCustomerText)});
        });

    // Transactions.
    write(
        "insertSale5",
        [](Scale& s) {
            // A copy of the prepared sale, stamped with the current time each round; every round
            // adds one more sale to this benchmark's own copy.
            Sale sale = s.sale;
            sale.createdAt = QDateTime::currentDateTime();
            await(DataAreas::shared().sales.insertSale(sale, s.saleLines, std::nullopt, 0.0));
        },
        [](Scale& s, BareDb& db) {
            // The bare sale: one immediate transaction for the sale row, its lines and both stock
            // decrements.
            db.exec("BEGIN IMMEDIATE");
            // A NULL id lets SQLite assign the row id, read back below for the lines; customer_id
            // is NULL, so the sale has no customer.
            db.query("INSERT INTO sales (id, customer_id, total_amount, discount, tax, payment_method, notes, "
                     "seller_name, created_at, created_utc_us) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {nullptr, nullptr, s.sale.totalAmount, 0.0, s.sale.tax, text("نقدي"), text(""), text("أحمد"),
                      text(s.nowText), integer(s.nowInstant)});
            const std::int64_t saleId = db.lastInsertRowId();
            for (const SaleItem& item : s.saleLines) {
                db.query("INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, "
                         "variant_id, size, color) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {integer(saleId), integer(item.productId), text(utf8(item.productName)),
                          integer(item.quantity), item.unitPrice, integer(*item.variantId), text(utf8(item.size)),
                          text(utf8(item.color))});
                // Stock goes down by adding the negated quantity, on the product and then on its
                // variant.
                db.query("UPDATE products SET quantity = quantity + ? WHERE id = ?",
                         {integer(-item.quantity), integer(item.productId)});
                db.query("UPDATE product_variants SET quantity = quantity + ? WHERE id = ?",
                         {integer(-item.quantity), integer(*item.variantId)});
            }
            db.exec("COMMIT");
        });
    // A return takes back what its sale line has left, so each round removes
    // the return it stored again (both forms, in the timing) and the next
    // round finds the line as it was.
    write(
        "storeReturn",
        [](Scale& s) {
            // The return's total is the first line's unit price, one unit taken back, or 0 when
            // there are no lines.
            ReturnModel model;
            model.saleId = s.returnSaleId;
            model.customerId = s.returnCustomerId;
            model.totalAmount = s.returnLines.isEmpty() ? 0 : s.returnLines.first().unitPrice;
            // The stored return's id is kept so the same round can delete it again through the
            // service.
            auto storing = DataAreas::shared().sales.storeReturn(model, s.returnLines);
            const qint64 returnId = await(std::move(storing)).returnId;
            auto removing = service().run([returnId](DbConnection& db) {
                DbStatement lines = db.prepare(QStringLiteral("DELETE FROM return_items WHERE return_id = ?"));
                lines.bindAll(returnId);
                lines.execute();
                DbStatement record = db.prepare(QStringLiteral("DELETE FROM returns WHERE id = ?"));
                record.bindAll(returnId);
                record.execute();
            });
            await(std::move(removing));
        },
        [](Scale& s, BareDb& db) {
            // The same amount as the service form uses.
            const double amount = s.returnLines.isEmpty() ? 0 : s.returnLines.first().unitPrice;
            db.exec("BEGIN IMMEDIATE");
            db.query("INSERT INTO returns (id, sale_id, customer_id, total_amount, notes, created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {nullptr, integer(s.returnSaleId), integer(s.returnCustomerId.value_or(0)), amount, text(""),
                      text(s.nowText)});
            const std::int64_t returnId = db.lastInsertRowId();
            for (const ReturnItem& item : s.returnLines) {
                db.query("INSERT INTO return_items (return_id, sale_item_id, product_id, variant_id, "
                         "product_name, size, color, quantity, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {integer(returnId), integer(item.saleItemId), integer(item.productId),
                          item.variantId ? integer(*item.variantId) : BareValue(nullptr), text(utf8(item.productName)),
                          text(utf8(item.size)), text(utf8(item.color)), integer(item.quantity), item.unitPrice});
                db.query("UPDATE products SET quantity = quantity + ? WHERE id = ?",
                         {integer(item.quantity), integer(item.productId)});
                if (item.variantId)
                    db.query("UPDATE product_variants SET quantity = quantity + ? WHERE id = ?",
                             {integer(item.quantity), integer(*item.variantId)});
            }
            // The sale's debt shrinks by the return amount but not below zero: a remaining 3.00
            // with a return of 5.00 becomes 0.00.
            db.query("UPDATE debts SET remaining = MAX(remaining - ?, 0) WHERE sale_id = ?",
                     {amount, integer(s.returnSaleId)});
            db.exec("COMMIT");
            // The return and its lines are deleted after the commit, inside the timed round as in
            // the service form.
            db.query("DELETE FROM return_items WHERE return_id = ?", {integer(returnId)});
            db.query("DELETE FROM returns WHERE id = ?", {integer(returnId)});
        });
    write(
        "payCustomerDebt", [](Scale& s) { await(DataAreas::shared().ledger.payCustomerDebt(s.debtCustomerId, 1.0)); },
        [](Scale& s, BareDb& db) {
            // Only the oldest open debt, by created_at then id, is paid: 1.0 is recorded as a
            // payment and taken off its remaining. Once every debt of the customer reaches zero,
            // no row comes back and the round writes nothing.
            db.exec("BEGIN IMMEDIATE");
            const auto open = db.rows("SELECT id, remaining FROM debts WHERE customer_id = ? AND remaining > 0 "
                                      "ORDER BY created_at ASC, id ASC",
                                      {integer(s.debtCustomerId)});
            if (!open.empty()) {
                db.query("INSERT INTO debt_payments (debt_id, amount, created_at) VALUES (?, ?, ?)",
                         {open[0][0], 1.0, text(s.nowText)});
                db.query("UPDATE debts SET remaining = remaining - ? WHERE id = ?", {1.0, open[0][0]});
            }
            db.exec("COMMIT");
        });
    return ops;
}

// ---------------------------------------------------------------------------
// Registration.

void registerScale(Scale& scale)
{
    // Every benchmark reports milliseconds of process CPU time and gets a "min" statistic over
    // repetitions, which RatioReporter takes as the fastest repetition.
    auto configure = [](benchmark::internal::Benchmark* b) {
        // CPU time of the whole process, the worker thread included: on a
        // shared, loaded machine wall time mostly measures waiting for a core.
        b->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->ComputeStatistics("min",
                                [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    };
    // Names take the form scale/operation/form, such as busy/till.scan/service; printTable splits
    // them at the first and last slash.
    const std::string prefix = scale.name + "/";

    // Opening the file: closed before each iteration, then the first query.
    configure(benchmark::RegisterBenchmark((prefix + "open/service").c_str(), [&scale](benchmark::State& state) {
        // Set once before the loop; closing and reopening in the rounds keep the same path.
        scale.useReadCopy();
        for (auto _ : state) {
            // Closing is paused, so each timed round measures reopening the file and its first
            // query.
            state.PauseTiming();
            await(service().closeDb());
            state.ResumeTiming();
            benchmark::DoNotOptimize(
                await(service().run([](DbConnection& db) { return catalogue::productCount(db); })));
        }
    }));
    // Open, prepare, step and reading the count are timed; only the close is paused.
    configure(benchmark::RegisterBenchmark((prefix + "open/bare").c_str(), [&scale](benchmark::State& state) {
        for (auto _ : state) {
            sqlite3* db = BareDb::open(scale.readCopy);
            sqlite3_stmt* stmt = nullptr;
            // A length of -1 makes SQLite read the SQL up to its terminating NUL.
            sqlite3_prepare_v2(db, kProductCount, -1, &stmt, nullptr);
            sqlite3_step(stmt);
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
            sqlite3_finalize(stmt);
            state.PauseTiming();
            sqlite3_close_v2(db);
            state.ResumeTiming();
        }
    }));

    // The benchmarks hold references to the operations: the list is complete
    // before the first is registered and never changes afterwards.
    scale.operations = operations();
    for (Operation& op : scale.operations) {
        const std::string name = prefix + op.name;
        // Captures the Scale and the operation by reference: the Scale sits on the heap behind
        // main's unique_ptr and the list is no longer changed, so both addresses stay valid while
        // the benchmarks run.
        configure(benchmark::RegisterBenchmark((name + "/service").c_str(), [&scale, &op](benchmark::State& state) {
            // A write points the service at a fresh copy named after the operation; a read goes
            // back to the shared copy.
            if (op.write)
                service().setDatabasePath(QString::fromStdString(scale.copyFor(op.name + "-service")));
            else
                scale.useReadCopy();
            await(service().run(
                [](DbConnection& db) { return catalogue::productCount(db); })); // opens the file outside the timing
            for (auto _ : state)
                op.service(scale);
        }));
        configure(benchmark::RegisterBenchmark((name + "/bare").c_str(), [&scale, &op](benchmark::State& state) {
            // A write gets its own bare connection on its own fresh copy, closed when the
            // benchmark function returns; reads share scale.bare.
            std::unique_ptr<BareDb> own;
            if (op.write)
                own = std::make_unique<BareDb>(scale.copyFor(op.name + "-bare"));
            BareDb& db = own ? *own : *scale.bare;
            for (auto _ : state)
                op.bare(scale, db);
        }));
    }

    // Backup of the whole file to another file.
    configure(benchmark::RegisterBenchmark((prefix + "backup/service").c_str(), [&scale](benchmark::State& state) {
        // Each round backs the read copy up to the same target path.
        scale.useReadCopy();
        const QString target = QString::fromStdString(scale.workDir + "/backup-service.db");
        for (auto _ : state)
            await(service().backupTo(target));
    }));
    configure(benchmark::RegisterBenchmark((prefix + "backup/bare").c_str(), [&scale](benchmark::State& state) {
        const std::string target = scale.workDir + "/backup-bare.db";
        for (auto _ : state) {
            // The old target is removed first, so each round writes a new file.
            bench::removeDatabaseFile(target);
            sqlite3* out = nullptr;
            sqlite3_open_v2(target.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            // The shared bare connection on the read copy is the source.
            sqlite3_backup* backup = sqlite3_backup_init(out, "main", scale.bare->handle(), "main");
            // A page count of -1 copies every page in one step; finish then releases the backup
            // object.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            sqlite3_close_v2(out);
        }
    }));
}

// ---------------------------------------------------------------------------
// The summary table: service time, bare time and ratio per operation.

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Prints each run as the console reporter does, then keeps one time per benchmark name for the
    // table. Errors are skipped, and of the aggregates only "min" is kept. Plain runs keep the
    // smallest CPU time seen; once a "min" aggregate arrives it replaces the time, and later plain
    // runs no longer change it. Repetitions of 2.1 and 1.9 ms keep 1.9, and the min aggregate,
    // also 1.9, then fixes it.
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred)
                continue;
            // function_name carries no repetition or aggregate suffix, so repetitions and their
            // aggregates land on one entry.
            const std::string name = run.run_name.function_name;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "min")
                continue;
            // The first sighting of a name fixes its place in the table's row order.
            if (!m_times.count(name))
                m_names.push_back(name);
            Entry& entry = m_times[name];
            if (aggregate || !entry.fromMin) {
                // CPU time in the benchmark's unit, milliseconds as configure sets it.
                const double ms = run.GetAdjustedCPUTime();
                entry.ms = entry.seen && !aggregate ? std::min(entry.ms, ms) : ms;
                entry.seen = true;
                entry.fromMin = entry.fromMin || aggregate;
            }
        }
    }

    // Splits each recorded name into scale, operation and form, fills a table of service and bare
    // times per operation and scale, adds the screen-load rows, and prints a Markdown table with a
    // time column and a ratio column per scale.
    void printTable() const
    {
        struct Row
        {
            // -1 marks a time that was never recorded.
            double service = -1, bare = -1;
        };
        std::map<std::string, std::map<std::string, Row>> table; // operation -> scale -> times
        std::vector<std::string> scales;
        std::vector<std::string> order;
        for (const std::string& name : m_names) {
            const Entry& entry = m_times.at(name);
            const size_t first = name.find('/');
            const size_t last = name.rfind('/');
            // Names without two distinct slashes are skipped.
            if (first == std::string::npos || first == last)
                continue;
            const std::string scale = name.substr(0, first);
            // Everything between the first and the last slash is the operation, so dots in its
            // name are kept: busy/month.profit/bare gives busy, month.profit and bare.
            const std::string op = name.substr(first + 1, last - first - 1);
            const std::string kind = name.substr(last + 1);
            if (std::find(scales.begin(), scales.end(), scale) == scales.end())
                scales.push_back(scale);
            if (std::find(order.begin(), order.end(), op) == order.end())
                order.push_back(op);
            (kind == "service" ? table[op][scale].service : table[op][scale].bare) = entry.ms;
        }
        // Screen loads: the queries a screen runs one after another.
        const std::vector<std::pair<std::string, std::vector<std::string>>> loads = {
            {"dashboard.load",
             {"dashboard.salesSummary", "dashboard.productCount", "dashboard.customerCount", "dashboard.lowStockCount",
              "dashboard.recentSales", "dashboard.totalProfit", "dashboard.dailySales7"}},
            {"month.load",
             {"month.salesList", "month.profit", "month.topProducts", "month.sellers", "month.returnsBySale",
              "month.dailySales"}},
            {"history.load", {"history.allSales", "history.customers", "history.refunds"}},
            {"catalogue.load", {"catalogue.allProducts", "catalogue.variantCounts"}},
            {"till.open", {"till.categories", "till.firstPage"}},
            {"stock.open", {"stock.firstPage", "stock.counts"}},
        };
        for (const auto& [load, parts] : loads) {
            for (const std::string& scale : scales) {
                // A load's sum exists only when every part has both times for this scale; one
                // missing time resets the sum to -1 and the load gets no entry for that scale.
                // Seven dashboard parts of 0.2 ms service and 0.1 ms bare sum to 1.4 and 0.7, a
                // ratio of 2.00.
                Row sum{0, 0};
                for (const std::string& part : parts) {
                    // operator[] inserts a default Row for a part never recorded, and its -1 ends
                    // the sum.
                    const Row row = table[part][scale];
                    if (row.service < 0 || row.bare < 0) {
                        sum = Row{};
                        break;
                    }
                    sum.service += row.service;
                    sum.bare += row.bare;
                }
                if (sum.service >= 0)
                    table[load][scale] = sum;
            }
            // The load row is placed right after its last part in the row order; when that part
            // never ran, the load gets no row.
            const auto after = std::find(order.begin(), order.end(), parts.back());
            if (after != order.end())
                order.insert(after + 1, load);
        }

        std::printf("\n| operation |");
        for (const std::string& scale : scales)
            std::printf(" %s (ms) | %s ratio |", scale.c_str(), scale.c_str());
        // The alignment row right-aligns every number column.
        std::printf("\n|---|");
        for (size_t i = 0; i < scales.size(); ++i)
            std::printf("---:|---:|");
        std::printf("\n");
        for (const std::string& op : order) {
            std::printf("| %s |", op.c_str());
            for (const std::string& scale : scales) {
                const Row row = table[op][scale];
                // Without a service time both columns of the scale show a dash.
                if (row.service < 0) {
                    std::printf(" – | – |");
                    continue;
                }
                std::printf(" %.3f |", row.service);
                // The ratio is service time over bare time; a zero or missing bare time shows a
                // dash instead of a division.
                if (row.bare > 0)
                    std::printf(" %.2f |", row.service / row.bare);
                else
                    std::printf(" – |");
            }
            std::printf("\n");
        }
    }

private:
    struct Entry
    {
        // ms is the time kept, seen tells whether any time has been recorded, and fromMin whether
        // a min aggregate has set it.
        double ms = 0;
        bool seen = false;
        bool fromMin = false;
    };
    std::map<std::string, Entry> m_times;
    std::vector<std::string> m_names; // in the order they ran
};

} // namespace

// Reads which files to measure, prepares and registers each scale, runs the benchmarks through
// RatioReporter, prints the table and closes the service's database.
int main(int argc, char** argv)
{
    // The Qt application object exists before any service call or awaited task.
    QCoreApplication app(argc, argv);
    // benchmark::Initialize takes out the flags it knows; the --db- flags stay in argv for the
    // loop below.
    benchmark::Initialize(&argc, argv);

    std::vector<std::pair<std::string, std::string>> files;
    // Environment variables give the first choice of files.
    if (const char* busy = std::getenv("SORVAN_BENCH_DB_BUSY"))
        files.emplace_back("busy", busy);
    if (const char* stress = std::getenv("SORVAN_BENCH_DB_STRESS"))
        files.emplace_back("stress", stress);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        for (const char* scale : {"busy", "stress"}) {
            const std::string flag = std::string("--db-") + scale + "=";
            // A flag overrides the environment for its scale: the entry is removed and added again
            // at the end, and a second flag for the same scale replaces the first. A busy path in
            // the environment plus --db-busy=b.db leaves only b.db for busy.
            if (arg.rfind(flag, 0) == 0) {
                files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& f) { return f.first == scale; }),
                            files.end());
                files.emplace_back(scale, arg.substr(flag.size()));
            }
        }
    }
    // Exit code 2 when no file was named at all.
    if (files.empty()) {
        std::fprintf(stderr,
                     "bench_database: give --db-busy=PATH and/or --db-stress=PATH "
                     "(or SORVAN_BENCH_DB_BUSY / SORVAN_BENCH_DB_STRESS)\n");
        return 2;
    }

    // QTemporaryDir removes the folder and its contents when it goes out of scope; it is declared
    // before scales, so the scales and their bare connections are destroyed first.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/sorvan-bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "bench_database: cannot create a working folder\n");
        return 1;
    }
    std::vector<std::unique_ptr<Scale>> scales;
    // The files are copied and read while the run lasts: no copy of the
    // program may change them meanwhile.
    std::vector<std::unique_ptr<QLockFile>> locks;
    // Any std::exception while locking, copying or preparing a file ends the program with code 1
    // before any benchmark has run.
    try {
        for (const auto& [name, path] : files) {
            // Each source file's lock stays in locks until main returns.
            locks.push_back(lockDatabaseFile(QString::fromStdString(path)));
            // Heap-allocated, so the address the registered benchmarks capture survives moving the
            // pointer into scales.
            auto scale = std::make_unique<Scale>();
            scale->name = name;
            scale->source = path;
            scale->workDir = utf8(work.path()) + "/" + name;
            QDir().mkpath(QString::fromStdString(scale->workDir));
            // prepareScale comes before registerScale: the read copy and every key the operations
            // bind are set by it.
            prepareScale(*scale);
            registerScale(*scale);
            scales.push_back(std::move(scale));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_database: %s\n", e.what());
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table is printed only after every run has been reported.
    reporter.printTable();
    // The service's database is closed before benchmark::Shutdown and before the scales and the
    // temporary folder go away.
    await(service().closeDb());
    benchmark::Shutdown();
    return 0;
}
