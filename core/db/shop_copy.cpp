/*
 * Copies a shop's tables between a SQLite file and a PostgreSQL server, in either direction.
 * copyShop works inside one exclusive transaction on the target. It checks that the target is
 * empty, creates the schema and copies each table of shopTables() in pages and multi-row inserts.
 * It then resets the server's sequences, rebuilds the summaries and compares counts, sums and
 * balances with the source, committing only when all agree. fileToServer copies from an online
 * backup of the live file that the service opens on its worker; serverToFile reads the server in
 * one read-only snapshot and removes the new file on failure.
 */
#include "core/db/shop_copy.h"

#include "core/db/sqlite/sqlite_backup.h"

#include "core/base/money.h"
#include "core/db/areas/ledger.h"
#include "core/db/areas/summaries.h"
#include "core/db/database_files.h"
#include "core/db/database_schema.h"
#include "core/db/database_service.h"
#include "core/db/database_worker.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/engine/sql_dialect.h"
#include "core/db/pg/pg_connection.h"
#include "core/db/sqlite/sqlite_connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

namespace shopCopy
{

namespace
{

// Rows read from the source per statement: keeps a server's answer (held
// whole by libpq) small on the largest tables.
constexpr int kPageRows = 10000;
// Parameters in one INSERT, below SQLite's limit of 32766 and the server's
// 65535; rows per INSERT follow from the table's width.
constexpr int kParametersPerInsert = 8000;
// Caps rows per statement for narrow tables: a three-column table would otherwise get 2666 rows.
constexpr int kMaxRowsPerInsert = 500;

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

struct Column
{
    QString name;
    bool money = false; // REAL columns hold amounts, rounded to the cent on the way
};

QList<Column> columnsOf(const QString& table)
{
    QList<Column> columns;
    // Columns come from the expected schema at this program's version, not from the source, so
    // both sides are read and written with the same list in the same order.
    for (const ExpectedColumn& column : expectedColumns(table, kSchemaVersion))
        columns.append({column.name, column.type == QLatin1String("REAL")});
    return columns;
}

bool hasIdColumn(const QList<Column>& columns)
{
    return std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.name == QLatin1String("id"); });
}

QString joinedNames(const QList<Column>& columns)
{
    QStringList names;
    for (const Column& column : columns)
        names << column.name;
    return names.join(QStringLiteral(", "));
}

// The value of `column` in the current row, an amount rounded to the cent.
QVariant valueOf(const DbStatement& row, int index, const Column& column)
{
    const DbType type = row.columnType(index);
    // An amount is rounded only when the cell is a number; a NULL or a text in an amount column
    // passes on as read.
    if (column.money && (type == DbType::Float || type == DbType::Integer))
        return money::round(row.columnDouble(index));
    return row.columnValue(index);
}

// Runs `visit(row)` for every row of `table`, in id order where it has ids,
// a page of rows per statement.
template <typename Visit>
void forEachRow(DbConnection& db, const QString& table, const QList<Column>& columns, Visit visit)
{
    const QString select = QStringLiteral("SELECT ") + joinedNames(columns) + QStringLiteral(" FROM ") + table;
    // Without an id there is no key to page on, so the table is read in one statement.
    if (!hasIdColumn(columns)) {
        DbStatement all = db.prepare(select);
        while (all.step())
            visit(all);
        return;
    }
    const int idIndex = static_cast<int>(
        std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.name == QLatin1String("id"); })
        - columns.begin());
    DbStatement page =
        db.prepare(select + QStringLiteral(" WHERE id > ? ORDER BY id LIMIT ") + QString::number(kPageRows));
    // Starting below every id makes the first page begin at the smallest id, negative ones
    // included.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        // Reset before rebinding so that the statement runs again with the new lower bound instead
        // of continuing its last result.
        page.reset();
        page.bind(1, after);
        int read = 0;
        while (page.step()) {
            visit(page);
            after = page.columnInt64(idIndex);
            ++read;
        }
        // A short page is the last one; a table of exactly 20000 rows reads two full pages and
        // then one empty page.
        if (read < kPageRows)
            return;
    }
}

