#pragma once
// The single gateway to the shop's database file. One worker thread owns the
// SQLite connection and runs every operation in the order they were started;
// callers on the UI thread co_await the result. The operations themselves
// are grouped by data area, each in a small service of its own over this one
// (catalogue_service.h, sales_service.h, ledger_service.h,
// purchases_service.h, reports_service.h); this class opens, backs up,
// restores and closes the file. Failures (SqliteError, InvalidInputError,
// RestoreError, ...) are rethrown to the awaiting caller, never swallowed.
//
// Arguments are taken by value: the caller may be gone or have changed its
// copies by the time the worker runs. The worker machinery and the way an
// operation is written live in services/database_worker.h.
#include "core/db/database_target.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <type_traits>

class DbConnection;
class DbError;
class QTimer;
class SqliteConnection;

class DatabaseService : public QObject
{
    Q_OBJECT

public:
    static DatabaseService& instance();

    // Points the service at another file (tests and tools). A connection to
    // the previous file is closed before the next operation runs.
    void setDatabasePath(const QString& path);
    // Points the service at the file or a shop's server, with this PC's till;
    // takes effect at the next operation, as setDatabasePath.
    void setTarget(const DatabaseTarget& target);
    DatabaseTarget target() const;
    // This PC's till on the database ("A" for the file).
    QString tillCode() const;
    // False while the shop's server does not answer (a network drop, the
    // server restarting): screens show it, and the service tries again by
    // itself until it answers. Always true on the file.
    bool isOnline() const;
    // How far the server's clock is ahead of this PC's (negative: behind), in
    // milliseconds, measured at each connection; 0 on the file and within a
    // second. Sales are stamped by the server's clock through it, so the
    // tills' sales keep their order and their days whatever each PC's clock
    // says.
    qint64 serverClockOffsetMs() const;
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
    auto run(F work) -> QCoro::Task<std::invoke_result_t<F, DbConnection&>>;

    // Closes the file and the lock beside it; the next operation opens it
    // again (tests and tools that look at the file from outside).
    QCoro::Task<void> closeDb();
    // A consistent copy of the open database at `destination`, taken with
    // SQLite's online backup while the program keeps running.
    QCoro::Task<void> backupTo(QString destination);
    // Replaces the shop's database with the file at `source` after checking it
    // is a database of this program; the current data stays untouched when
    // the check or the copy fails. Emits restored() on success.
    QCoro::Task<void> restoreFrom(QString source);

Q_SIGNALS:
    // The database was replaced by a restore; screens reload their data.
    void restored();
    // The server stopped or started answering (on the service's thread).
    void onlineChanged(bool online);
    // This PC's clock is more than a minute off the server's (on the
    // service's thread); `offsetMs` as serverClockOffsetMs.
    void clockOff(qint64 offsetMs);

private:
    DatabaseService();
    ~DatabaseService() override;

    // Runs `work()` on the worker thread, without opening anything first.
    template <typename F>
    auto runOnWorker(F work) -> QCoro::Task<std::invoke_result_t<F>>;
    // Worker thread only: the open connection, opening the file if none is held.
    DbConnection& connection();
    // Worker thread only: the open connection to the shop's file.
    SqliteConnection& fileConnection();
    // Worker thread only: a session on the shop's server, made again when
    // the last one was lost, with the schema brought up to date.
    DbConnection& serverConnection(const PgAddress& address);
    // Worker thread only: whether an operation that ended with `error` on
    // its `attempt` runs again; notes a lost server.
    bool mayRunAgain(const DbError& error, int attempt);
    // Any thread: records whether the server answers and tells the screens
    // on the service's own thread when that changed.
    void setOnline(bool online);
    // Tries the server again while it does not answer.
    void probeServer();
    // Worker thread only: the server clock's offset from this PC's, kept for
    // serverClockOffsetMs; a minute or more is reported.
    void measureServerClock(DbConnection& session);
    // Worker thread only: the connection and the lock beside its file.
    void closeConnection();
    // Worker thread only: takes the lock beside `path` unless this process
    // holds it already; DatabaseInUseError when another process holds it.
    void lockFile(const QString& path);
    void backupOnWorker(const QString& destination);
    void restoreOnWorker(const QString& source);

    struct Worker;
    std::unique_ptr<Worker> m_worker;
    QTimer* m_reconnect = nullptr; // on the service's thread; runs while offline
};

// Checks that the file at `path` is a sound database of this program: it
// opens, passes SQLite's integrity check, and holds the tables and columns the
// program reads. RestoreError (Damaged, NotThisProgram) or SqliteError when it
// does not. Opens only that file; blocks, so callers run it off the window's
// thread.
void verifyDatabaseFile(const QString& path);
