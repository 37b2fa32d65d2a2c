#include "core/db/database_schema.h"

#include "core/db/areas/summaries.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/engine/sql_dialect.h"
#include "core/db/sqlite/sqlite_connection.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <optional>
#include <string>

namespace
{

const char* const kProducts = R"(CREATE TABLE products (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  description TEXT DEFAULT '',
  price REAL NOT NULL,
  cost REAL DEFAULT 0,
  quantity INTEGER DEFAULT 0,
  image_path TEXT,
  category TEXT DEFAULT '',
  barcode TEXT DEFAULT '',
  created_at TEXT NOT NULL
))";

const char* const kCustomers = R"(CREATE TABLE customers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT DEFAULT '',
  email TEXT DEFAULT '',
  address TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  created_at TEXT NOT NULL
))";

const char* const kSales = R"(CREATE TABLE sales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER,
  total_amount REAL NOT NULL,
  discount REAL DEFAULT 0,
  tax REAL DEFAULT 0,
  payment_method TEXT DEFAULT 'نقدي',
  notes TEXT DEFAULT '',
  seller_name TEXT DEFAULT '',
  created_at TEXT NOT NULL,
  amount_paid REAL,
  created_utc_us INTEGER NOT NULL DEFAULT 0,
  till_code TEXT NOT NULL DEFAULT 'A',
  receipt_no INTEGER,
  sale_uuid TEXT,
  FOREIGN KEY (customer_id) REFERENCES customers(id)
))";

const char* const kSaleItems = R"(CREATE TABLE sale_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_id INTEGER NOT NULL,
  product_id INTEGER NOT NULL,
  product_name TEXT DEFAULT '',
  quantity INTEGER NOT NULL,
  unit_price REAL NOT NULL,
  variant_id INTEGER,
  size TEXT DEFAULT '',
  color TEXT DEFAULT '',
  FOREIGN KEY (sale_id) REFERENCES sales(id),
  FOREIGN KEY (product_id) REFERENCES products(id)
))";

const char* const kProductVariants = R"(CREATE TABLE product_variants (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER NOT NULL,
  size TEXT DEFAULT '',
  color TEXT DEFAULT '',
  quantity INTEGER DEFAULT 0,
  FOREIGN KEY (product_id) REFERENCES products(id)
))";

const char* const kReturns = R"(CREATE TABLE returns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_id INTEGER NOT NULL,
  customer_id INTEGER,
  total_amount REAL NOT NULL,
  notes TEXT DEFAULT '',
  created_at TEXT NOT NULL,
  FOREIGN KEY (sale_id) REFERENCES sales(id)
))";

const char* const kReturnItems = R"(CREATE TABLE return_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  return_id INTEGER NOT NULL,
  sale_item_id INTEGER NOT NULL,
  product_id INTEGER NOT NULL,
  variant_id INTEGER,
  product_name TEXT DEFAULT '',
  size TEXT DEFAULT '',
  color TEXT DEFAULT '',
  quantity INTEGER NOT NULL,
  unit_price REAL NOT NULL,
  FOREIGN KEY (return_id) REFERENCES returns(id)
))";

const char* const kSuppliers = R"(CREATE TABLE suppliers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT DEFAULT '',
  address TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  created_at TEXT NOT NULL
))";

const char* const kPurchases = R"(CREATE TABLE purchases (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  supplier_id INTEGER,
  total_amount REAL NOT NULL,
  notes TEXT DEFAULT '',
  created_at TEXT NOT NULL,
  FOREIGN KEY (supplier_id) REFERENCES suppliers(id)
))";

const char* const kPurchaseItems = R"(CREATE TABLE purchase_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  purchase_id INTEGER NOT NULL,
  product_id INTEGER NOT NULL,
  variant_id INTEGER,
  product_name TEXT DEFAULT '',
  size TEXT DEFAULT '',
  color TEXT DEFAULT '',
  quantity INTEGER NOT NULL,
  unit_cost REAL NOT NULL,
  FOREIGN KEY (purchase_id) REFERENCES purchases(id)
))";

