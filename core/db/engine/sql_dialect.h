#pragma once
// The places where the program's SQL must differ between the embedded SQLite
// file and a shop's PostgreSQL server, the two texts side by side. Each
// helper gives an SQL fragment for the engine; the data areas put it into
// their statements. What is written the same on both engines is not here:
// parameters ("?", ":name"; the server connection renumbers them),
// INSERT ... RETURNING, ON CONFLICT ... DO UPDATE, COALESCE, NULLIF,
// substr, LIMIT, integer division (both truncate toward zero), and
// "LIKE ... ESCAPE '\'" (the server keeps backslashes in literals as
// written; its connection insists on standard_conforming_strings).
//
// Where the engines disagree and no fragment is needed, callers write it the
// same way on both:
// - Ordering by a column that may be NULL: SQLite puts NULL first in
//   ascending order, the server last. Write NULLS FIRST (or LAST); both
//   engines read it.
// - A division by zero is NULL in SQLite and an error on the server: divide
//   by NULLIF(divisor, 0).
// - A day from a stored time ("2026-12-18T23:59:59.999123"): dayOf(), not
//   SQLite's date().
// - On the server an integer bound to a function that takes a 32-bit int
//   (substr's start, make_interval) needs "::int": bound integers are
//   bigint there.
#include "core/db/engine/db_connection.h"

#include <QString>
#include <QStringList>

namespace dialect
{

using Engine = DbConnection::Engine;

// `expr` as a key that orders and compares names as SQLite's NOCASE does:
// A-Z folded to a-z, nothing else, then bytes compared. Put it on both sides
// of a comparison and in ORDER BY ("ORDER BY " + nocaseOrder(e, "name")).
//   SQLite: name COLLATE NOCASE
//   server: nocase(name) COLLATE "C"
QString nocaseOrder(Engine engine, const QString& expr);

// `text` LIKE `pattern` with '\' as the escape character, Latin letters
// matched without regard to case as SQLite's LIKE matches them (other
// alphabets by their exact letters).
//   SQLite: text LIKE pattern ESCAPE '\'
//   server: nocase(text) LIKE nocase(pattern) ESCAPE '\'
QString like(Engine engine, const QString& text, const QString& pattern);

// True where `needle` occurs in `haystack` (every text contains the empty
// one); NULL when either is NULL.
//   SQLite: instr(haystack, needle) > 0
//   server: strpos(haystack, needle) > 0
QString contains(Engine engine, const QString& haystack, const QString& needle);

// The larger and the smaller of two values, a NULL ignored (NULL only when
// both are): SQLite's two-argument MAX/MIN would give NULL for one NULL, the
// server's GREATEST/LEAST ignore it; both now ignore it.
//   SQLite: MAX(COALESCE(a, b), COALESCE(b, a))
//   server: GREATEST(a, b)
QString greatest(Engine engine, const QString& a, const QString& b);
QString least(Engine engine, const QString& a, const QString& b);

// A number rounded to a whole one, halves away from zero as SQLite's
// round(x) does (the server's round of a double rounds halves to even).
// Still a real; wrap it in toInteger for an integer.
//   SQLite: round(x)
//   server: round_half_away(x)
QString roundHalfAway(Engine engine, const QString& expr);

// A number made an integer toward zero, as SQLite's CAST does (the server's
// cast of a double rounds). Beyond 64 bits SQLite clamps and the server
// refuses.
//   SQLite: CAST(x AS INTEGER)
//   server: to_integer(x)
QString toInteger(Engine engine, const QString& expr);

// The quotient of two integers toward zero, as SQLite divides them. On the
// server SUM of integers is a numeric, and a numeric divided by an integer
// keeps its fraction; div() does not. Guard the divisor with NULLIF.
//   SQLite: a / b
//   server: div(a, b)
QString integerDivide(Engine engine, const QString& a, const QString& b);

// An amount expression in whole cents, halves away from zero:
// toInteger(roundHalfAway(amount * 100)).
QString cents(Engine engine, const QString& amount);

// The day "YYYY-MM-DD" of a time the program stored as text; the same text
// on both engines, where SQLite's date() has no twin on the server.
QString dayOf(const QString& storedTime);

// "INSERT OR REPLACE" as both engines write it: insert the row, or where a
// row with the same `keys` exists, set its `columns` to the new values.
// `values` is the source, "VALUES (...)" or a SELECT with a WHERE clause
// (SQLite's parser needs one before ON CONFLICT; "WHERE true" will do).
//   INSERT INTO t (k, a) VALUES (...) ON CONFLICT (k) DO UPDATE SET a = excluded.a
QString upsertReplace(const QString& table, const QStringList& keys, const QStringList& columns, const QString& values);

// A statement written in SQLite's words, given in the engine's: on the
// server each "x COLLATE NOCASE" (an index hint "+x" too) becomes
// nocaseOrder(x), each "x LIKE p ESCAPE '\'" becomes like(x, p), each
// "date(x)" dayOf(x), and "NOT INDEXED" goes. SQLite's text is given back
// as it is. For the statements of lists that order and search names, so
// their text stays one.
QString forEngine(Engine engine, const QString& sqliteSql);
// db.prepare(forEngine(db.engine(), sqliteSql)).
DbStatement prepare(DbConnection& db, const QString& sqliteSql);

// The SQL that creates on a server database the functions the fragments
// above and the program's SQL call there: nocase(text), fold_case(text),
// instr(text, text), round_half_away(double precision) and to_integer().
// Run it with exec() when the schema is made or brought up to date (it
// replaces older versions). fold_case is lower() with Turkish İ folded to
// "i̇" as QString::toLower folds it, which the SQLite connection registers
// under the same name: it needs a database whose LC_CTYPE is C.UTF-8 (or
// another UTF-8 locale), as the program creates them.
const char* serverFunctions();

} // namespace dialect
