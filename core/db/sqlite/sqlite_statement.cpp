/*
 * Wraps one compiled sqlite3_stmt for DbStatement. Each bind checks its result code and throws
 * SqliteError on failure, step maps ROW/DONE to true/false, and the column readers convert
 * SQLite's values to Qt types. On destruction the statement goes back to its owning connection's
 * cache under its SQL text, or is finalized when there is no owner.
 */
#include "core/db/sqlite/sqlite_statement.h"

#include "core/db/sqlite/sqlite_connection.h"

#include <utility>

SqliteStatement::SqliteStatement(SqliteConnection* owner, sqlite3_stmt* stmt, QByteArray sql)
    : m_owner(owner)
    , m_stmt(stmt)
    , m_sql(std::move(sql))
{ }

SqliteStatement::~SqliteStatement()
{
    if (!m_stmt)
        return;
    // recycle resets the statement and clears its bindings, so a reused statement starts unbound.
    if (m_owner)
        m_owner->recycle(std::move(m_sql), m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

void SqliteStatement::check(int rc, const char* what) const
{
    if (rc != SQLITE_OK)
        throw SqliteError::fromConnection(sqlite3_db_handle(m_stmt), rc, what);
}

void SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index), "bind");
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
}

void SqliteStatement::bindDouble(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
}

void SqliteStatement::bindText(int index, const QByteArray& utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QByteArray may be freed right after
    // binding.
    check(sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
}

void SqliteStatement::bindBlob(int index, const QByteArray& bytes)
{
    check(sqlite3_bind_blob64(m_stmt, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                              SQLITE_TRANSIENT),
          "bind");
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString SqliteStatement::parameterName(int index) const
{
    const char* name = sqlite3_bind_parameter_name(m_stmt, index);
    // Only named parameters yield a name, and it comes without its prefix: ':amount' gives
    // 'amount', while '?' or '?3' gives an empty string.
    if (!name || (name[0] != ':' && name[0] != '@' && name[0] != '$'))
        return {};
    return QString::fromUtf8(name + 1);
}

void SqliteStatement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code (busy, constraint, interrupt) throws with the connection's message.
    throw SqliteError::fromConnection(sqlite3_db_handle(m_stmt), rc, "step");
}

int SqliteStatement::execute()
{
    // Runs to completion, discarding any rows, and reports sqlite3_changes: the rows touched by
    // the connection's latest INSERT, UPDATE or DELETE.
    while (step()) { }
    return sqlite3_changes(sqlite3_db_handle(m_stmt));
}

void SqliteStatement::reset()
{
    // The error of a failed step was already thrown by step(); reset only rewinds.
    sqlite3_reset(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

DbType SqliteStatement::columnType(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return DbType::Integer;
    case SQLITE_FLOAT:
        return DbType::Float;
    case SQLITE_TEXT:
        return DbType::Text;
    case SQLITE_BLOB:
        return DbType::Blob;
    default:
        return DbType::Null;
    }
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    // The text is read before its byte count, as SQLite's conversion rules require; a NULL column
    // gives a null QString, distinct from an empty one.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    // For NULL or a zero-length blob, data is null and bytes is 0, giving an empty QByteArray.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    return QByteArray(data, bytes);
}