const char* const kDebts = R"(CREATE TABLE debts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER NOT NULL,
  sale_id INTEGER,
  amount REAL NOT NULL,
  remaining REAL NOT NULL,
  created_at TEXT NOT NULL,
  FOREIGN KEY (customer_id) REFERENCES customers(id)
))";

const char* const kDebtPayments = R"(CREATE TABLE debt_payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  debt_id INTEGER NOT NULL,
  amount REAL NOT NULL,
  created_at TEXT NOT NULL,
  FOREIGN KEY (debt_id) REFERENCES debts(id)
))";

// Each till's last receipt number, taken and raised inside the sale's
// transaction, so a till's numbers run without a gap.
const char* const kTills = R"(CREATE TABLE tills (
  code TEXT PRIMARY KEY,
  last_receipt_no INTEGER NOT NULL DEFAULT 0
))";

const char* const kSettings = R"(CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT
))";

// The running summaries of the sales figures (kept by the data layer's
// summaries), created where missing on every open.
const SummaryTable kSummaryTables[] = {
    {"summary_day",
     "CREATE TABLE IF NOT EXISTS summary_day (day TEXT PRIMARY KEY, sales_count INTEGER NOT NULL, "
     "revenue INTEGER NOT NULL, returns INTEGER NOT NULL)"},
    {"summary_day_product",
     "CREATE TABLE IF NOT EXISTS summary_day_product (day TEXT NOT NULL, product_id INTEGER, product_name TEXT, "
     "lines INTEGER NOT NULL, pieces INTEGER NOT NULL, revenue INTEGER NOT NULL, "
     "PRIMARY KEY (day, product_id, product_name))"},
    {"summary_month_product",
     "CREATE TABLE IF NOT EXISTS summary_month_product (month TEXT NOT NULL, product_id INTEGER, product_name TEXT, "
     "lines INTEGER NOT NULL, pieces INTEGER NOT NULL, revenue INTEGER NOT NULL, "
     "PRIMARY KEY (month, product_id, product_name))"},
    {"summary_day_seller",
     "CREATE TABLE IF NOT EXISTS summary_day_seller (day TEXT NOT NULL, seller_name TEXT NOT NULL, "
     "sales_count INTEGER NOT NULL, revenue INTEGER NOT NULL, returns INTEGER NOT NULL, "
     "PRIMARY KEY (day, seller_name))"},
    {"summary_product",
     "CREATE TABLE IF NOT EXISTS summary_product (product_id INTEGER PRIMARY KEY, pieces INTEGER NOT NULL, "
     "revenue INTEGER NOT NULL)"},
    {"summary_marker",
     "CREATE TABLE IF NOT EXISTS summary_marker (id INTEGER PRIMARY KEY CHECK (id = 1), "
     "sales_count INTEGER NOT NULL, sales_max_id INTEGER NOT NULL, items_count INTEGER NOT NULL, "
     "items_max_id INTEGER NOT NULL, returns_count INTEGER NOT NULL, returns_max_id INTEGER NOT NULL)"},
};

// The tables a migration adds, in the order they are created, with the
// version that first has them.
struct TableStep
{
    int version;
    const char* sql;
};

const TableStep kAddedTables[] = {
    {2, kProductVariants}, {3, kReturns}, {3, kReturnItems},  {4, kSuppliers}, {4, kPurchases},
    {4, kPurchaseItems},   {5, kDebts},   {5, kDebtPayments}, {9, kTills},
};

