/*
 * Binds values in the server's binary wire form and runs the statement through the connection's
 * prepared-statement cache on the first step or execute. It then reads the result's text cells as
 * the value kinds SQLite would give. Bound values stay in m_values until run() turns them into
 * libpq's parallel arrays. m_result, m_row and m_rows form the cursor that step() advances and
 * release() clears. Outside a row, cell() gives nullptr, so the column getters return their zero
 * values.
 */
#include "core/db/pg/pg_statement.h"

#include "core/db/pg/pg_connection.h"
#include "core/db/pg/pg_error.h"

#include <QtEndian>

#include <libpq-fe.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Type oids of pg_type.h (stable across server versions).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// The double a float column's text stands for; the server writes the
// shortest text that reads back exactly, and words for the special values.
double parseDouble(const char* text, int length)
{
    // An empty text reads as 0, as does any text from_chars cannot parse, because value keeps its
    // starting 0.0.
    if (length == 0)
        return 0.0;
    if (std::strncmp(text, "NaN", 3) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (std::strncmp(text, "Infinity", 8) == 0)
        return std::numeric_limits<double>::infinity();
    if (std::strncmp(text, "-Infinity", 9) == 0)
        return -std::numeric_limits<double>::infinity();
    const char* begin = text;
    while (begin < text + length && (*begin == ' ' || *begin == '\t' || *begin == '\n'))
        ++begin;
    if (begin < text + length && *begin == '+')
        ++begin;
    double value = 0.0;
    std::from_chars(begin, text + length, value);
    return value;
}

// A double as SQLite makes an integer of it: toward zero, held within the
// range of 64 bits, NaN as 0.
qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // 9223372036854775807.0 rounds to 2^63, the first double past qint64's range. With this bound
    // and the minimum below clamped first, the cast is reached only for values that fit.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// The integer a text begins with, as SQLite reads one from a text column
// ("12abc" is 12, "3.9" is 3, "x" is 0).
qint64 leadingInteger(const char* text, int length)
{
    const char* begin = text;
    const char* end = text + length;
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The integer parse is kept unless it stopped at a fraction or exponent: "12abc" stops at 'a'
    // and gives 12, while "3.9" and "1e3" take the double path and give 3 and 1000. A text too
    // large for 64 bits fails here and is clamped by truncated().
    if (error == std::errc() && (stop == end || (*stop != '.' && *stop != 'e' && *stop != 'E')))
        return value;
    return truncated(parseDouble(begin, static_cast<int>(end - begin)));
}

// Whether a numeric's text is a whole number within 64 bits.
bool isWholeNumber(const char* text, int length)
{
    qint64 value = 0;
    // Any '.' or exponent makes the text not whole, so "15" is whole but "15.00" is not and reads
    // as a double.
    const auto [stop, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && stop == text + length;
}

} // namespace

// One slot per number up to parameterCount, each starting as NULL.
PgStatement::PgStatement(PgConnection& connection, std::shared_ptr<const PgSqlText> text)
    : m_connection(connection)
    , m_text(std::move(text))
    , m_values(static_cast<std::size_t>(m_text->parameterCount))
{ }

PgStatement::~PgStatement()
{
    release();
}

// Also the end-of-rows state: with m_result null, the next step() or execute() runs the statement
// again.
void PgStatement::release()
{
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    m_columns.clear();
    m_row = -1;
    m_rows = 0;
}

PgStatement::Value& PgStatement::slot(int index)
{
    // Numbers are 1-based as in SQLite, so 0 or parameterCount + 1 throws instead of binding.
    if (index < 1 || index > m_text->parameterCount)
        throw PgError(DbErrorKind::Other,
                      "bind: parameter " + std::to_string(index) + " is out of range (the statement has "
                          + std::to_string(m_text->parameterCount) + ")");
    return m_values[static_cast<std::size_t>(index - 1)];
}

void PgStatement::bindNull(int index)
{
    Value& value = slot(index);
    value.kind = ValueKind::Null;
    value.bytes.clear();
}

void PgStatement::bindInt64(int index, qint64 value)
{
    Value& target = slot(index);
    target.kind = ValueKind::Integer;
    target.bytes.resize(8);
    // The int8 binary form: eight bytes, most significant first.
    qToBigEndian(value, target.bytes.data());
}

void PgStatement::bindDouble(int index, double value)
{
    Value& target = slot(index);
    target.kind = ValueKind::Float;
    target.bytes.resize(8);
    // The float8 binary form is the double's IEEE bits in big-endian order.
    qToBigEndian(std::bit_cast<quint64>(value), target.bytes.data());
}

void PgStatement::bindText(int index, const QByteArray& utf8)
{
    Value& target = slot(index);
    target.kind = ValueKind::Text;
    // libpq reads a text value up to its terminating zero, which a
    // QByteArray always keeps after its bytes.
    target.bytes = utf8;
}

void PgStatement::bindBlob(int index, const QByteArray& bytes)
{
    Value& target = slot(index);
    target.kind = ValueKind::Blob;
    target.bytes = bytes;
}

QString PgStatement::parameterName(int index) const
{
    if (index < 1 || index > m_text->parameterCount)
        return QString();
    return m_text->names.at(index - 1);
}

void PgStatement::clearBindings()
{
    for (Value& value : m_values) {
        value.kind = ValueKind::Null;
        value.bytes.clear();
    }
}

void PgStatement::run()
{
    // Drops any earlier result so that a rerun starts from the first row.
    release();
    const int count = m_text->parameterCount;
    // A zero type lets the server infer one from the parameter's place. Format 0 is text and 1 is
    // binary, so only integers, doubles and blobs are sent in binary.
    std::vector<unsigned int> types(static_cast<std::size_t>(count), 0);
    std::vector<const char*> values(static_cast<std::size_t>(count), nullptr);
    std::vector<int> lengths(static_cast<std::size_t>(count), 0);
    std::vector<int> formats(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const Value& value = m_values[static_cast<std::size_t>(i)];
        const auto at = static_cast<std::size_t>(i);
        switch (value.kind) {
        case ValueKind::Null:
            // A parameter the text never names still needs a type.
            types[at] = m_text->used.at(i) ? 0 : kTextOid;
            break;
        case ValueKind::Integer:
            types[at] = kInt8Oid;
            formats[at] = 1;
            break;
        case ValueKind::Float:
            types[at] = kFloat8Oid;
            formats[at] = 1;
            break;
        case ValueKind::Blob:
            types[at] = kByteaOid;
            formats[at] = 1;
            break;
        case ValueKind::Text:
            // The server gives it the type its place asks for, as SQLite's
            // affinity turns a text into the column's kind.
            types[at] = m_text->used.at(i) ? 0 : kTextOid;
            break;
        }
        // A NULL keeps its null pointer and zero length, which libpq sends as SQL NULL.
        if (value.kind != ValueKind::Null) {
            // An empty QByteArray's data() is a valid empty text, not NULL.
            values[at] = value.bytes.constData();
            lengths[at] = static_cast<int>(value.bytes.size());
        }
    }

    // At most two passes: the second happens only after a stale-plan error on the first pass in
    // autocommit mode, and every other failure throws from the pass it occurs in.
    for (int attempt = 0;; ++attempt) {
        m_connection.checkUsable();
        // The name is looked up with the text together with the types array.
        const QByteArray name = m_connection.preparedName(*m_text, types);
        PGresult* result = PQexecPrepared(m_connection.m_conn, name.constData(), count, values.data(), lengths.data(),
                                          formats.data(), 0);
        // A null result is handled like a fatal error: no SQLSTATE is read, and failure() receives
        // the null.
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
            m_result = result;
            break;
        }
        // A table changed under a kept statement ("cached plan must not
        // change result type"): the statement is prepared again. Outside a
        // transaction nothing was lost, so the run is repeated once.
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const bool stalePlan = state && std::strcmp(state, "0A000") == 0;
        if (stalePlan)
            m_connection.forgetPrepared(*m_text, types);
        if (stalePlan && attempt == 0 && m_connection.isAutocommit()) {
            PQclear(result);
            continue;
        }
        // The error is built before PQclear so that it can still read the result's fields.
        PgError error = m_connection.failure(result, "step");
        PQclear(result);
        throw error;
    }

    // The connection is told of each successful command before rows are read; execute() later
    // reads changes() from it.
    m_connection.noteCommand(m_result);
    m_rows = PQntuples(m_result);
    const int columns = PQnfields(m_result);
    m_columns.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        // The result is in text format, so these kinds only decide how each cell's text is read;
        // types not listed, such as varchar or date, read as text.
        switch (PQftype(m_result, column)) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
            m_columns.push_back(ColumnKind::Integer);
            break;
        case kFloat4Oid:
        case kFloat8Oid:
            m_columns.push_back(ColumnKind::Float);
            break;
        case kNumericOid:
            m_columns.push_back(ColumnKind::Numeric);
            break;
        case kBoolOid:
            m_columns.push_back(ColumnKind::Boolean);
            break;
        case kByteaOid:
            m_columns.push_back(ColumnKind::Bytes);
            break;
        default:
            m_columns.push_back(ColumnKind::Text);
            break;
        }
    }
}

