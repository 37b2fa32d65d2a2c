/*
 * Walks the UTF-8 bytes of a SQLite-style statement once. String literals, quoted names, comments
 * and dollar-quoted bodies are copied whole through the skip helpers, and each '?', '?N' or
 * ':name' outside them is rewritten as '$N'. Each helper takes the index just past an opener and
 * returns the index just past the run's end, or the text's size when the run never closes, so an
 * unterminated run is copied unchanged to the end.
 */
#include "core/db/pg/pg_sql_text.h"

#include <QHash>

#include <algorithm>

namespace
{

bool isNameChar(char c)
{
    // Bytes of multi-byte UTF-8 letters count as part of a name, as SQLite
    // takes them.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || static_cast<unsigned char>(c) >= 0x80;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of a quoted run starting at `from` (just after the opening
// `quote`); a doubled quote stands for itself.
qsizetype skipQuoted(const QByteArray& sql, qsizetype from, char quote)
{
    qsizetype i = from;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// A backslash-escaped string E'...' ends at an unescaped quote.
qsizetype skipEscapedString(const QByteArray& sql, qsizetype from)
{
    qsizetype i = from;
    while (i < sql.size()) {
        if (sql[i] == '\\') {
            i += 2;
            continue;
        }
        if (sql[i] == '\'') {
            if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// "$tag$ ... $tag$" starting at `from` (the first '$'): the end of the body,
// or -1 when this '$' does not open one.
qsizetype skipDollarQuoted(const QByteArray& sql, qsizetype from)
{
    // The tag runs from the first '$' through the closing one: for "$fn$ body $fn$" it is "$fn$",
    // and the search for its repeat starts after the opener. "$$" gives the tag "$$".
    qsizetype i = from + 1;
    if (i < sql.size() && isDigit(sql[i]))
        return -1; // "$1": a parameter of the server's own kind
    while (i < sql.size() && isNameChar(sql[i]))
        ++i;
    // A name with no closing '$', as in "$x " or a lone '$' at the end, opens nothing, and the '$'
    // is copied as a plain character.
    if (i >= sql.size() || sql[i] != '$')
        return -1;
    const QByteArray tag = sql.mid(from, i - from + 1);
    const qsizetype close = sql.indexOf(tag, i + 1);
    return close < 0 ? sql.size() : close + tag.size();
}

// Block comments nest on the server.
qsizetype skipBlockComment(const QByteArray& sql, qsizetype from)
{
    int depth = 1;
    qsizetype i = from + 2;
    while (i < sql.size() && depth > 0) {
        if (sql[i] == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (sql[i] == '*' && i + 1 < sql.size() && sql[i + 1] == '/') {
            --depth;
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

} // namespace

PgSqlText PgSqlText::translate(const QString& sqliteSql)
{
    const QByteArray sql = sqliteSql.toUtf8();
    PgSqlText out;
    out.sql.reserve(sql.size() + 8);
    QHash<QByteArray, int> numberOfName;

    // Grows names and used up to the highest number seen, so a first "?3" makes three slots with
    // only the third marked used; parameterCount is that maximum, not a count of occurrences.
    const auto emitParameter = [&out](int number) {
        out.sql += '$';
        out.sql += QByteArray::number(number);
        out.parameterCount = std::max(out.parameterCount, number);
        while (out.names.size() < out.parameterCount) {
            out.names.append(QString());
            out.used.append(false);
        }
        out.used[number - 1] = true;
    };

    qsizetype i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        qsizetype end = -1;
        if (c == '\'') {
            // The E prefix means backslash escapes only when the E stands alone: in "WHERE
            // E'a\'b'" it counts, while in "NAME'x'" the E ends a longer word and the string is
            // read plainly.
            const bool escaped =
                i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !isNameChar(sql[i - 2]));
            end = escaped ? skipEscapedString(sql, i + 1) : skipQuoted(sql, i + 1, '\'');
        } else if (c == '"' || c == '`') {
            end = skipQuoted(sql, i + 1, c);
        } else if (c == '-' && next == '-') {
            end = sql.indexOf('\n', i);
            if (end < 0)
                end = sql.size();
        } else if (c == '/' && next == '*') {
            end = skipBlockComment(sql, i);
        } else if (c == '$' && (i == 0 || !isNameChar(sql[i - 1]))) {
            end = skipDollarQuoted(sql, i);
        }
        if (end >= 0) {
            out.sql += sql.mid(i, end - i);
            i = end;
            continue;
        }

        // The cast must be copied before the named-parameter test below, which would otherwise
        // read the second ':' of "x::int" as the name ":int".
        if (c == ':' && next == ':') {
            out.sql += "::";
            i += 2;
            continue;
        }
        if (c == '?') {
            qsizetype j = i + 1;
            while (j < sql.size() && isDigit(sql[j]))
                ++j;
            // Trace of "a = ? AND b = ?5 AND c = ?": the first '?' takes 1, "?5" takes 5 and the
            // last '?' takes 6.
            const int number = j > i + 1 ? sql.mid(i + 1, j - i - 1).toInt() : out.parameterCount + 1;
            if (number < 1) {
                // "?0" is no parameter on either engine; the server reports it.
                out.sql += sql.mid(i, j - i);
                i = j;
                continue;
            }
            emitParameter(number);
            i = j;
            continue;
        }
        if (c == ':' && isNameChar(next)) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql[j]))
                ++j;
            const QByteArray name = sql.mid(i + 1, j - i - 1);
            auto found = numberOfName.constFind(name);
            // A name keeps the number of its first appearance: ":x, ?, :x" becomes "$1, $2, $1".
            const int number = found != numberOfName.constEnd() ? found.value() : out.parameterCount + 1;
            if (found == numberOfName.constEnd())
                numberOfName.insert(name, number);
            emitParameter(number);
            out.names[number - 1] = QString::fromUtf8(name);
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}