// The instant a sale was stamped, in microseconds since 1970-01-01 UTC, from
// its created_at text (local wall time, "YYYY-MM-DDTHH:MM:SS" and up to six
// fraction digits) as SQLite's own zone rules read it; 0 for a text that is
// no time. `%1` is the column holding the text. In an hour the clocks repeat
// the text alone cannot tell the first pass from the second: such an old row
// gets one of the two instants.
const char* const kInstantOfLocalText =
    "COALESCE(CAST(strftime('%s', substr(%1, 1, 19), 'utc') AS INTEGER) * 1000000"
    " + CASE WHEN substr(%1, 20, 1) = '.' THEN CAST(substr(substr(%1, 21) || '000000', 1, 6) AS INTEGER)"
    " ELSE 0 END, 0)";

QString instantOfLocalText(const QString& column)
{
    return QString::fromLatin1(kInstantOfLocalText).arg(column);
}

// The columns a migration adds to a table that existed before: the one list
// both the upgrade and the check of a restored file read. `fill` is the value
// existing rows get (an expression over the row) where the DEFAULT is not it.
struct ColumnStep
{
    int version;
    const char* table;
    const char* column;
    const char* definition;
    QString (*fill)() = nullptr;
};

QString saleInstantFromText()
{
    return instantOfLocalText(QStringLiteral("created_at"));
}

const ColumnStep kAddedColumns[] = {
    {2, "sale_items", "variant_id", "variant_id INTEGER"},
    {2, "sale_items", "size", "size TEXT DEFAULT ''"},
    {2, "sale_items", "color", "color TEXT DEFAULT ''"},
    {6, "sales", "seller_name", "seller_name TEXT DEFAULT ''"},
    // What the customer handed over at the checkout; NULL where nothing was typed.
    {7, "sales", "amount_paid", "amount_paid REAL"},
    // The sale's instant, the history's order: the wall-time text repeats
    // itself in the hour the clocks go back.
    {8, "sales", "created_utc_us", "created_utc_us INTEGER NOT NULL DEFAULT 0", saleInstantFromText},
    // Receipt numbers per till; the sales before them are till "A"'s, numbered
    // in the order they were stored (numberEarlierSales).
    {9, "sales", "till_code", "till_code TEXT NOT NULL DEFAULT 'A'"},
    {9, "sales", "receipt_no", "receipt_no INTEGER"},
    // The id a till makes for a sale, so that a confirmation sent twice is
    // stored once.
    {9, "sales", "sale_uuid", "sale_uuid TEXT"},
};

// The sales of a file from before receipt numbers get till "A"'s numbers
// 1, 2, 3 ... in the order they were stored, and the till goes on from the
// last.
void numberEarlierSales(DbConnection& connection)
{
    connection.exec(QStringLiteral(
        "UPDATE sales SET receipt_no = numbered.n FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY id) AS n FROM sales) "
        "AS numbered WHERE sales.id = numbered.id"));
    // SQLite's parser needs a WHERE before ON CONFLICT in INSERT ... SELECT.
    connection.exec(QStringLiteral("INSERT INTO tills (code, last_receipt_no) SELECT 'A', COUNT(*) FROM sales "
                                   "WHERE true ON CONFLICT (code) DO UPDATE SET last_receipt_no = excluded.last_receipt_no"));
}

// Indexes later versions replaced; an upgraded file drops them.
const char* const kRetiredIndexes[] = {"idx_sales_customer_created", "idx_sales_payment_created"};

struct IndexDefinition
{
    const char* table;
    const char* sql;
};

