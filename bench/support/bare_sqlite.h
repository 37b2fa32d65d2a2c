#pragma once
// The yardstick for the database benchmarks: the same SQL run straight
// through SQLite's C API, with statements compiled once and every column of
// every row read, and nothing else (no records, no worker thread).
#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace bench
{

using BareValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class BareDb
{
public:
    // Opens `path` with the journal and durability settings the program uses.
    explicit BareDb(const std::string& path);
    ~BareDb();
    BareDb(const BareDb&) = delete;
    BareDb& operator=(const BareDb&) = delete;

    // Runs one statement with the values bound in order, steps through every
    // row and reads every column. Gives the number of rows.
    std::int64_t query(const char* sql, std::initializer_list<BareValue> values = {});
    // The first column of the first row as an integer (0 without rows).
    std::int64_t scalar(const char* sql, std::initializer_list<BareValue> values = {});
    // Every row with its values, for setting benchmarks up.
    std::vector<std::vector<BareValue>> rows(const char* sql, std::initializer_list<BareValue> values = {});
    void exec(const char* sql);
    std::int64_t lastInsertRowId() const;
    sqlite3* handle() const { return m_db; }

    // Opening as the program does: the file, its version, the journal mode
    // and the connection settings. Gives the open handle, to be closed by
    // the caller with sqlite3_close_v2.
    static sqlite3* open(const std::string& path);

private:
    sqlite3_stmt* statement(const char* sql);
    sqlite3_stmt* bound(const char* sql, std::initializer_list<BareValue> values);

    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

// Copies a database file (and its -wal, if any) to `to`, replacing what is there.
void copyDatabaseFile(const std::string& from, const std::string& to);
// Removes a database file with its side files.
void removeDatabaseFile(const std::string& path);

} // namespace bench
