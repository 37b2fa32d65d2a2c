#pragma once
// The single gateway to the shop's database file. One worker thread owns the
// SQLite connection and runs every operation in the order they were started;
// callers on the UI thread co_await the result. Failures (SqliteError,
// InvalidInputError, RestoreError, ...) are rethrown to the awaiting caller,
// never swallowed.
//
// Arguments are taken by value: the caller may be gone or have changed its
// copies by the time the worker runs. The worker machinery and the way an
// operation is written live in services/database_worker.h.
#include "models/customer.h"
#include "models/customer_summary.h"
#include "models/debt_model.h"
#include "models/inventory_filter.h"
#include "models/party_page_key.h"
#include "models/product.h"
#include "models/product_filter.h"
#include "models/product_variant.h"
#include "models/purchase.h"
#include "models/purchase_item.h"
#include "models/purchase_summary.h"
#include "models/return_item.h"
#include "models/return_model.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "models/sale_summary.h"
#include "models/shop_figures.h"
#include "models/stored_return.h"
#include "models/supplier.h"
#include "models/variant_change.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>

class SqliteConnection;

class DatabaseService : public QObject
{
    Q_OBJECT

public:
    static DatabaseService& instance();

    // Points the service at another file (tests and tools). A connection to
    // the previous file is closed before the next operation runs.
    void setDatabasePath(const QString& path);
    // The documents folder + "/sorvan.db" unless another path was set.
    // Opens and creates nothing.
    QString getDbPath() const;
    // How often a database file was opened in this run.
    int openCount() const;
    // True while the open file was opened read-only (a read-only file or
    // medium): lists load, and every write fails with an SqliteError of code
    // SQLITE_READONLY. The screens tell the user that nothing can be saved.
    bool isReadOnly() const;
    // Opens the next file read-only whatever its permissions say (tests: a
    // process running as root may write any file). Takes effect at the next
    // open.
    void setForceReadOnly(bool readOnly);

    // Runs `work(connection)` on the worker thread with the open connection
    // (opening the file first when needed) and completes on the caller's
    // thread with its result, or rethrows its exception there. Defined in
    // services/database_worker.h, which callers of run() include.
    template <typename F>
    auto run(F work) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection&>>;

    QCoro::Task<void> closeDb();
    // A consistent copy of the open database at `destination`, taken with
    // SQLite's online backup while the program keeps running.
    QCoro::Task<void> backupTo(QString destination);
    // Replaces the shop's database with the file at `source` after checking it
    // is a database of this program; the current data stays untouched when
    // the check or the copy fails. Emits restored() on success.
    QCoro::Task<void> restoreFrom(QString source);

    // Catalogue
    QCoro::Task<QList<Product>> getAllProducts();
    QCoro::Task<QList<Product>> searchProducts(QString query);
    QCoro::Task<QList<Product>> getLowStockProducts();
    QCoro::Task<qint64> getLowStockCount();
    QCoro::Task<QList<ProductVariant>> getProductVariants(qint64 productId);
    // Product id -> number of its variant rows; products without variants are absent.
    QCoro::Task<QHash<qint64, qint64>> getVariantCounts();
    // Stores the product and its variants in one transaction; gives the new
    // id. When there are variants the product's quantity is their sum.
    // DuplicateBarcodeError when another product has its non-empty barcode;
    // InvalidInputError for two variants of one size and colour.
    QCoro::Task<qint64> insertProductWithVariants(Product product, QList<ProductVariant> variants);
    // In one transaction: overwrites the product's row (its creation time and
    // stock are kept as stored) and applies the form's rows as changes of
    // stock, never as figures: each variant moves by its row's change, new
    // rows become variants, removed rows delete theirs; a sale, return or
    // delivery stored meanwhile is kept. A product with variants then holds
    // their sum; one without moves by `quantityChange`. Refuses as
    // insertProductWithVariants does, and with InvalidInputError for a
    // product or variant that does not exist or a variant of another product.
    QCoro::Task<void> updateProductWithVariants(Product product, qint64 quantityChange, QList<VariantChange> variants);
    QCoro::Task<int> deleteProduct(qint64 productId);
    // Gives a product without a barcode an in-store EAN-13 (prefix 2, unique
    // in the shop) and stores it; a product with a barcode keeps it. Either
    // way the product's barcode is given. InvalidInputError for an unknown id.
    QCoro::Task<QString> assignInStoreBarcode(qint64 productId);

