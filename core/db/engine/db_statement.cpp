/*
 * Forwards each call of the DbStatement handle to the engine's DbStatementImpl, adding only
 * conversions. QString and C strings become UTF-8 bytes, and a QVariant is sorted into one of the
 * typed binds. Named binding walks the statement's own parameters, and columnValue and rowMap
 * build variants from the typed reads. Every bind returns the handle so calls chain. Any call
 * other than isValid() and impl() needs a handle that was given an impl.
 */
#include "core/db/engine/db_statement.h"

#include <limits>
#include <string>

DbStatement::DbStatement(std::unique_ptr<DbStatementImpl> impl)
    : m_impl(std::move(impl))
{ }

DbStatement::~DbStatement() = default;

DbStatement& DbStatement::bind(int index, std::nullptr_t)
{
    m_impl->bindNull(index);
    return *this;
}

DbStatement& DbStatement::bind(int index, qint64 value)
{
    m_impl->bindInt64(index, value);
    return *this;
}

DbStatement& DbStatement::bind(int index, double value)
{
    m_impl->bindDouble(index, value);
    return *this;
}

DbStatement& DbStatement::bind(int index, const QString& value)
{
    m_impl->bindText(index, value.toUtf8());
    return *this;
}

DbStatement& DbStatement::bind(int index, const char* utf8)
{
    // A null pointer binds NULL rather than an empty text.
    if (!utf8)
        return bind(index, nullptr);
    m_impl->bindText(index, QByteArray(utf8));
    return *this;
}

DbStatement& DbStatement::bind(int index, const QByteArray& blob)
{
    m_impl->bindBlob(index, blob);
    return *this;
}

DbStatement& DbStatement::bind(int index, const QVariant& value)
{
    // Checked before the type switch, so an invalid QVariant binds NULL instead of reaching the
    // throwing default.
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
        // Bool, the signed kinds and the narrow unsigned ones all fit in 64 bits; true binds as 1.
        return bind(index, static_cast<qint64>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // Only the wide unsigned kinds can exceed qint64: 2^63 - 1 binds, while 2^63 throws rather
        // than wrapping to a negative number.
        if (v > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw DbError(DbErrorKind::Other, "bind: unsigned value too large for an integer column");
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
        throw DbError(DbErrorKind::Other, std::string("bind: unsupported value type ") + value.metaType().name());
    }
}

DbStatement& DbStatement::bindNamed(const QVariantMap& values)
{
    const int count = parameterCount();
    // Parameters are 1-based. Keys of `values` with no matching parameter are ignored. A
    // positional parameter or a missing key throws mid-loop, leaving the earlier parameters
    // already bound.
    for (int index = 1; index <= count; ++index) {
        const QString key = m_impl->parameterName(index);
        if (key.isEmpty())
            throw DbError(DbErrorKind::Other, "bind: parameter " + std::to_string(index) + " has no name");
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            throw DbError(DbErrorKind::Other, "bind: no value for parameter :" + key.toStdString());
        bind(index, it.value());
    }
    return *this;
}

void DbStatement::clearBindings()
{
    m_impl->clearBindings();
}

int DbStatement::parameterCount() const
{
    return m_impl->parameterCount();
}

bool DbStatement::step()
{
    return m_impl->step();
}

int DbStatement::execute()
{
    return m_impl->execute();
}

void DbStatement::reset()
{
    m_impl->reset();
}

int DbStatement::columnCount() const
{
    return m_impl->columnCount();
}

QString DbStatement::columnName(int column) const
{
    return m_impl->columnName(column);
}

DbType DbStatement::columnType(int column) const
{
    return m_impl->columnType(column);
}

qint64 DbStatement::columnInt64(int column) const
{
    return m_impl->columnInt64(column);
}

double DbStatement::columnDouble(int column) const
{
    return m_impl->columnDouble(column);
}

QString DbStatement::columnText(int column) const
{
    return m_impl->columnText(column);
}

QByteArray DbStatement::columnBlob(int column) const
{
    return m_impl->columnBlob(column);
}

QVariant DbStatement::columnValue(int column) const
{
    // The switch names every DbType, so a Null value ends up as the default, null QVariant below.
    switch (columnType(column)) {
    case DbType::Integer:
        return QVariant(static_cast<qlonglong>(columnInt64(column)));
    case DbType::Float:
        return QVariant(columnDouble(column));
    case DbType::Text:
        return QVariant(columnText(column));
    case DbType::Blob:
        return QVariant(columnBlob(column));
    case DbType::Null:
        break;
    }
    return QVariant();
}

QVariantMap DbStatement::rowMap() const
{
    const int count = columnCount();
    // Names are re-read only when the count differs from the cached list, so after the first row
    // each row reuses the same key texts.
    if (m_columnNames.size() != count) {
        m_columnNames.clear();
        for (int i = 0; i < count; ++i)
            m_columnNames << columnName(i);
    }
    QVariantMap row;
    // QVariantMap::insert replaces on an equal key, so with two columns of the same name the later
    // column's value is kept.
    for (int i = 0; i < count; ++i)
        row.insert(m_columnNames.at(i), columnValue(i));
    return row;
}