QString insertText(const QString& table, const QList<Column>& columns, int rows)
{
    QString oneRow = QStringLiteral("(?");
    for (int i = 1; i < columns.size(); ++i)
        oneRow += QStringLiteral(", ?");
    oneRow += QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << oneRow;
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + joinedNames(columns)
        + QStringLiteral(") VALUES ") + values.join(QStringLiteral(", "));
}

qint64 copyTable(DbConnection& source, DbConnection& target, const QString& table)
{
    const QList<Column> columns = columnsOf(table);
    const int width = static_cast<int>(columns.size());
    // Rows per INSERT follow from the width: 10 columns give 800, clamped to 500; 20 columns give
    // 400; any width above 8000 still gets 1.
    const int batchRows = std::clamp(kParametersPerInsert / width, 1, kMaxRowsPerInsert);
    DbStatement batch = target.prepare(insertText(table, columns, batchRows));
    std::vector<QVariant> pending;
    pending.reserve(static_cast<size_t>(batchRows * width));
    qint64 copied = 0;

    // Binds the pending values in order as parameters 1..n, then resets so that the same statement
    // can take the next batch.
    auto flush = [&](DbStatement& insert) {
        for (size_t i = 0; i < pending.size(); ++i)
            insert.bind(static_cast<int>(i) + 1, pending[i]);
        insert.execute();
        insert.reset();
        pending.clear();
    };
    forEachRow(source, table, columns, [&](const DbStatement& row) {
        for (int i = 0; i < width; ++i)
            pending.push_back(valueOf(row, i, columns[i]));
        ++copied;
        // A batch is flushed only when full, so the prepared INSERT always gets exactly the
        // parameters it was written for.
        if (static_cast<int>(pending.size()) == batchRows * width)
            flush(batch);
    });
    // Leftover rows need an INSERT of their own size: 1234 rows in batches of 500 leave 234 for a
    // 234-row statement.
    if (!pending.empty()) {
        DbStatement tail = target.prepare(insertText(table, columns, static_cast<int>(pending.size()) / width));
        flush(tail);
    }
    return copied;
}

qint64 scalar(DbConnection& db, const QString& sql)
{
    DbStatement query = db.prepare(sql);
    // No row, or NULL in the first cell, counts as 0.
    if (!query.step() || query.columnIsNull(0))
        return 0;
    return query.columnInt64(0);
}

qint64 rowCount(DbConnection& db, const QString& table)
{
    // A table missing on one side counts as 0 rows there, so an older source without a table
    // compares equal to an empty target table.
    return hasTable(db, table) ? scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + table) : 0;
}

// The sum of a column in whole cents (an amount) or as it is (pieces).
qint64 columnSum(DbConnection& db, const QString& table, const QString& column, bool money)
{
    if (!hasTable(db, table))
        return 0;
    // Amounts are summed as whole cents in each engine's own SQL, so both sides compare integers
    // and not floating sums.
    const QString value = money ? dialect::cents(db.engine(), column) : column;
    return scalar(
        db, QStringLiteral("SELECT CAST(COALESCE(SUM(") + value + QStringLiteral("), 0) AS BIGINT) FROM ") + table);
}

void sameFigure(const QString& what, qint64 source, qint64 target)
{
    if (source != target) {
        throw CopyMismatchError(utf8(what + QStringLiteral(": source ") + QString::number(source)
                                     + QStringLiteral(", target ") + QString::number(target)));
    }
}

QString inCents(qint64 cents)
{
    return QString::number(money::fromCents(cents), 'f', 2);
}