const IndexDefinition kIndexes[] = {
    // Periods and day keys read the wall-time text; lists are in the order of
    // the instants.
    {"sales", "CREATE INDEX IF NOT EXISTS idx_sales_created_at ON sales(created_at)"},
    {"sales", "CREATE INDEX IF NOT EXISTS idx_sales_instant ON sales(created_utc_us)"},
    {"sales", "CREATE INDEX IF NOT EXISTS idx_sales_customer_id ON sales(customer_id)"},
    // One sale per id a till made; one number per till. Both refuse a second
    // row rather than only find the first.
    {"sales", "CREATE UNIQUE INDEX IF NOT EXISTS idx_sales_uuid ON sales(sale_uuid)"},
    {"sales", "CREATE UNIQUE INDEX IF NOT EXISTS idx_sales_till_receipt ON sales(till_code, receipt_no)"},
    // The sales history's search reads a customer's or a payment method's
    // sales in time order from these, and the distinct methods by seeks.
    {"sales", "CREATE INDEX IF NOT EXISTS idx_sales_customer_instant ON sales(customer_id, created_utc_us)"},
    {"sales", "CREATE INDEX IF NOT EXISTS idx_sales_payment_instant ON sales(payment_method, created_utc_us)"},
    {"sale_items", "CREATE INDEX IF NOT EXISTS idx_sale_items_sale_id ON sale_items(sale_id)"},
    // Covers the all-time profit: the product's lines and their amounts are
    // read from the index alone.
    {"sale_items",
     "CREATE INDEX IF NOT EXISTS idx_sale_items_product_amounts ON sale_items(product_id, unit_price, quantity)"},
    {"returns", "CREATE INDEX IF NOT EXISTS idx_returns_sale_id ON returns(sale_id)"},
    {"returns", "CREATE INDEX IF NOT EXISTS idx_returns_created_at ON returns(created_at)"},
    {"return_items", "CREATE INDEX IF NOT EXISTS idx_return_items_return_id ON return_items(return_id)"},
    // Pieces returned of a sale line: the history's badges, the return's limits.
    {"return_items", "CREATE INDEX IF NOT EXISTS idx_return_items_sale_item_id ON return_items(sale_item_id)"},
    {"debts", "CREATE INDEX IF NOT EXISTS idx_debts_customer_id ON debts(customer_id)"},
    {"debts", "CREATE INDEX IF NOT EXISTS idx_debts_sale_id ON debts(sale_id)"},
    {"debt_payments", "CREATE INDEX IF NOT EXISTS idx_debt_payments_debt_id ON debt_payments(debt_id)"},
    {"product_variants", "CREATE INDEX IF NOT EXISTS idx_product_variants_product_id ON product_variants(product_id)"},
    {"purchases", "CREATE INDEX IF NOT EXISTS idx_purchases_supplier_id ON purchases(supplier_id)"},
    // A supplier's history, newest first, paged by (created_at, id).
    {"purchases", "CREATE INDEX IF NOT EXISTS idx_purchases_supplier_created ON purchases(supplier_id, created_at)"},
    {"purchase_items", "CREATE INDEX IF NOT EXISTS idx_purchase_items_purchase_id ON purchase_items(purchase_id)"},
    {"products", "CREATE INDEX IF NOT EXISTS idx_products_name_nocase ON products(name COLLATE NOCASE)"},
    {"products", "CREATE INDEX IF NOT EXISTS idx_products_quantity ON products(quantity)"},
    // The till: a scan looks the code up; a category's page and the list of
    // categories walk (category, name).
    {"products", "CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode)"},
    {"products", "CREATE INDEX IF NOT EXISTS idx_products_category_name ON products(category, name COLLATE NOCASE)"},
    // The checkout's customer choice reads the first matches by name; the
    // customers and suppliers lists walk their pages on these.
    {"customers", "CREATE INDEX IF NOT EXISTS idx_customers_name_nocase ON customers(name COLLATE NOCASE)"},
    {"suppliers", "CREATE INDEX IF NOT EXISTS idx_suppliers_name_nocase ON suppliers(name COLLATE NOCASE)"},
};

// "products" from "CREATE TABLE products (".
QString tableName(const char* createSql)
{
    return QString::fromUtf8(createSql).section(QLatin1Char(' '), 2, 2);
}

void run(SqliteConnection& connection, const char* sql)
{
    connection.exec(QString::fromUtf8(sql));
}

QSet<QString> existingTables(SqliteConnection& connection)
{
    QSet<QString> names;
    DbStatement statement = connection.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (statement.step())
        names.insert(statement.columnText(0));
    return names;
}

} // namespace

