#pragma once
// The shop's database layout in one place: the tables of a new file, the
// steps that bring older files up to date, and the lookup indexes.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

class DbConnection;
class SqliteConnection;

// The schema version kept in the file's user_version.
constexpr int kSchemaVersion = 9;

// Creates the thirteen tables of a new file (no indexes, version untouched).
void createTables(SqliteConnection& connection);
// A complete new database for tools: tables, indexes and the current user_version.
void createSchema(SqliteConnection& connection);
// Brings a file of version 1 to 8 up to the current tables; the caller holds
// the transaction and sets the version afterwards.
void upgradeSchema(SqliteConnection& connection, int oldVersion);
// The indexes the period, per-sale and per-customer lookups need, and the
// running summaries of the sales figures (created where missing, rebuilt
// when they do not match the sales). Safe to run on every open: existing
// indexes are kept and missing tables are skipped.
void createIndexes(SqliteConnection& connection);
// For a file of an older version opened read-only, which cannot be brought
// up to date: the columns later versions added to its tables read as the
// values an upgrade would give them, through views of the connection's own
// temporary schema, so that the program's statements read the file as it is.
void showLaterColumns(SqliteConnection& connection, int version);
// A table of the running summaries of the sales figures: its name and the
// statement that creates it where it is missing.
struct SummaryTable
{
    const char* name;
    const char* sql;
};
// The summaries' tables; the last, summary_marker, records what they were
// built from.
std::span<const SummaryTable> summaryTables();
// Names of the tables a file of the given version must hold.
QStringList expectedTables(int version);

// A column of the shop's tables as the program declares it.
struct ExpectedColumn
{
    QString name;
    QString type; // "INTEGER", "REAL" or "TEXT"
    bool required = false; // NOT NULL or the primary key
};
// The columns `table` has in a file of the given version.
QList<ExpectedColumn> expectedColumns(const QString& table, int version);
// What keeps a file of the given version from being read by the program:
// missing tables, missing columns and values of the wrong storage class.
// Empty when the file is fit. Reads every row of every table.
QStringList layoutProblems(SqliteConnection& connection, int version);
// True for a database that holds tables, none of which is one of the shop's
// (another program's file).
bool hasNoShopTable(SqliteConnection& connection);
// Sets the journal (`requestedMode`, "WAL" for the shop's file) and the
// durability pragmas of a new connection, and gives the journal mode in
// force. Where the file system refuses the requested mode, a line on standard
// error says so and a rollback journal is kept. Every commit survives a power
// cut: synchronous=FULL with WAL, EXTRA (the folder synced when the journal is
// removed) with a rollback journal.
QString configureConnection(SqliteConnection& connection, const QString& requestedMode);

// A statement of the file's layout (a table, an index) in the words of the
// connection's engine.
QString ddlFor(const DbConnection& connection, const char* sqliteSql);
// Whether the database holds a table of that name (either engine).
bool hasTable(DbConnection& connection, const QString& name);

// A shop's server. Its schema version is kept in the table sorvan_schema;
// none when the table is missing.
std::optional<int> serverSchemaVersion(DbConnection& connection);
// Whether any of the shop's tables is there.
bool serverHasShopTables(DbConnection& connection);
// Brings a server database to the current schema in one transaction under an
// advisory lock, so that two tills starting at once set it up once: an empty
// database gets the functions, tables and version; an existing one its
// missing indexes and summaries. A database of a newer version is refused
// (DbError SchemaNewer), one with tables but no version (shop tables without
// it, or another program's tables) too (NoSchema); nothing is changed then.
void prepareServerDatabase(DbConnection& connection);