    // The stock list
    // Up to `limit` products that pass `filter`, by name without regard to
    // case then id, starting after `after` when given, each with the number
    // of its variant rows: one read.
    QCoro::Task<QList<InventoryRow>> getInventoryPage(InventoryFilter filter, std::optional<ProductPageKey> after,
                                                      int limit);
    // The header's counts over the whole catalogue.
    QCoro::Task<stock::Counts> getStockCounts();
    // Product id -> its variants in stored order, for these products only, in
    // one round trip; products without variants are absent.
    QCoro::Task<QHash<qint64, QList<ProductVariant>>> getVariantsFor(QList<qint64> productIds);
    // Whether any sale line names the product.
    QCoro::Task<bool> productHasSales(qint64 productId);

    // The till
    // The non-empty categories, each once, in the order in which they first
    // occur among the products ordered by name.
    QCoro::Task<QStringList> getProductCategories();
    // Up to `limit` products that pass `filter`, by name (Latin letters
    // without regard to case) then id, starting after `after` when given.
    QCoro::Task<QList<Product>> getProductPage(ProductFilter filter, std::optional<ProductPageKey> after, int limit);
    // The product a scanned code stands for: the first by name whose barcode
    // is exactly `code`; else the first by name whose name, category or
    // barcode contains it (wildcards taken literally); none when nothing does.
    QCoro::Task<std::optional<Product>> findProductForScan(QString code);
    // The products with these ids as they are now, in the order of the ids;
    // ids of products that no longer exist are left out.
    QCoro::Task<QList<Product>> getProductsByIds(QList<qint64> ids);
    // Up to `limit` customers whose name or phone contains `text` (all
    // customers for an empty text), in the order of getAllCustomers.
    QCoro::Task<QList<Customer>> searchCustomers(QString text, int limit);

    // Customers and suppliers
    QCoro::Task<QList<Customer>> getAllCustomers();
    QCoro::Task<qint64> insertCustomer(Customer customer);
    QCoro::Task<int> updateCustomer(Customer customer);
    QCoro::Task<int> deleteCustomer(qint64 customerId);
    QCoro::Task<QList<Supplier>> getAllSuppliers();
    QCoro::Task<qint64> insertSupplier(Supplier supplier);
    QCoro::Task<int> updateSupplier(Supplier supplier);
    QCoro::Task<int> deleteSupplier(qint64 supplierId);
    // The customers list: up to `limit` customers whose name (without regard
    // to case) or phone (as typed) contains `search`, everyone for an empty
    // text, by name without regard to case then id, starting after `after`
    // when given; each with its balance.
    QCoro::Task<QList<CustomerSummary>> getCustomerPage(QString search, std::optional<PartyPageKey> after, int limit);
    // The suppliers list, paged and searched as the customers list is.
    QCoro::Task<QList<Supplier>> getSupplierPage(QString search, std::optional<PartyPageKey> after, int limit);

    // Sales and returns
    QCoro::Task<qint64> insertSale(Sale sale, QList<SaleItem> items);
    QCoro::Task<QList<Sale>> getSales();
    QCoro::Task<QList<SaleItem>> getSaleItems(qint64 saleId);
    // Sale line id -> pieces returned so far; lines never returned are absent.
    QCoro::Task<QMap<qint64, qint64>> getReturnedQuantities(qint64 saleId);
    QCoro::Task<double> getReturnedAmountForSale(qint64 saleId);

    // Customer credit
    // A debt on one of the customer's sales, refused as ledger::insertDebt
    // says (the sale's debts stay within its total).
    QCoro::Task<qint64> insertDebt(qint64 customerId, qint64 saleId, double amount);
    // InvalidInputError for a negative, non-finite or fractional-cent amount
    // or an unknown customer; OverpaymentError above the balance.
    QCoro::Task<void> payCustomerDebt(qint64 customerId, double amount);
    QCoro::Task<QList<DebtModel>> getDebtsForCustomer(qint64 customerId);
    // Customer id -> sum of the remaining amounts of the customer's debts.
    QCoro::Task<QMap<qint64, double>> getAllDebtBalances();
    // "total_invoices" and "total_spent".
    QCoro::Task<QVariantMap> getCustomerStats(qint64 customerId);

    // Deliveries
    // Stores the delivery and raises the stock of every line's product and
    // variant by its pieces, in one transaction. Refused with
    // InvalidInputError, nothing stored, for a line with negative pieces, a
    // cost per piece that is negative or not finite, a variant that is not
    // the product's, or no variant for a product that has variants.
    QCoro::Task<qint64> insertPurchase(Purchase purchase, QList<PurchaseItem> items);
    // Up to `limit` of the supplier's deliveries with their lines, newest
    // first (then by id), starting after `after` when given.
    QCoro::Task<QList<PurchaseWithLines>> getSupplierPurchasesPage(qint64 supplierId,
                                                                   std::optional<PurchasePageKey> after, int limit);
    // How many deliveries the supplier has and their stored totals summed.
    QCoro::Task<SupplierPurchaseTotals> getSupplierPurchaseTotals(qint64 supplierId);
    QCoro::Task<QList<Purchase>> getPurchasesBySupplier(qint64 supplierId);
    QCoro::Task<QList<PurchaseItem>> getPurchaseItems(qint64 purchaseId);