void createTables(SqliteConnection& connection)
{
    for (const char* sql : {kProducts, kCustomers, kSales, kSaleItems, kProductVariants, kReturns, kReturnItems,
                            kSuppliers, kPurchases, kPurchaseItems, kDebts, kDebtPayments, kTills, kSettings}) {
        run(connection, sql);
    }
}

void createSchema(SqliteConnection& connection)
{
    DbTransaction transaction(connection, DbTransaction::Mode::Exclusive);
    createTables(connection);
    createIndexes(connection);
    connection.setUserVersion(kSchemaVersion);
    transaction.commit();
}

void upgradeSchema(SqliteConnection& connection, int oldVersion)
{
    for (const TableStep& step : kAddedTables) {
        if (oldVersion < step.version)
            run(connection, step.sql);
    }
    for (const ColumnStep& step : kAddedColumns) {
        if (oldVersion < step.version) {
            run(connection,
                (QStringLiteral("ALTER TABLE ") + QLatin1String(step.table) + QStringLiteral(" ADD COLUMN ")
                 + QLatin1String(step.definition))
                    .toUtf8()
                    .constData());
            if (step.fill) {
                connection.exec(QStringLiteral("UPDATE ") + QLatin1String(step.table) + QStringLiteral(" SET ")
                                + QLatin1String(step.column) + QStringLiteral(" = ") + step.fill());
            }
        }
    }
    if (oldVersion < 9)
        numberEarlierSales(connection);
    for (const char* index : kRetiredIndexes)
        connection.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(index));
}

void createIndexes(SqliteConnection& connection)
{
    const QSet<QString> tables = existingTables(connection);
    for (const IndexDefinition& index : kIndexes) {
        if (tables.contains(QLatin1String(index.table)))
            run(connection, index.sql);
    }
    // A sale written or re-dated by a program that knows only created_at (a
    // shop's own script, a tool) gets its instant from the text.
    if (tables.contains(QStringLiteral("sales"))) {
        const QString setInstant = QStringLiteral(" BEGIN UPDATE sales SET created_utc_us = ")
            + instantOfLocalText(QStringLiteral("NEW.created_at")) + QStringLiteral(" WHERE id = NEW.id; END");
        connection.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_instant_from_text AFTER INSERT ON sales "
                                       "WHEN NEW.created_utc_us = 0")
                        + setInstant);
        connection.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_instant_from_new_text AFTER UPDATE OF "
                                       "created_at ON sales WHEN NEW.created_utc_us = OLD.created_utc_us")
                        + setInstant);
    }
    summaries::ensure(connection);
}

void showLaterColumns(SqliteConnection& connection, int version)
{
    const QSet<QString> tables = existingTables(connection);
    QMap<QString, QStringList> added;
    for (const ColumnStep& step : kAddedColumns) {
        const QString table = QLatin1String(step.table);
        if (version >= step.version || !tables.contains(table))
            continue;
        DbStatement has = connection.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"));
        has.bindAll(table, QString::fromLatin1(step.column));
        if (has.step())
            continue;
        // The value a row gets when the column is added: its fill, its
        // DEFAULT, else NULL.
        const QString definition = QLatin1String(step.definition);
        const qsizetype at = definition.indexOf(QLatin1String(" DEFAULT "));
        const QString value = step.fill ? step.fill() : at < 0 ? QStringLiteral("NULL") : definition.mid(at + 9);
        added[table] << value + QStringLiteral(" AS ") + QLatin1String(step.column);
    }
    // A view in the temporary schema is found before the file's table of the
    // same name; the file itself is not touched.
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        run(connection,
            (QStringLiteral("CREATE TEMP VIEW ") + it.key() + QStringLiteral(" AS SELECT *, ")
             + it.value().join(QStringLiteral(", ")) + QStringLiteral(" FROM main.") + it.key())
                .toUtf8()
                .constData());
    }
}

