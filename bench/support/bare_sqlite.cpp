#include "support/bare_sqlite.h"

#include <filesystem>
#include <stdexcept>

namespace bench
{

namespace
{

// SQLITE_ROW and SQLITE_DONE pass as well as SQLITE_OK, so the code that ended a stepping loop can
// be handed in directly; any other code throws with the connection's error text after `what`.
void check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void execOn(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    // The message SQLite allocates is copied into a std::string before sqlite3_free releases it;
    // without a message the text "exec" is thrown.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "exec";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

} // namespace

sqlite3* BareDb::open(const std::string& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open can still leave a handle, so its error text is used when present and the
    // handle is closed before throwing; sqlite3_close_v2 does nothing for a null handle.
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "open";
        sqlite3_close_v2(db);
        throw std::runtime_error(message);
    }
    execOn(db,
           "PRAGMA user_version; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
           "PRAGMA foreign_keys = OFF; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -16000;");
    return db;
}

BareDb::BareDb(const std::string& path)
    : m_db(open(path))
{ }

BareDb::~BareDb()
{
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt* BareDb::statement(const char* sql)
{
    // The key is the SQL text, not the pointer, so equal texts passed from different places share
    // one compiled statement.
    auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    // A compile error throws with the SQL as its label, and nothing is stored in the map in that
    // case.
    check(m_db, sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), sql);
    m_statements.emplace(sql, stmt);
    return stmt;
}

sqlite3_stmt* BareDb::bound(const char* sql, std::initializer_list<BareValue> values)
{
    sqlite3_stmt* stmt = statement(sql);
    // Parameters are numbered from 1 in the order the values are listed; parameters not given here
    // stay NULL, since every call clears the bindings afterwards.
    int index = 0;
    for (const BareValue& value : values) {
        ++index;
        if (std::holds_alternative<std::int64_t>(value)) {
            sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(value));
        } else if (std::holds_alternative<double>(value)) {
            sqlite3_bind_double(stmt, index, std::get<double>(value));
        } else if (std::holds_alternative<std::string>(value)) {
            const std::string& text = std::get<std::string>(value);
            // SQLITE_TRANSIENT makes SQLite copy the text at once, because the strings in `values`
            // end with the call.
            sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, index);
        }
    }
    return stmt;
}

std::int64_t BareDb::query(const char* sql, std::initializer_list<BareValue> values)
{
    sqlite3_stmt* stmt = bound(sql, values);
    std::int64_t rows = 0;
    // Every value read is added into a volatile so the reads cannot be dropped; text is fetched
    // before its byte count so that the count is of the UTF-8 form.
    volatile std::int64_t sink = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sink = sink + sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                sink = sink + std::int64_t(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                sqlite3_column_text(stmt, c);
                sink = sink + sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
    }
    // Reset and unbinding come before the error check, so a throw still leaves the cached
    // statement ready for reuse; on success rc is SQLITE_DONE.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    check(m_db, rc, sql);
    return rows;
}

std::int64_t BareDb::scalar(const char* sql, std::initializer_list<BareValue> values)
{
    sqlite3_stmt* stmt = bound(sql, values);
    std::int64_t result = 0;
    // Only one step is taken: further rows are dropped by the reset, and a statement with no rows
    // returns 0 with SQLITE_DONE passing the check.
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        result = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    check(m_db, rc, sql);
    return result;
}

std::vector<std::vector<BareValue>> BareDb::rows(const char* sql, std::initializer_list<BareValue> values)
{
    sqlite3_stmt* stmt = bound(sql, values);
    std::vector<std::vector<BareValue>> result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<BareValue> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Types are read per value, not per column, because SQLite types belong to values;
            // NULL and BLOB both become nullptr.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(std::int64_t(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                // The length comes from sqlite3_column_bytes, so text containing NUL characters is
                // kept whole.
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                             size_t(sqlite3_column_bytes(stmt, c))));
                break;
            default:
                row.emplace_back(nullptr);
                break;
            }
        }
        result.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    check(m_db, rc, sql);
    return result;
}

void BareDb::exec(const char* sql)
{
    execOn(m_db, sql);
}

std::int64_t BareDb::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void copyDatabaseFile(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    // The target's old side files go first so a stale -wal or -shm cannot pair with the copied
    // file; only the source's -wal is copied.
    removeDatabaseFile(to);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    if (fs::exists(from + "-wal"))
        fs::copy_file(from + "-wal", to + "-wal", fs::copy_options::overwrite_existing);
}

void removeDatabaseFile(const std::string& path)
{
    namespace fs = std::filesystem;
    // std::filesystem::remove returns false rather than throwing when a file is absent, so missing
    // side files are fine.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path + suffix);
}

} // namespace bench