    // Reporting
    QCoro::Task<SalesTotals> getSalesSummary();
    QCoro::Task<double> getTotalProfit();
    QCoro::Task<ProfitFigures> getProfitRange(QDateTime start, QDateTime end);
    // Day key (ISO-8601 text of the local midnight) -> that day's sales, in day order.
    QCoro::Task<QList<QPair<QString, double>>> getDailySalesRange(QDateTime start, QDateTime end);
    QCoro::Task<QList<Sale>> getSalesByDateRange(QDateTime start, QDateTime end);
    // At most ten products, most pieces first.
    QCoro::Task<QList<ProductSales>> rawTopProducts(QString start, QString end);
    // The sellers of the period's sales, most sold first.
    QCoro::Task<QList<SellerSales>> getMonthlySalesBySeller(QDateTime start, QDateTime end);
    // Sale id -> amount returned on it within the period.
    QCoro::Task<QMap<qint64, money::Cents>> getReturnsBySale(QDateTime start, QDateTime end);
    // Everything the dashboard shows, for the week that ends at `now`.
    QCoro::Task<DashboardFigures> getDashboardFigures(QDateTime now);
    // A period's count, revenue and days with sales (both ends included, as
    // getSalesByDateRange).
    QCoro::Task<PeriodFigures> getPeriodFigures(QDateTime start, QDateTime end);

    // Figures for the dashboard and the sales history
    // The sale and, when a customer is given and the unpaid amount is above
    // 0, the debt for that amount, stored in one transaction. Every field is
    // checked in it first (sales::insertSale); a refusal is an
    // InvalidInputError naming the field, and nothing is stored.
    QCoro::Task<qint64> insertSale(Sale sale, QList<SaleItem> items, std::optional<qint64> debtCustomerId,
                                   double unpaidAmount);
    // The newest `limit` sales, in the order of getSales.
    QCoro::Task<QList<Sale>> getRecentSales(int limit);

    // The sales history
    // Up to `limit` sales, newest first by stored time then id, starting
    // after `after` when given, that match `search`: trimmed and lower-cased,
    // it is found in the customer's name (any letter case), in "#" + the sale
    // id, or in the payment method; an empty text matches every sale. Each
    // with its customer's name, refunded amount and whether it is fully
    // returned by pieces.
    QCoro::Task<QList<SaleSummary>> getSalesPage(QString search, std::optional<SalePageKey> after, int limit);
    // One customer's invoices: up to `limit` of them, newest first by stored
    // time then id, after `after` when given.
    QCoro::Task<QList<Sale>> getCustomerSalesPage(qint64 customerId, std::optional<SalePageKey> after, int limit);
    // The one way a return is stored: the return, its lines, the stock put
    // back and the lowering of its sale's debt by the refund (never below 0),
    // in one transaction, after checking in it every line and amount
    // (InvalidInputError naming the field) and that no line's pieces returned
    // would pass its pieces sold nor the sale's refunds its total
    // (ReturnLimitError); nothing is stored when refused.
    QCoro::Task<StoredReturn> storeReturn(ReturnModel returnModel, QList<ReturnItem> items);
    QCoro::Task<qint64> getProductCount();
    QCoro::Task<qint64> getCustomerCount();
    // Sale id -> total refunded on it, over all sales; sales without returns are absent.
    QCoro::Task<QMap<qint64, double>> getReturnedAmountsBySale();

Q_SIGNALS:
    // The database was replaced by a restore; screens reload their data.
    void restored();

private:
    DatabaseService();
    ~DatabaseService() override;

    // Runs `work()` on the worker thread, without opening anything first.
    template <typename F>
    auto runOnWorker(F work) -> QCoro::Task<std::invoke_result_t<F>>;
    // Worker thread only: the open connection, opening the file if none is held.
    SqliteConnection& connection();
    // Worker thread only: the connection and the lock beside its file.
    void closeConnection();
    // Worker thread only: takes the lock beside `path` unless this process
    // holds it already; DatabaseInUseError when another process holds it.
    void lockFile(const QString& path);
    void backupOnWorker(const QString& destination);
    void restoreOnWorker(const QString& source);

    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

// Checks that the file at `path` is a sound database of this program: it
// opens, passes SQLite's integrity check, and holds the tables and columns the
// program reads. RestoreError (Damaged, NotThisProgram) or SqliteError when it
// does not. Opens only that file; blocks, so callers run it off the window's
// thread.
void verifyDatabaseFile(const QString& path);