QStringList expectedTables(int version)
{
    QStringList tables = {QStringLiteral("products"), QStringLiteral("customers"), QStringLiteral("sales"),
                          QStringLiteral("sale_items")};
    for (const TableStep& step : kAddedTables) {
        if (version >= step.version)
            tables << tableName(step.sql);
    }
    return tables;
}

QList<ExpectedColumn> expectedColumns(const QString& table, int version)
{
    // The current definitions, read back from a scratch database built from
    // the same statements a new file gets, less what later versions added.
    static const QHash<QString, QList<ExpectedColumn>> current = [] {
        QHash<QString, QList<ExpectedColumn>> columns;
        SqliteConnection scratch(QStringLiteral(":memory:"));
        createTables(scratch);
        DbStatement tables = scratch.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QStringList names;
        while (tables.step())
            names << tables.columnText(0);
        for (const QString& name : std::as_const(names)) {
            DbStatement info = scratch.prepare(QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                                              "pragma_table_info(?)"));
            info.bindAll(name);
            while (info.step()) {
                columns[name].append({info.columnText(0), info.columnText(1).toUpper(),
                                      info.columnInt(2) != 0 || info.columnInt(3) != 0});
            }
        }
        return columns;
    }();
    QList<ExpectedColumn> columns;
    for (const ExpectedColumn& column : current.value(table)) {
        bool added = false;
        for (const ColumnStep& step : kAddedColumns) {
            if (version < step.version && table == QLatin1String(step.table)
                && column.name == QLatin1String(step.column)) {
                added = true;
            }
        }
        if (!added)
            columns.append(column);
    }
    return columns;
}

QStringList layoutProblems(SqliteConnection& connection, int version)
{
    QStringList problems;
    const QSet<QString> present = existingTables(connection);
    for (const QString& table : expectedTables(version)) {
        if (!present.contains(table)) {
            problems << QStringLiteral("missing table %1").arg(table);
            continue;
        }
        QSet<QString> have;
        DbStatement info = connection.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.bindAll(table);
        while (info.step())
            have.insert(info.columnText(0));
        // Every value a record reads must be of the kind it reads: integers
        // in INTEGER columns, numbers in REAL columns, a value where the
        // column is required. The names come from the program's own schema.
        QStringList wrongKind;
        for (const ExpectedColumn& column : expectedColumns(table, version)) {
            if (!have.contains(column.name)) {
                problems << QStringLiteral("missing column %1.%2").arg(table, column.name);
                continue;
            }
            const QString quoted = QLatin1Char('"') + column.name + QLatin1Char('"');
            QString allowed;
            if (column.type == QLatin1String("INTEGER"))
                allowed = QStringLiteral("'integer'");
            else if (column.type == QLatin1String("REAL"))
                allowed = QStringLiteral("'integer', 'real'");
            else
                allowed = QStringLiteral("'text', 'integer', 'real'");
            if (!column.required)
                allowed += QStringLiteral(", 'null'");
            wrongKind << QStringLiteral("SUM(typeof(%1) NOT IN (%2)) AS %1").arg(quoted, allowed);
        }
        if (wrongKind.isEmpty())
            continue;
        DbStatement count = connection.prepare(QStringLiteral("SELECT ") + wrongKind.join(QStringLiteral(", "))
                                               + QStringLiteral(" FROM \"") + table + QLatin1Char('"'));
        if (!count.step())
            continue;
        for (int i = 0; i < count.columnCount(); ++i) {
            if (!count.columnIsNull(i) && count.columnInt64(i) > 0) {
                problems << QStringLiteral("%1 value(s) of the wrong kind in %2.%3")
                                .arg(count.columnInt64(i))
                                .arg(table, count.columnName(i));
            }
        }
    }
    return problems;
}