bool PgStatement::step()
{
    // As SQLite does, a statement that ran to its end runs again.
    if (!m_result)
        run();
    // m_row starts at -1, so the first step moves to row 0, and a result with no rows returns
    // false at once.
    ++m_row;
    if (m_row < m_rows)
        return true;
    // Releasing at the end makes the next step() run the statement again with the current
    // bindings.
    release();
    return false;
}

int PgStatement::execute()
{
    // If step() already ran the statement, execute() discards the remaining rows without running
    // it again.
    if (!m_result)
        run();
    release();
    return m_connection.changes();
}

void PgStatement::reset()
{
    release();
}

const char* PgStatement::cell(int column) const
{
    // Any cursor outside a row, including after release(), gives nullptr, which every getter
    // treats as NULL.
    if (!m_result || m_row < 0 || m_row >= m_rows || column < 0 || column >= PQnfields(m_result))
        return nullptr;
    if (PQgetisnull(m_result, m_row, column))
        return nullptr;
    return PQgetvalue(m_result, m_row, column);
}

int PgStatement::cellLength(int column) const
{
    // Only called after cell() returned a non-null pointer, so the row and column are already in
    // range.
    return PQgetlength(m_result, m_row, column);
}

int PgStatement::columnCount() const
{
    return m_result ? PQnfields(m_result) : 0;
}