// Every figure the shop reads from both sides, compared; the first that
// differs throws.
void compare(DbConnection& source, DbConnection& target)
{
    for (const QString& table : shopTables())
        sameFigure(table + QStringLiteral(" rows"), rowCount(source, table), rowCount(target, table));
    // Every amount column and the pieces in stock and on the lines.
    for (const QString& table : shopTables()) {
        for (const Column& column : columnsOf(table)) {
            if (!column.money && column.name != QLatin1String("quantity"))
                continue;
            const qint64 from = columnSum(source, table, column.name, column.money);
            const qint64 to = columnSum(target, table, column.name, column.money);
            // An amount mismatch is reported in currency with two decimals; other sums fall
            // through to sameFigure, which reports plain numbers.
            if (from != to && column.money) {
                throw CopyMismatchError(utf8(table + QLatin1Char('.') + column.name + QStringLiteral(" sum: source ")
                                             + inCents(from) + QStringLiteral(", target ") + inCents(to)));
            }
            sameFigure(table + QLatin1Char('.') + column.name + QStringLiteral(" sum"), from, to);
        }
    }
    // What every customer owes, as the ledger computes it.
    const QMap<qint64, double> before =
        hasTable(source, QStringLiteral("debts")) ? ledger::getAllDebtBalances(source) : QMap<qint64, double>();
    const QMap<qint64, double> after = ledger::getAllDebtBalances(target);
    // The union of customers from both sides, sorted and without repeats.
    QList<qint64> customers = before.keys() + after.keys();
    std::sort(customers.begin(), customers.end());
    customers.erase(std::unique(customers.begin(), customers.end()), customers.end());
    for (qint64 customer : customers) {
        // A customer missing from one map reads as 0 there, and both balances are turned into
        // cents before the comparison.
        const qint64 from = money::toCents(before.value(customer));
        const qint64 to = money::toCents(after.value(customer));
        if (from != to) {
            throw CopyMismatchError(utf8(QStringLiteral("balance of customer ") + QString::number(customer)
                                         + QStringLiteral(": source ") + inCents(from) + QStringLiteral(", target ")
                                         + inCents(to)));
        }
    }
    // The running summaries against the target's own base tables.
    const dialect::Engine engine = target.engine();
    // These checks use only the target: the rebuilt summaries must agree with the rows copied into
    // it.
    sameFigure(QStringLiteral("summary_day sales_count against sales rows"),
               scalar(target, QStringLiteral("SELECT COUNT(*) FROM sales")),
               scalar(target, QStringLiteral("SELECT CAST(COALESCE(SUM(sales_count), 0) AS BIGINT) FROM summary_day")));
    sameFigure(QStringLiteral("summary_day revenue against sales total_amount (cents)"),
               scalar(target,
                      QStringLiteral("SELECT CAST(COALESCE(SUM(")
                          + dialect::cents(engine, QStringLiteral("total_amount"))
                          + QStringLiteral("), 0) AS BIGINT) FROM sales")),
               scalar(target, QStringLiteral("SELECT CAST(COALESCE(SUM(revenue), 0) AS BIGINT) FROM summary_day")));
    sameFigure(QStringLiteral("summary_day returns against returns total_amount (cents)"),
               scalar(target,
                      QStringLiteral("SELECT CAST(COALESCE(SUM(")
                          + dialect::cents(engine, QStringLiteral("total_amount"))
                          + QStringLiteral("), 0) AS BIGINT) FROM returns")),
               scalar(target, QStringLiteral("SELECT CAST(COALESCE(SUM(returns), 0) AS BIGINT) FROM summary_day")));
    sameFigure(QStringLiteral("summary_product pieces against sale_items quantity"),
               scalar(target, QStringLiteral("SELECT CAST(COALESCE(SUM(quantity), 0) AS BIGINT) FROM sale_items")),
               scalar(target, QStringLiteral("SELECT CAST(COALESCE(SUM(pieces), 0) AS BIGINT) FROM summary_product")));
}

// Each identity continues after the highest id copied (at 1 when none was).
void resetSequences(DbConnection& server)
{
    for (const QString& table : shopTables()) {
        if (!hasIdColumn(columnsOf(table)))
            continue;
        // With ids up to 57, setval(…, 57, true) makes the next id 58; with none, setval(…, 1,
        // false) makes it 1.
        server.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), GREATEST(MAX(id), 1), "
                                   "MAX(id) IS NOT NULL) FROM %1")
                        .arg(table));
    }
}

