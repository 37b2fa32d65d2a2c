#pragma once
// Moves a shop from its file to a PostgreSQL server, or from a server back
// to a file (sorvan-db migrate). The file is never read live: an online
// backup is taken beside it first and that copy is opened as the program
// opens a file, so it is brought to the current schema by the program's own
// steps. The target must be empty; its schema, every row of the shop's
// tables (ids kept, money rounded to the cent), the id sequences and the
// running summaries are written in one transaction, and the figures of both
// sides are compared inside it before it commits: a mismatch or a failure
// leaves the target as it was.
#include "core/db/pg/pg_address.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>

class DatabaseService;
class DbConnection;

namespace shopCopy
{

// The target already holds something: nothing was written.
class TargetNotEmptyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A figure of the target differs from the source's after the copy (a count,
// a sum, a customer's balance, a summary); what() names the table and both
// figures. The copy was rolled back.
class CopyMismatchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TableCount
{
    QString table;
    qint64 rows = 0;
};

struct Outcome
{
    QList<TableCount> tables;
    qint64 rows = 0;
    // From the start of the transaction to its commit, checks included.
    double seconds = 0;
    // The online copy of the file taken first (file to server only).
    QString backupPath;
};

// Hears a line after each stage ("sales: 1000000 rows").
using Progress = std::function<void(const QString& line)>;

// The shop's tables in the order they are copied.
const QStringList& shopTables();

// "<file>.before-migrate-<yyyyMMdd-HHmmss>" beside the file.
QString backupPathFor(const QString& filePath, const QDateTime& at);
// A consistent copy of the file at `filePath` written to `destination` with
// SQLite's online backup; the file is opened read-only and may be in use by
// the program meanwhile.
void backupLiveFile(const QString& filePath, const QString& destination);

// Throws TargetNotEmptyError when the server database holds any table.
void requireEmptyServer(DbConnection& server);

// Copies the shop in `source` (at the current schema) into the empty
// `target`, which gets its schema first, all in one transaction of the
// target, checked before it commits. TargetNotEmptyError,
// CopyMismatchError, or the engine's error; the target is unchanged then.
Outcome copyShop(DbConnection& source, DbConnection& target, const Progress& progress = {});

// The shop's file to the empty server database: refuses a non-empty one
// before anything is written, takes the online backup, opens it through
// `service` (which is pointed back where it was afterwards), checks its
// integrity and copies it. The backup stays beside the file.
QCoro::Task<Outcome> fileToServer(DatabaseService& service, QString filePath, PgAddress target, Progress progress = {});

// The shop on the server to a new file at `filePath` (none there, or an empty
// one). The server is read in one snapshot. A failure removes the new file.
Outcome serverToFile(const PgAddress& source, const QString& filePath, const Progress& progress = {});

} // namespace shopCopy
