#include "core/db/sqlite/sqlite_statement.h"

#include "core/db/sqlite/sqlite_connection.h"

#include <limits>
#include <utility>

SqliteStatement::SqliteStatement(SqliteConnection* owner, sqlite3_stmt* stmt, QByteArray sql)
    : m_owner(owner)
    , m_stmt(stmt)
    , m_sql(std::move(sql))
{ }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_sql(std::move(other.m_sql))
    , m_columnNames(std::move(other.m_columnNames))
{ }

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
        m_columnNames = std::move(other.m_columnNames);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    release();
}

void SqliteStatement::release()
{
    if (!m_stmt)
        return;
    if (m_owner)
        m_owner->recycle(std::move(m_sql), m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_owner = nullptr;
}

void SqliteStatement::check(int rc, const char* what) const
{
    if (rc != SQLITE_OK)
        throw SqliteError::fromConnection(sqlite3_db_handle(m_stmt), rc, what);
}

SqliteStatement& SqliteStatement::bind(int index, std::nullptr_t)
{
    check(sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    check(sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const char* utf8)
{
    if (!utf8)
        return bind(index, nullptr);
    check(sqlite3_bind_text(m_stmt, index, utf8, -1, SQLITE_TRANSIENT), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& blob)
{
    check(sqlite3_bind_blob64(m_stmt, index, blob.constData(), static_cast<sqlite3_uint64>(blob.size()),
                              SQLITE_TRANSIENT),
          "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QVariant& value)
{
    if (value.isNull())
        return bind(index, nullptr);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return bind(index, static_cast<qint64>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw SqliteError(SQLITE_RANGE, "bind: unsigned value too large for an INTEGER column");
        return bind(index, static_cast<qint64>(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QString:
        return bind(index, value.toString());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    default:
        throw SqliteError(SQLITE_MISMATCH, std::string("bind: unsupported value type ") + value.metaType().name());
    }
}

SqliteStatement& SqliteStatement::bindNamed(const QVariantMap& values)
{
    const int count = parameterCount();
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(m_stmt, index);
        if (!name || (name[0] != ':' && name[0] != '@' && name[0] != '$'))
            throw SqliteError(SQLITE_RANGE, "bind: parameter " + std::to_string(index) + " has no name");
        const QString key = QString::fromUtf8(name + 1);
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            throw SqliteError(SQLITE_RANGE, "bind: no value for parameter " + std::string(name));
        bind(index, it.value());
    }
    return *this;
}

void SqliteStatement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqliteError::fromConnection(sqlite3_db_handle(m_stmt), rc, "step");
}

int SqliteStatement::execute()
{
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

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

bool SqliteStatement::columnIsNull(int column) const
{
    return columnType(column) == SQLITE_NULL;
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(m_stmt, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

QVariant SqliteStatement::columnValue(int column) const
{
    switch (columnType(column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(columnInt64(column)));
    case SQLITE_FLOAT:
        return QVariant(columnDouble(column));
    case SQLITE_TEXT:
        return QVariant(columnText(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        const int bytes = sqlite3_column_bytes(m_stmt, column);
        return QVariant(QByteArray(data, bytes));
    }
    default:
        return QVariant();
    }
}

QVariantMap SqliteStatement::rowMap() const
{
    const int count = columnCount();
    if (m_columnNames.size() != count) {
        m_columnNames.clear();
        for (int i = 0; i < count; ++i)
            m_columnNames << columnName(i);
    }
    QVariantMap row;
    for (int i = 0; i < count; ++i)
        row.insert(m_columnNames.at(i), columnValue(i));
    return row;
}