void requireEmptyFile(const QString& filePath)
{
    const QFileInfo info(filePath);
    // A missing file or an empty regular file is accepted; a directory or any file holding bytes
    // is refused.
    if (info.exists() && (!info.isFile() || info.size() > 0))
        throw TargetNotEmptyError(utf8(filePath + QStringLiteral(" exists and is not empty")));
}

void checkIntegrity(DbConnection& db)
{
    DbStatement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (check.step()) {
        const QString line = check.columnText(0);
        if (line != QLatin1String("ok"))
            problems << line;
    }
    // Only the first three problem lines go into the message.
    if (!problems.isEmpty())
        throw std::runtime_error("integrity check failed: " + utf8(problems.mid(0, 3).join(QStringLiteral("; "))));
}

void tell(const Progress& progress, const QString& line)
{
    if (progress)
        progress(line);
}

} // namespace

const QStringList& shopTables()
{
    static const QStringList tables = {
        QStringLiteral("products"),     QStringLiteral("product_variants"),
        QStringLiteral("customers"),    QStringLiteral("sales"),
        QStringLiteral("sale_items"),   QStringLiteral("returns"),
        QStringLiteral("return_items"), QStringLiteral("suppliers"),
        QStringLiteral("purchases"),    QStringLiteral("purchase_items"),
        QStringLiteral("debts"),        QStringLiteral("debt_payments"),
        QStringLiteral("tills"),        QStringLiteral("settings"),
    };
    return tables;
}

