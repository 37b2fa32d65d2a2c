#pragma once
// The program's SQL writes parameters as SQLite does ("?", "?3", ":name");
// the server numbers them ("$1"). This turns one text into the other once,
// leaving string literals, quoted names, dollar-quoted bodies, comments and
// "::" casts as they are. Numbers follow SQLite's rules, so a statement binds
// the same way on both engines: "?" takes one more than the highest number
// given so far, "?N" takes N, and a name takes one more than the highest on
// its first appearance and the same number on every later one.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct PgSqlText
{
    QByteArray sql; // UTF-8, with $1, $2, ...
    int parameterCount = 0;
    // names[i - 1]: the name of parameter i without its ':'; empty for a
    // numbered one.
    QStringList names;
    // used[i - 1]: whether parameter i appears in the text at all ("?3"
    // alone leaves 1 and 2 unused, which the server cannot give a type).
    QList<bool> used;

    static PgSqlText translate(const QString& sqliteSql);
};