QString PgStatement::columnName(int column) const
{
    if (!m_result || column < 0 || column >= PQnfields(m_result))
        return QString();
    return QString::fromUtf8(PQfname(m_result, column));
}

DbType PgStatement::columnType(int column) const
{
    const char* text = cell(column);
    if (!text)
        return DbType::Null;
    switch (m_columns[static_cast<std::size_t>(column)]) {
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        return DbType::Integer;
    case ColumnKind::Float:
        return DbType::Float;
    case ColumnKind::Numeric:
        // Decided per cell: in the same numeric column, "15" gives Integer and "15.5" gives Float.
        return isWholeNumber(text, cellLength(column)) ? DbType::Integer : DbType::Float;
    case ColumnKind::Bytes:
        return DbType::Blob;
    case ColumnKind::Text:
        return DbType::Text;
    }
    return DbType::Text;
}

qint64 PgStatement::columnInt64(int column) const
{
    const char* text = cell(column);
    if (!text)
        return 0;
    const int length = cellLength(column);
    switch (m_columns[static_cast<std::size_t>(column)]) {
    case ColumnKind::Boolean:
        return text[0] == 't' ? 1 : 0;
    case ColumnKind::Float:
        return truncated(parseDouble(text, length));
    // A bytea cell's text is escaped, so the integer is read from its unescaped bytes: the bytes
    // "42" give 42.
    case ColumnKind::Bytes: {
        const QByteArray bytes = columnBlob(column);
        return leadingInteger(bytes.constData(), static_cast<int>(bytes.size()));
    }
    case ColumnKind::Integer:
    case ColumnKind::Numeric:
    case ColumnKind::Text:
        return leadingInteger(text, length);
    }
    return 0;
}

double PgStatement::columnDouble(int column) const
{
    const char* text = cell(column);
    if (!text)
        return 0.0;
    const int length = cellLength(column);
    switch (m_columns[static_cast<std::size_t>(column)]) {
    case ColumnKind::Boolean:
        return text[0] == 't' ? 1.0 : 0.0;
    case ColumnKind::Integer:
        return static_cast<double>(leadingInteger(text, length));
    case ColumnKind::Bytes: {
        const QByteArray bytes = columnBlob(column);
        return parseDouble(bytes.constData(), static_cast<int>(bytes.size()));
    }
    case ColumnKind::Float:
    case ColumnKind::Numeric:
    case ColumnKind::Text:
        return parseDouble(text, length);
    }
    return 0.0;
}

QString PgStatement::columnText(int column) const
{
    const char* text = cell(column);
    if (!text)
        return QString();
    switch (m_columns[static_cast<std::size_t>(column)]) {
    case ColumnKind::Boolean:
        return text[0] == 't' ? QStringLiteral("1") : QStringLiteral("0");
    case ColumnKind::Bytes:
        return QString::fromUtf8(columnBlob(column));
    default:
        return QString::fromUtf8(text, cellLength(column));
    }
}

QByteArray PgStatement::columnBlob(int column) const
{
    const char* text = cell(column);
    if (!text)
        return QByteArray();
    if (m_columns[static_cast<std::size_t>(column)] != ColumnKind::Bytes)
        return columnText(column).toUtf8();
    std::size_t length = 0;
    // The cell text is escaped bytea and is decoded here; the buffer libpq returns is copied, then
    // freed with PQfreemem.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!bytes)
        throw PgError(DbErrorKind::Other, "column: out of memory reading bytes");
    QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    PQfreemem(bytes);
    return out;
}