QString backupPathFor(const QString& filePath, const QDateTime& at)
{
    // The backup sits beside the live file, named after it with a suffix that carries the date and
    // time to the second.
    return filePath + QStringLiteral(".before-migrate-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

void backupLiveFile(const QString& filePath, const QString& destination)
{
    if (!QFileInfo(filePath).isFile())
        throw std::runtime_error("no file at " + utf8(filePath));
    if (QFileInfo::exists(destination))
        throw std::runtime_error(utf8(destination) + " exists already");
    try {
        // The live file is opened read-only, so the copy does not change it.
        SqliteConnection source(filePath, SQLITE_OPEN_READONLY);
        SqliteConnection copy(destination);
        copyDatabase(source, copy);
        // The copied header may say WAL; the copy stands alone.
        copy.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        // An existing destination was refused above, so on failure only the files this call
        // created are removed before the error is rethrown.
        for (const QString& file : databaseFiles::ownFiles(destination))
            QFile::remove(file);
        throw;
    }
}

void requireEmptyServer(DbConnection& server)
{
    // Any table in the current schema counts, not only shop tables, and the error names up to five
    // of them.
    DbStatement tables = server.prepare(QStringLiteral(
        "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema() ORDER BY tablename"));
    QStringList present;
    while (tables.step())
        present << tables.columnText(0);
    if (!present.isEmpty()) {
        throw TargetNotEmptyError("the server's database is not empty (it holds "
                                  + utf8(present.mid(0, 5).join(QStringLiteral(", ")))
                                  + (present.size() > 5 ? ", ..." : "") + ")");
    }
}

Outcome copyShop(DbConnection& source, DbConnection& target, const Progress& progress)
{
    QElapsedTimer clock;
    clock.start();
    Outcome outcome;
    // The transaction is committed only at the end, after compare() has passed; a throw anywhere
    // before that leaves it uncommitted.
    DbTransaction transaction(target, DbTransaction::Mode::Exclusive);
    if (target.isPostgres()) {
        requireEmptyServer(target);
        prepareServerDatabase(target);
    } else {
        if (hasTable(target, QStringLiteral("sales")))
            throw TargetNotEmptyError("the target file already holds a shop");
        // Reached only when the target is not a server, which this code takes to be a
        // SqliteConnection.
        createSchema(static_cast<SqliteConnection&>(target));
    }
    for (const QString& table : shopTables()) {
        // An upgraded older file may lack a table a new one has (settings).
        const qint64 rows = hasTable(source, table) ? copyTable(source, target, table) : 0;
        outcome.tables.append({table, rows});
        outcome.rows += rows;
        tell(progress,
             QStringLiteral("%1: %2 rows (%3 s)").arg(table).arg(rows).arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    }
    if (target.isPostgres()) {
        // Ids were copied with explicit values, so each identity sequence is moved past them
        // before any later insert.
        resetSequences(target);
        // Statistics of the tables just filled, so that the summaries and
        // the checks below are planned for millions of rows, not for none.
        target.exec(QStringLiteral("ANALYZE"));
    }
    // Summaries are rebuilt from the copied rows instead of being copied, and compare() then
    // checks them against those rows.
    summaries::rebuild(target);
    tell(progress, QStringLiteral("summaries rebuilt (%1 s)").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    compare(source, target);
    tell(progress, QStringLiteral("checks passed (%1 s)").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    transaction.commit();
    outcome.seconds = clock.elapsed() / 1000.0;
    return outcome;
}

QCoro::Task<Outcome> fileToServer(DatabaseService& service, QString filePath, PgAddress target, Progress progress)
{
    {
        // Checked first, on a short-lived connection, so that a non-empty server is refused before
        // the backup is written.
        PgConnection server(target);
        requireEmptyServer(server);
    }
    const QString copyPath = backupPathFor(filePath, QDateTime::currentDateTime());
    backupLiveFile(filePath, copyPath);
    tell(progress, QStringLiteral("online backup written to %1").arg(copyPath));

    // The service's current target is saved so that it can be put back whatever the outcome.
    const DatabaseTarget before = service.target();
    service.setDatabasePath(copyPath);
    std::exception_ptr failure;
    Outcome outcome;
    // A failure is caught and kept because co_await may not appear in a handler, and closeDb and
    // setTarget must still run.
    try {
        // Opening the copy brings it to the current schema as the program
        // does; the copy runs on the service's worker, which holds it.
        auto job = service.run([target, progress](DbConnection& file) {
            checkIntegrity(file);
            tell(progress, QStringLiteral("backup opened at schema %1, integrity ok").arg(kSchemaVersion));
            // The server connection is opened on the worker's thread and lives only for this copy.
            PgConnection server(target);
            return copyShop(file, server, progress);
        });
        outcome = co_await job;
    } catch (...) {
        failure = std::current_exception();
    }
    auto closing = service.closeDb();
    co_await closing;
    service.setTarget(before);
    if (failure)
        std::rethrow_exception(failure);
    outcome.backupPath = copyPath;
    co_return outcome;
}

Outcome serverToFile(const PgAddress& source, const QString& filePath, const Progress& progress)
{
    requireEmptyFile(filePath);
    PgConnection server(source);
    // A server without a schema version holds no shop and is refused before the file is touched.
    if (!serverSchemaVersion(server))
        throw std::runtime_error("the server's database holds no shop (" + utf8(server.describe()) + ")");
    // Brought up to date as a till would, then read in one snapshot.
    prepareServerDatabase(server);
    // Repeatable read: every table is read from the same snapshot, even if other sessions write
    // meanwhile.
    server.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    try {
        Outcome outcome;
        {
            // The file connection closes at the end of this block, before the server's COMMIT and
            // before a failure removes the file.
            SqliteConnection file(filePath);
            configureConnection(file, QStringLiteral("WAL"));
            outcome = copyShop(server, file, progress);
        }
        server.exec(QStringLiteral("COMMIT"));
        return outcome;
    } catch (...) {
        // The file was new or empty: nothing of it is worth keeping.
        for (const QString& file : databaseFiles::ownFiles(filePath))
            QFile::remove(file);
        throw;
    }
}

} // namespace shopCopy
