#include "db_fixture.h"

#include <QCoreApplication>

TempDatabase::TempDatabase(const QString& fileName)
    : m_path(m_env.documentsDir() + QLatin1Char('/') + fileName)
{
    awaitResult(DatabaseService::instance().closeDb());
    DatabaseService::instance().setDatabasePath(m_path);
}

TempDatabase::~TempDatabase()
{
    try {
        clearInjectedFailures();
        awaitResult(DatabaseService::instance().closeDb());
    } catch (...) { }
}

void TempDatabase::exec(const QString& sql)
{
    awaitResult(DatabaseService::instance().run([sql](DbConnection& db) { db.exec(sql); }));
}

QVariant TempDatabase::scalar(const QString& sql, const QVariantList& values)
{
    return awaitResult(DatabaseService::instance().run([sql, values](DbConnection& db) {
        DbStatement statement = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        return statement.step() ? statement.columnValue(0) : QVariant();
    }));
}

QList<QVariantMap> TempDatabase::rows(const QString& sql, const QVariantList& values)
{
    return awaitResult(DatabaseService::instance().run([sql, values](DbConnection& db) {
        DbStatement statement = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        QList<QVariantMap> result;
        while (statement.step())
            result.append(statement.rowMap());
        return result;
    }));
}

void TempDatabase::failOnInsert(const QString& table, int n)
{
    // Temporary objects live on the service's connection only and never reach the file.
    const QString counter = QStringLiteral("injected_count_") + table;
    const QString trigger = QStringLiteral("injected_failure_") + table;
    exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (n INTEGER);"
                        "DELETE FROM %1; INSERT INTO %1 VALUES (0);"
                        "DROP TRIGGER IF EXISTS temp.%2;"
                        "CREATE TEMP TRIGGER %2 BEFORE INSERT ON main.%3 BEGIN "
                        "  UPDATE %1 SET n = n + 1;"
                        "  SELECT RAISE(ABORT, 'injected failure') WHERE (SELECT n FROM %1) >= %4;"
                        "END;")
             .arg(counter, trigger, table)
             .arg(n));
    m_triggers << trigger;
}

void TempDatabase::clearInjectedFailures()
{
    for (const QString& trigger : std::as_const(m_triggers))
        exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(trigger));
    m_triggers.clear();
}

void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        awaitResult(DatabaseService::instance().run([](DbConnection& ) {}));
    }
    QCoreApplication::processEvents();
}
