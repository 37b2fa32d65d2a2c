// Read-only figures for the dashboard, the reports screen and the workbook.
// Periods compare the ISO-8601 texts of their ends with created_at, both
// ends included.
#include "services/database_service.h"

#include "models/record_support.h"
#include "services/sqlite/record_reader.h"

// The work lambdas capture by reference: this coroutine's frame keeps the
// arguments alive until the worker has finished with them. Tasks are named
// before they are awaited because g++ 12 destroys temporaries of a co_await
// expression twice; a lambda holding only references is safe either way.

namespace {

QList<QVariantMap> readRows(SqliteStatement& statement)
{
    QList<QVariantMap> rows;
    while (statement.step())
        rows.append(statement.rowMap());
    return rows;
}

int countRows(SqliteConnection& db, const QString& sql)
{
    SqliteStatement select = db.prepare(sql);
    select.step();
    return int(select.columnInt64(0));
}

} // namespace

QCoro::Task<QVariantMap> DatabaseService::getSalesSummary()
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT COUNT(*) AS sales_count, COALESCE(SUM(total_amount), 0) AS total_revenue FROM sales"));
        select.step();
        return QVariantMap{{QStringLiteral("sales_count"), select.columnDouble(0)},
                           {QStringLiteral("total_revenue"), select.columnDouble(1)}};
    });
    co_return co_await std::move(task);
}

QCoro::Task<double> DatabaseService::getTotalProfit()
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT COALESCE(SUM(si.unit_price * si.quantity - p.cost * si.quantity), 0) AS profit "
            "FROM sale_items si LEFT JOIN products p ON si.product_id = p.id"));
        select.step();
        return select.columnDouble(0);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QVariantMap> DatabaseService::getProfitRange(QDateTime start, QDateTime end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT COALESCE((SELECT SUM(r.total_amount) FROM returns r WHERE r.created_at BETWEEN ? AND ?), 0) "
            "AS total_returns, "
            "COALESCE(SUM((si.unit_price - COALESCE(p.cost, 0)) * si.quantity), 0) AS gross_profit "
            "FROM sale_items si JOIN sales s ON si.sale_id = s.id LEFT JOIN products p ON si.product_id = p.id "
            "WHERE s.created_at BETWEEN ? AND ?"));
        select.bindAll(from, to, from, to);
        select.step();
        const double totalReturns = select.columnDouble(0);
        const double grossProfit = select.columnDouble(1);
        return QVariantMap{{QStringLiteral("gross_profit"), grossProfit},
                           {QStringLiteral("total_returns"), totalReturns},
                           {QStringLiteral("net_profit"), grossProfit - totalReturns}};
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<QPair<QString, double>>> DatabaseService::getDailySalesRange(QDateTime start, QDateTime end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    const QDate firstDay = start.toLocalTime().date();
    const QDate lastDay = end.toLocalTime().date();
    auto task = run([&](SqliteConnection& db) {
        auto dayKey = [](const QDate& day) { return records::isoTimestamp(QDateTime(day, QTime(0, 0))); };

        QList<QPair<QString, double>> days;
        QHash<QString, qsizetype> position;
        for (QDate day = firstDay; day.isValid() && day <= lastDay; day = day.addDays(1)) {
            position.insert(dayKey(day), days.size());
            days.append({dayKey(day), 0.0});
        }

        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT date(created_at) AS day, SUM(total_amount) AS total FROM sales "
            "WHERE created_at BETWEEN ? AND ? GROUP BY day"));
        select.bindAll(from, to);
        while (select.step()) {
            const QDate day = QDate::fromString(select.columnText(0), Qt::ISODate);
            if (!day.isValid())
                continue;
            const QString key = dayKey(day);
            const double total = select.columnDouble(1);
            if (auto found = position.constFind(key); found != position.cend()) {
                days[*found].second = total;
            } else {
                position.insert(key, days.size());
                days.append({key, total});
            }
        }
        return days;
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<Sale>> DatabaseService::getSalesByDateRange(QDateTime start, QDateTime end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT * FROM sales WHERE created_at BETWEEN ? AND ? ORDER BY created_at DESC, id DESC"));
        select.bindAll(from, to);
        return readAll<Sale>(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<QVariantMap>> DatabaseService::rawTopProducts(QString start, QString end)
{
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT si.product_name, SUM(si.quantity) AS total_qty, SUM(si.unit_price * si.quantity) AS total_revenue "
            "FROM sale_items si JOIN sales s ON si.sale_id = s.id WHERE s.created_at BETWEEN ? AND ? "
            "GROUP BY si.product_name ORDER BY total_qty DESC LIMIT 10"));
        select.bindAll(start, end);
        return readRows(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QList<QVariantMap>> DatabaseService::getMonthlySalesBySeller(QDateTime start, QDateTime end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    auto task = run([&](SqliteConnection& db) {
        // The returns of a sale count whatever their own date.
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT s.seller_name AS seller_name, COUNT(*) AS sale_count, SUM(s.total_amount) AS total_sales, "
            "COALESCE(SUM((SELECT SUM(r.total_amount) FROM returns r WHERE r.sale_id = s.id)), 0.0) "
            "AS total_returns "
            "FROM sales s WHERE s.created_at BETWEEN ? AND ? AND s.seller_name != '' "
            "GROUP BY s.seller_name ORDER BY total_sales DESC"));
        select.bindAll(from, to);
        return readRows(select);
    });
    co_return co_await std::move(task);
}

QCoro::Task<QMap<qint64, double>> DatabaseService::getReturnsBySale(QDateTime start, QDateTime end)
{
    const QString from = records::isoTimestamp(start);
    const QString to = records::isoTimestamp(end);
    auto task = run([&](SqliteConnection& db) {
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT sale_id, COALESCE(SUM(total_amount), 0) AS total FROM returns "
            "WHERE created_at BETWEEN ? AND ? GROUP BY sale_id"));
        select.bindAll(from, to);
        QMap<qint64, double> amounts;
        while (select.step())
            amounts.insert(select.columnInt64(0), select.columnDouble(1));
        return amounts;
    });
    co_return co_await std::move(task);
}

QCoro::Task<int> DatabaseService::getProductCount()
{
    auto task = run([&](SqliteConnection& db) {
        return countRows(db, QStringLiteral("SELECT COUNT(*) FROM products"));
    });
    co_return co_await std::move(task);
}

QCoro::Task<int> DatabaseService::getCustomerCount()
{
    auto task = run([&](SqliteConnection& db) {
        return countRows(db, QStringLiteral("SELECT COUNT(*) FROM customers"));
    });
    co_return co_await std::move(task);
}
