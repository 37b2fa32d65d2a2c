/*
 * Builds each fragment by picking a per-engine template and filling it through QString::arg with
 * the caller's expressions, which are spliced in as written, never quoted or bound. forEngine
 * instead rewrites a whole SQLite statement for the server in four regular-expression passes that
 * reuse nocaseOrder, like and dayOf, and prepare hands the result to the connection. The server
 * texts call functions that serverFunctions creates, so a server database needs that script run
 * first.
 */
#include "core/db/engine/sql_dialect.h"

#include <QRegularExpression>

namespace dialect
{

QString nocaseOrder(Engine engine, const QString& expr)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("%1 COLLATE NOCASE").arg(expr);
    // On the server nocase() folds A-Z only and COLLATE "C" compares bytes, matching SQLite's
    // NOCASE: "name" becomes nocase(name) COLLATE "C".
    return QStringLiteral("nocase(%1) COLLATE \"C\"").arg(expr);
}

QString like(Engine engine, const QString& text, const QString& pattern)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(text, pattern);
    return QStringLiteral("nocase(%1) LIKE nocase(%2) ESCAPE '\\'").arg(text, pattern);
}

QString contains(Engine engine, const QString& haystack, const QString& needle)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("instr(%1, %2) > 0").arg(haystack, needle);
    return QStringLiteral("strpos(%1, %2) > 0").arg(haystack, needle);
}

QString greatest(Engine engine, const QString& a, const QString& b)
{
    // With a NULL and b 5, this is MAX(5, 5), which is 5; both NULL stays NULL. The two-argument
    // arg() fills %1 and %2 in one pass, so an expression containing "%2" is not substituted
    // again.
    if (engine == Engine::Sqlite)
        return QStringLiteral("MAX(COALESCE(%1, %2), COALESCE(%2, %1))").arg(a, b);
    return QStringLiteral("GREATEST(%1, %2)").arg(a, b);
}

QString least(Engine engine, const QString& a, const QString& b)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("MIN(COALESCE(%1, %2), COALESCE(%2, %1))").arg(a, b);
    return QStringLiteral("LEAST(%1, %2)").arg(a, b);
}

QString roundHalfAway(Engine engine, const QString& expr)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("round(%1)").arg(expr);
    return QStringLiteral("round_half_away(%1)").arg(expr);
}

QString toInteger(Engine engine, const QString& expr)
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
    return QStringLiteral("to_integer(%1)").arg(expr);
}

QString integerDivide(Engine engine, const QString& a, const QString& b)
{
    // Both operands are parenthesized so an expression keeps its precedence: "a + b" and "c" give
    // (a + b) / (c).
    if (engine == Engine::Sqlite)
        return QStringLiteral("(%1) / (%2)").arg(a, b);
    return QStringLiteral("div(%1, %2)").arg(a, b);
}

QString cents(Engine engine, const QString& amount)
{
    // Rounding comes before the cast, so 0.125 gives 12.5, rounded to 13 instead of truncated to
    // 12; -0.125 gives -13.
    return toInteger(engine, roundHalfAway(engine, QStringLiteral("(%1) * 100").arg(amount)));
}

QString dayOf(const QString& storedTime)
{
    return QStringLiteral("substr(%1, 1, 10)").arg(storedTime);
}

QString upsertReplace(const QString& table, const QStringList& keys, const QStringList& columns, const QString& values)
{
    QStringList updates;
    for (const QString& column : columns)
        updates << QStringLiteral("%1 = excluded.%1").arg(column);
    const QString all = (keys + columns).join(QStringLiteral(", "));
    // With no columns to update, an existing row is left as it is: keys {k} and columns {} give ON
    // CONFLICT (k) DO NOTHING.
    const QString action = updates.isEmpty() ? QStringLiteral("NOTHING")
                                             : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO %1 (%2) %3 ON CONFLICT (%4) DO %5")
        .arg(table, all, values, keys.join(QStringLiteral(", ")), action);
}

QString forEngine(Engine engine, const QString& sqliteSql)
{
    if (engine == Engine::Sqlite)
        return sqliteSql;
    QString sql = sqliteSql;
    // Only a bare or table-qualified column, or a named parameter, before COLLATE NOCASE matches,
    // with an optional leading '+' swallowed; a function call or other expression passes through
    // unchanged.
    static const QRegularExpression nocase(QStringLiteral(R"(\+?((?:\w+\.)?\w+|:\w+) COLLATE NOCASE)"));
    static const QRegularExpression likeEscape(QStringLiteral(R"(((?:\w+\.)?\w+) LIKE (\?\d*|:\w+) ESCAPE '\\')"));
    static const QRegularExpression day(QStringLiteral(R"(\bdate\(((?:\w+\.)?\w+)\))"));
    static const QRegularExpression notIndexed(QStringLiteral(R"( NOT INDEXED\b)"));
    // Copies the text between matches, plus each match's replacement, into a new string, then
    // swaps it in. Each pass sees the previous pass's output, so the order of the calls below is
    // the order of rewriting.
    const auto rewrite = [&sql](const QRegularExpression& pattern, const auto& replace) {
        QString out;
        qsizetype at = 0;
        for (auto it = pattern.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += QStringView(sql).mid(at, match.capturedStart() - at);
            out += replace(match);
            at = match.capturedEnd();
        }
        out += QStringView(sql).mid(at);
        sql = out;
    };
    rewrite(nocase, [](const QRegularExpressionMatch& m) { return nocaseOrder(Engine::Postgres, m.captured(1)); });
    rewrite(likeEscape,
            [](const QRegularExpressionMatch& m) { return like(Engine::Postgres, m.captured(1), m.captured(2)); });
    rewrite(day, [](const QRegularExpressionMatch& m) { return dayOf(m.captured(1)); });
    // The pattern includes the leading space, so "t NOT INDEXED WHERE" becomes "t WHERE".
    sql.remove(notIndexed);
    return sql;
}

DbStatement prepare(DbConnection& db, const QString& sqliteSql)
{
    return db.prepare(forEngine(db.engine(), sqliteSql));
}

// The text is a static literal, valid for the whole run. CREATE OR REPLACE lets it run again on an
// existing schema, and three to_integer overloads accept a double, a numeric such as a server SUM,
// or a bigint.
const char* serverFunctions()
{
    // The bodies name pg_catalog's functions in full: an index on nocase()
    // must mean the same whatever search_path a restore runs with. SQL
    // functions of one expression are inlined into the statements that call
    // them, so an index on nocase(name) serves "ORDER BY nocase(name)".
    return R"sql(
CREATE OR REPLACE FUNCTION nocase(text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$SELECT pg_catalog.translate($1, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')$$;
CREATE OR REPLACE FUNCTION fold_case(text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$SELECT pg_catalog.lower(pg_catalog.replace($1, U&'\0130', U&'\0069\0307'))$$;
CREATE OR REPLACE FUNCTION instr(text, text) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$SELECT pg_catalog.strpos($1, $2)$$;
CREATE OR REPLACE FUNCTION round_half_away(double precision) RETURNS double precision
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$SELECT pg_catalog.trunc($1 + pg_catalog.sign($1) * 0.5::double precision)$$;
CREATE OR REPLACE FUNCTION to_integer(double precision) RETURNS bigint
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$SELECT pg_catalog.trunc($1)::bigint$$;
CREATE OR REPLACE FUNCTION to_integer(numeric) RETURNS bigint
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$SELECT pg_catalog.trunc($1)::bigint$$;
CREATE OR REPLACE FUNCTION to_integer(bigint) RETURNS bigint
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$SELECT $1$$;
)sql";
}

} // namespace dialect