bool hasNoShopTable(SqliteConnection& connection)
{
    const QSet<QString> present = existingTables(connection);
    bool foreignOnly = false;
    for (const QString& name : present) {
        if (name.startsWith(QLatin1String("sqlite_")))
            continue;
        if (expectedTables(kSchemaVersion).contains(name) || name == QLatin1String("settings"))
            return false;
        foreignOnly = true;
    }
    return foreignOnly;
}

namespace
{

QString pragmaText(SqliteConnection& connection, const QString& sql)
{
    DbStatement statement = connection.prepare(sql);
    return statement.step() ? statement.columnText(0) : QString();
}

} // namespace

// Journal mode and durability of every connection to the shop's file.
// WAL with synchronous=FULL: a commit returns only once its frames are synced
// to the -wal file, so a completed sale survives a killed process and a power
// cut, at one sync per commit. A file system that refuses WAL (some network
// and FUSE mounts) leaves the file in another mode: the program says so on
// standard error and keeps a rollback journal, which synchronous=FULL makes
// just as durable. Foreign keys stay unenforced, as the data access code
// deletes dependent rows itself.
QString configureConnection(SqliteConnection& connection, const QString& requestedMode)
{
    QString mode = pragmaText(connection, QStringLiteral("PRAGMA journal_mode = ") + requestedMode).toLower();
    if (mode != requestedMode.toLower()) {
        std::fprintf(stderr, "sorvan: %s journal refused for %s (journal_mode is \"%s\"); using a rollback journal\n",
                     requestedMode.toUtf8().constData(), QFile::encodeName(connection.path()).constData(),
                     mode.toUtf8().constData());
        // Keeps a memory or off journal from standing in for a durable one.
        if (mode != QLatin1String("delete") && mode != QLatin1String("truncate") && mode != QLatin1String("persist"))
            mode = pragmaText(connection, QStringLiteral("PRAGMA journal_mode = DELETE")).toLower();
    }
    // A WAL commit is durable once the WAL is synced (FULL). With a deleted
    // rollback journal the commit is the journal's removal, which only a sync
    // of the folder makes durable (EXTRA): without it a power cut can bring
    // the journal back and the next open rolls the confirmed transaction
    // back. The other rollback modes sync the journal itself.
    connection.exec(QStringLiteral("PRAGMA synchronous = %1;")
                        .arg(mode == QLatin1String("wal") ? QLatin1String("FULL") : QLatin1String("EXTRA")));
    connection.exec(QStringLiteral("PRAGMA foreign_keys = OFF;"
                                   "PRAGMA temp_store = MEMORY;"
                                   "PRAGMA cache_size = -16000;"));
    return mode;
}

std::span<const SummaryTable> summaryTables()
{
    return kSummaryTables;
}

