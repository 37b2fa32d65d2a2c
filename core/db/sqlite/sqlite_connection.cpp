#include "core/db/sqlite/sqlite_connection.h"

#include <QChar>
#include <QDir>

namespace
{

// Whether any letter of the UTF-8 text changes when lower-cased. Names are
// mostly Arabic (no case) or already lower-case, and then the text is given
// back untouched without building a QString.
bool hasFoldableLetter(const unsigned char* text, int size)
{
    for (int i = 0; i < size;) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            if (lead >= 'A' && lead <= 'Z')
                return true;
            ++i;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length == 1 || i + length > size)
            return true; // not valid UTF-8: let QString decide
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (text[i + k] & 0x3F);
        if (QChar::toLower(code) != code)
            return true;
        i += length;
    }
    return false;
}

// fold_case(text): the text lower-cased as QString::toLower does, for every
// alphabet (SQLite's own lower() and LIKE fold only ASCII). NULL stays NULL.
void foldCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_value* value = argv[0];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const unsigned char* text = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    if (!text || !hasFoldableLetter(text, size)) {
        sqlite3_result_value(context, value);
        return;
    }
    const QByteArray folded = QString::fromUtf8(reinterpret_cast<const char*>(text), size).toLower().toUtf8();
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Enough for every distinct statement the program runs; anything beyond is
// finalized instead of kept.
constexpr int kCacheLimit = 128;

} // namespace

SqliteConnection::SqliteConnection(const QString& path, int flags)
    : m_path(path)
{
    const QByteArray nativePath = QDir::toNativeSeparators(path).toUtf8();
    const int rc = sqlite3_open_v2(nativePath.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        SqliteError error = SqliteError::fromConnection(m_db, rc, "cannot open " + path.toStdString());
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    // Searches match names without regard to case in any alphabet through it.
    const int registered =
        sqlite3_create_function_v2(m_db, "fold_case", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   foldCase, nullptr, nullptr, nullptr);
    if (registered != SQLITE_OK) {
        SqliteError error = SqliteError::fromConnection(m_db, registered, "cannot register fold_case");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw error;
    }
}

SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt* stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    m_cache.clear();
    sqlite3_close_v2(m_db);
}

void SqliteConnection::exec(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw SqliteError(sqlite3_extended_errcode(m_db), text);
    }
}

DbStatement SqliteConnection::prepare(const QString& sql)
{
    QByteArray key = sql.toUtf8();
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        sqlite3_stmt* stmt = it.value();
        m_cache.erase(it);
        return DbStatement(std::make_unique<SqliteStatement>(this, stmt, std::move(key)));
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, key.constData(), static_cast<int>(key.size()) + 1,
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw SqliteError::fromConnection(m_db, rc, "prepare");
    }
    if (!stmt)
        throw SqliteError(SQLITE_MISUSE, "prepare: the statement text is empty");
    return DbStatement(std::make_unique<SqliteStatement>(this, stmt, std::move(key)));
}

void SqliteConnection::recycle(QByteArray sql, sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_cache.size() >= kCacheLimit) {
        sqlite3_finalize(stmt);
        return;
    }
    m_cache.insert(std::move(sql), stmt);
}

qint64 SqliteConnection::lastInsertRowId()
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

int SqliteConnection::userVersion()
{
    DbStatement statement = prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() ? statement.columnInt(0) : 0;
}

void SqliteConnection::setUserVersion(int version)
{
    // PRAGMA takes no parameters; the value is a number formatted here.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqliteConnection::isAutocommit() const
{
    return sqlite3_get_autocommit(m_db) != 0;
}

void SqliteConnection::cancel()
{
    sqlite3_interrupt(m_db);
}