namespace
{

// The table that keeps a server database's schema version (a file keeps it
// in its user_version).
constexpr char kServerVersionTable[] = "sorvan_schema";
// The key of the advisory lock two tills starting at once take before
// looking at the schema, so that one sets it up and the other finds it done.
constexpr qint64 kSchemaLockKey = 0x536f7276616e; // "Sorvan"

// A statement of the file's layout as the server writes it: the same tables,
// columns, defaults and indexes. Ids are identities, reals double precision,
// integers 64-bit; names ordered without regard to Latin case go through
// nocase() in the C collation, which orders them exactly as SQLite's NOCASE
// does. Foreign keys are left out as in the file (PRAGMA foreign_keys=OFF):
// a deleted customer's sales stay and read as a walk-in's.
QString serverDdl(const char* sqliteSql)
{
    QString sql = QString::fromUtf8(sqliteSql);
    sql.replace(QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"),
                QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    static const QRegularExpression foreignKey(QStringLiteral(R"(,\s*FOREIGN KEY \([^)]*\) REFERENCES \w+\(\w+\))"));
    sql.remove(foreignKey);
    static const QRegularExpression real(QStringLiteral(R"(\bREAL\b)"));
    sql.replace(real, QStringLiteral("DOUBLE PRECISION"));
    static const QRegularExpression integer(QStringLiteral(R"(\bINTEGER\b)"));
    sql.replace(integer, QStringLiteral("BIGINT"));
    static const QRegularExpression nocase(QStringLiteral(R"((\w+) COLLATE NOCASE)"));
    sql.replace(nocase, QStringLiteral(R"(nocase(\1) COLLATE "C")"));
    return sql;
}

std::optional<int> readServerVersion(DbConnection& connection)
{
    if (!hasTable(connection, QString::fromLatin1(kServerVersionTable)))
        return std::nullopt;
    DbStatement select = connection.prepare(QStringLiteral("SELECT MAX(version) FROM ") + kServerVersionTable);
    return select.step() && !select.columnIsNull(0) ? std::optional<int>(select.columnInt(0)) : std::optional<int>(0);
}

} // namespace

QString ddlFor(const DbConnection& connection, const char* sqliteSql)
{
    return connection.isPostgres() ? serverDdl(sqliteSql) : QString::fromUtf8(sqliteSql);
}

bool hasTable(DbConnection& connection, const QString& name)
{
    DbStatement select = connection.prepare(
        connection.isPostgres()
            ? QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?")
            : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    select.bindAll(name);
    return select.step();
}

std::optional<int> serverSchemaVersion(DbConnection& connection)
{
    return readServerVersion(connection);
}

bool serverHasShopTables(DbConnection& connection)
{
    for (const QString& table : expectedTables(kSchemaVersion)) {
        if (hasTable(connection, table))
            return true;
    }
    return false;
}

void prepareServerDatabase(DbConnection& connection)
{
    DbTransaction transaction(connection);
    // Waits while another till sets the schema up; the DDL below is part of
    // this transaction, so a failure leaves nothing half made.
    DbStatement lock = connection.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    lock.bindAll(kSchemaLockKey);
    lock.step();
    lock = DbStatement();

    const std::optional<int> version = readServerVersion(connection);
    if (version && *version > kSchemaVersion) {
        throw DbError(DbErrorKind::SchemaNewer,
                      "the server's database is of schema version " + std::to_string(*version)
                          + "; this program knows up to " + std::to_string(kSchemaVersion));
    }
    if (!version && serverHasShopTables(connection))
        throw DbError(DbErrorKind::NoSchema, "the server's database holds shop tables without a schema version");
    if (!version) {
        const QStringList present = [&] {
            QStringList names;
            DbStatement tables = connection.prepare(
                QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"));
            while (tables.step())
                names << tables.columnText(0);
            return names;
        }();
        if (!present.isEmpty()) {
            throw DbError(DbErrorKind::NoSchema,
                          "the server's database holds tables of another program ("
                              + present.mid(0, 5).join(QStringLiteral(", ")).toStdString() + ")");
        }
        connection.exec(QString::fromLatin1(dialect::serverFunctions()));
        for (const char* sql : {kProducts, kCustomers, kSales, kSaleItems, kProductVariants, kReturns, kReturnItems,
                                kSuppliers, kPurchases, kPurchaseItems, kDebts, kDebtPayments, kTills, kSettings}) {
            connection.exec(serverDdl(sql));
        }
        connection.exec(QStringLiteral("CREATE TABLE ") + kServerVersionTable
                        + QStringLiteral(" (version BIGINT NOT NULL)"));
        DbStatement insert = connection.prepare(QStringLiteral("INSERT INTO ") + kServerVersionTable
                                                + QStringLiteral(" (version) VALUES (?)"));
        insert.bindAll(kSchemaVersion);
        insert.execute();
        // Only here: CREATE INDEX takes a lock on its table even when the
        // index is there, which would hold up the other tills' sales.
        for (const IndexDefinition& index : kIndexes)
            connection.exec(serverDdl(index.sql));
    }
    // Versions the server knows after this one add their steps here.
    // Makes the summaries' tables where missing and rebuilds them then.
    summaries::ensure(connection);
    transaction.commit();
}
