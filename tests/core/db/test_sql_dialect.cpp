// The same questions asked of both engines, an SQLite database in memory and
// a database on the test server with the program's functions, must get the
// same answers: names in the same order, searches matching the same rows,
// the same days and the same cents.
#include "core/db/engine/sql_dialect.h"
#include "core/db/pg/pg_connection.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "support/pg_server.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

using dialect::Engine;

// A result value together with the kind of value the engine reported. Equality needs both parts to
// match, so an integer 1 and a float 1.0 count as different answers in same().
struct Cell
{
    // Defaults to Null, the kind a cell has before an engine fills it.
    DbType type = DbType::Null;
    QVariant value;

    bool operator==(const Cell& other) const { return type == other.type && value == other.value; }
};
using Row = QList<Cell>;

// Lets gtest print a Cell as "kind:value" when an EXPECT_EQ on rows fails.
std::ostream& operator<<(std::ostream& out, const Cell& cell)
{
    // Indexed by DbType's underlying value, so the order of these names must follow the order of
    // that enum.
    static const char* const kinds[] = {"null", "integer", "float", "text", "blob"};
    return out << kinds[static_cast<int>(cell.type)] << ":" << cell.value.toString().toStdString();
}

// Prepares the statement, binds the values, then steps until no row is left. Each column's kind
// and value are copied, so rows from the two engines can be compared whole.
QList<Row> rowsOf(DbConnection& db, const QString& sql, const QVariantList& values)
{
    DbStatement select = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        select.bind(i + 1, values.at(i));
    QList<Row> rows;
    while (select.step()) {
        Row row;
        for (int column = 0; column < select.columnCount(); ++column)
            row << Cell{select.columnType(column), select.columnValue(column)};
        rows << row;
    }
    return rows;
}

// One column of every row.
QVariantList column(const QList<Row>& rows, int index = 0)
{
    QVariantList values;
    for (const Row& row : rows)
        values << row.at(index).value;
    return values;
}

// Turns the given ids into a list of qlonglong variants, so expected ids can be compared directly
// with a column() result.
QVariantList ids(std::initializer_list<int> list)
{
    QVariantList values;
    for (int id : list)
        values << QVariant(qlonglong(id));
    return values;
}

// SetUp runs before each test, so every test starts with an empty in-memory SQLite database and a
// fresh server database. Tables created in one test never reach the next.
class SqlDialectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An in-memory SQLite database belongs to this one connection and disappears with it.
        m_sqlite = std::make_unique<SqliteConnection>(QStringLiteral(":memory:"));
        m_server = std::make_unique<PgConnection>(PgTestServer::shared().freshDatabase());
        // The program's SQL functions are loaded before any test query runs, so statements that
        // call them, such as fold_case, also resolve on the server.
        m_server->exec(QString::fromUtf8(dialect::serverFunctions()));
    }

    // Runs the same statements on both engines.
    void execBoth(const QString& sql)
    {
        m_sqlite->exec(sql);
        m_server->exec(sql);
    }

    // Inserts `values` as rows (id, value) of `table`, ids from 1.
    void fill(const QString& table, const QVariantList& values)
    {
        // The casts give the braced list one element type, so the same insert loop runs on both
        // connections.
        for (DbConnection* db :
             {static_cast<DbConnection*>(m_sqlite.get()), static_cast<DbConnection*>(m_server.get())}) {
            DbStatement insert = db->prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table));
            for (int i = 0; i < values.size(); ++i) {
                // The id is the value's 1-based position, so the first value gets id 1. The
                // expected id lists in the tests depend on this numbering.
                insert.bind(1, i + 1).bind(2, values.at(i));
                insert.execute();
                // Resetting lets the one prepared statement run again with the next bindings.
                insert.reset();
            }
        }
    }

    // The rows `sql` (made for each engine) gives on SQLite, once the server
    // gave the same, kinds of value included.
    QList<Row> same(const std::function<QString(Engine)>& sql, const QVariantList& values = {})
    {
        // The caller's lambda gets the engine, so dialect helpers can write each engine's form of
        // the query. The same values are bound on both.
        const QList<Row> embedded = rowsOf(*m_sqlite, sql(Engine::Sqlite), values);
        const QList<Row> server = rowsOf(*m_server, sql(Engine::Postgres), values);
        // The check is non-fatal, so a mismatch is reported with the SQLite form of the query and
        // the caller still checks the SQLite rows.
        EXPECT_EQ(embedded, server) << sql(Engine::Sqlite).toStdString();
        return embedded;
    }

    std::unique_ptr<SqliteConnection> m_sqlite;
    std::unique_ptr<PgConnection> m_server;
};

TEST_F(SqlDialectTest, NamesOrderAsSqlitesNocase)
{
    execBoth(QStringLiteral("CREATE TABLE names (id bigint PRIMARY KEY, name text NOT NULL)"));
    // Case variants of one Latin name, names in other scripts, accented letters, digits,
    // punctuation next to the letters, a leading space and the empty string. Together they probe
    // where case folding stops.
    const QStringList names = {
        QStringLiteral("ahmed"),   QStringLiteral("Ahmed"),   QStringLiteral("AHMED"),  QStringLiteral("أحمد"),
        QStringLiteral("إبراهيم"), QStringLiteral("آمنة"),    QStringLiteral("ابتسام"), QStringLiteral("أمل"),
        QStringLiteral("Zed"),     QStringLiteral("zed"),     QStringLiteral("_zed"),   QStringLiteral("[zed]"),
        QStringLiteral("élan"),    QStringLiteral("Élan"),    QStringLiteral("elan"),   QStringLiteral("10"),
        QStringLiteral("9"),       QStringLiteral("٣ قمصان"), QStringLiteral(" lead"),  QStringLiteral("a b"),
        QStringLiteral("ab"),      QStringLiteral(""),        QStringLiteral("محمد"),   QStringLiteral("مُحمد"),
        QStringLiteral("ياسر"),    QStringLiteral("Ωmega"),   QStringLiteral("ωmega"),  QStringLiteral("~tilde"),
    };
    QVariantList values;
    for (const QString& name : names)
        values << name;
    fill(QStringLiteral("names"), values);

    // Ties on the folded key fall back to id. With ahmed, Ahmed and AHMED inserted as ids 1, 2 and
    // 3, the three land at consecutive positions in that order.
    const QList<Row> nocase = same([](Engine e) {
        return QStringLiteral("SELECT id, name FROM names ORDER BY %1, id").arg(dialect::nocaseOrder(e, "name"));
    });
    // Every later indexOf assumes that all the names came back.
    ASSERT_EQ(nocase.size(), names.size());
    // Latin case folds; everything else keeps its bytes' order.
    const QVariantList order = column(nocase, 1);
    // Worked case: all three spellings fold to the same key, so only the id tie-break separates
    // them, giving offsets 1 and 2 from "ahmed".
    EXPECT_EQ(order.indexOf(QStringLiteral("Ahmed")), order.indexOf(QStringLiteral("ahmed")) + 1);
    EXPECT_EQ(order.indexOf(QStringLiteral("AHMED")), order.indexOf(QStringLiteral("ahmed")) + 2);
    // Folded down, not up: '[' lies between 'Z' and 'a'.
    EXPECT_LT(order.indexOf(QStringLiteral("[zed]")), order.indexOf(QStringLiteral("ahmed")));
    EXPECT_LT(order.indexOf(QStringLiteral("[zed]")), order.indexOf(QStringLiteral("Zed")));
    // The empty string sorts before every other key on both engines.
    EXPECT_EQ(order.first(), QStringLiteral(""));

    // A page after a name: the key compares as it orders.
    for (const QString& after : {QStringLiteral("AHMED"), QStringLiteral("أحمد"), QStringLiteral("ZED"), QString()}) {
        // Names the boundary in failure output, since the loop runs the same query four times.
        SCOPED_TRACE(after.toStdString());
        // The bound boundary value gets the same folding as the column, so a page that starts
        // after a name compares exactly as ORDER BY sorts. The null QString checks that a missing
        // boundary behaves alike on both engines.
        same(
            [](Engine e) {
                return QStringLiteral("SELECT id FROM names WHERE %1 > %2 ORDER BY %1, id")
                    .arg(dialect::nocaseOrder(e, "name"), dialect::nocaseOrder(e, "?"));
            },
            {after});
    }
    // Plain order is the bytes' order on both (the server's databases use
    // the C.UTF-8 locale).
    same([](Engine) { return QStringLiteral("SELECT id FROM names ORDER BY name, id"); });
    // A plain comparison against a single non-Latin letter must count the same rows under byte
    // order on both engines.
    same([](Engine) { return QStringLiteral("SELECT COUNT(*) FROM names WHERE name < 'أ'"); });
}

TEST_F(SqlDialectTest, SearchesTakeWildcardsLiterally)
{
    execBoth(QStringLiteral("CREATE TABLE goods (id bigint PRIMARY KEY, name text)"));
    // The ids follow this list: 1 and 2 are the two discounts, 3 is a_b, 4 is axb, 5 and 6 are the
    // backslash pair, 7 is Shirt, 8 is SHIRT, 9 and 10 are the two Arabic product names, 11 is
    // İpek and 12 is NULL.
    fill(QStringLiteral("goods"),
         {QStringLiteral("خصم 50%"), QStringLiteral("خصم 50 جنيه"), QStringLiteral("a_b"), QStringLiteral("axb"),
          QStringLiteral("back\\slash"), QStringLiteral("backslash"), QStringLiteral("Shirt"), QStringLiteral("SHIRT"),
          QStringLiteral("قميص_أزرق"), QStringLiteral("قميص أزرق"), QStringLiteral("İpek"), QVariant()});
    // Each case carries the raw search for contains() and, beside it, the pattern escaped by hand
    // for like().
    struct Case
    {
        const char* search;
        const char* pattern; // "%" + the search with % _ \ escaped + "%"
        QVariantList likeIds; // LIKE folds Latin case
        QVariantList containsIds; // contains() matches exact letters
    };
    // Worked cases: an escaped "_" matches only a real underscore, so ids 3 and 9 match and axb
    // (4) does not. A search for "shirt" finds 7 and 8 with like() but nothing with contains(). An
    // empty search matches ids 1 to 11 but never the NULL name, id 12.
    const Case cases[] = {
        {"50%", "%50\\%%", ids({1}), ids({1})},
        {"_", "%\\_%", ids({3, 9}), ids({3, 9})},
        {"\\", "%\\\\%", ids({5}), ids({5})},
        {"shirt", "%shirt%", ids({7, 8}), ids({})},
        {"SHIRT", "%SHIRT%", ids({7, 8}), ids({8})},
        {"قميص_", "%قميص\\_%", ids({9}), ids({9})},
        {"i̇", "%i̇%", ids({}), ids({})}, // SQLite's LIKE folds no İ
        {"", "%%", ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        // like() gets the escaped pattern, while contains() gets the raw search. Escaping
        // wildcards is left to contains() itself, and the underscore and percent cases check that
        // it does so.
        const QList<Row> liked = same(
            [](Engine e) {
                return QStringLiteral("SELECT id FROM goods WHERE %1 ORDER BY id").arg(dialect::like(e, "name", "?"));
            },
            {QString::fromUtf8(c.pattern)});
        EXPECT_EQ(column(liked), c.likeIds);
        const QList<Row> found = same(
            [](Engine e) {
                return QStringLiteral("SELECT id FROM goods WHERE %1 ORDER BY id")
                    .arg(dialect::contains(e, "name", "?"));
            },
            {QString::fromUtf8(c.search)});
        EXPECT_EQ(column(found), c.containsIds);
    }
    // A NULL name matches nothing and a NULL search finds nothing, on both.
    same([](Engine e) { return QStringLiteral("SELECT %1").arg(dialect::contains(e, "NULL", "'x'")); });
    same(
        [](Engine e) {
            return QStringLiteral("SELECT COUNT(*) FROM goods WHERE %1").arg(dialect::contains(e, "name", "?"));
        },
        {QVariant()});
}

TEST_F(SqlDialectTest, FoldCaseFoldsEveryAlphabetAsQt)
{
    const QStringList texts = {
        QStringLiteral("AHMED Ali"), QStringLiteral("أحمد"),  QStringLiteral("İSTANBUL"), QStringLiteral("IŞIK"),
        QStringLiteral("ÉLAN"),      QStringLiteral("ΣΑΣ"),   QStringLiteral("ǅemal"),    QStringLiteral("Straße"),
        QStringLiteral("ⅫＡＢ"),     QStringLiteral("ДОБРО"), QStringLiteral(""),         QStringLiteral("قميص ٤٢ XL"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The expected value is Qt's own toLower of the input. Each engine must therefore match Qt
        // letter for letter, not just match the other engine.
        const QList<Row> folded = same([](Engine) { return QStringLiteral("SELECT fold_case(?)"); }, {text});
        ASSERT_EQ(folded.size(), 1);
        EXPECT_EQ(folded.first().first().value.toString(), text.toLower());
    }
    // NULL input is only compared between engines.
    same([](Engine) { return QStringLiteral("SELECT fold_case(NULL)"); });
}

TEST_F(SqlDialectTest, DaysOfStoredTimesAcrossMidnight)
{
    execBoth(QStringLiteral("CREATE TABLE sales (id bigint PRIMARY KEY, created_at text NOT NULL)"));
    // The ids in order: 1 is 18th 23:59:59.999, 2 is 18th 23:59:59.999999, 3 is 19th midnight, 4
    // is 19th 00:00:00.000001, 5 is 18th midnight, 6 is 17th 23:59:59.9995 and 7 is 19th 12:30.
    fill(QStringLiteral("sales"),
         {QStringLiteral("2026-12-18T23:59:59.999"), QStringLiteral("2026-12-18T23:59:59.999999"),
          QStringLiteral("2026-12-19T00:00:00.000"), QStringLiteral("2026-12-19T00:00:00.000001"),
          QStringLiteral("2026-12-18T00:00:00.000"), QStringLiteral("2026-12-17T23:59:59.999500"),
          QStringLiteral("2026-12-19T12:30:00.250")});
    // dayOf takes no engine, so the same expression must give the same day on both engines.
    const QList<Row> days = same([](Engine) {
        return QStringLiteral("SELECT %1 AS day, COUNT(*) FROM sales GROUP BY day ORDER BY day")
            .arg(dialect::dayOf("created_at"));
    });
    EXPECT_EQ(column(days),
              (QVariantList{QStringLiteral("2026-12-17"), QStringLiteral("2026-12-18"), QStringLiteral("2026-12-19")}));
    // Worked counts: the 17th holds only id 6, the 18th holds 1, 2 and 5, and the 19th holds 3, 4
    // and 7.
    EXPECT_EQ(column(days, 1), ids({1, 3, 3}));

    struct Span
    {
        const char* from;
        const char* to;
        QVariantList expected;
    };
    // The stored times are compared as text, character by character. In the last span, ".999" is a
    // prefix of ".9995" and so sorts lower, leaving id 1 out, while ".999999" sorts above it,
    // taking id 2 in. Id 3 lies below the upper bound, and id 4 equals it and is excluded. In the
    // third span, id 1 equals the lower bound and is included, while id 2 equals the upper bound
    // and is not.
    const Span spans[] = {
        {"2026-12-18T00:00:00.000", "2026-12-19T00:00:00.000", ids({5, 1, 2})},
        {"2026-12-19T00:00:00.000", "2026-12-20T00:00:00.000", ids({3, 4, 7})},
        {"2026-12-18T23:59:59.999", "2026-12-18T23:59:59.999999", ids({1})},
        {"2026-12-18T23:59:59.9995", "2026-12-19T00:00:00.000001", ids({2, 3})},
    };
    for (const Span& span : spans) {
        SCOPED_TRACE(span.from);
        const QList<Row> inSpan = same(
            [](Engine) {
                return QStringLiteral("SELECT id FROM sales WHERE created_at >= ? AND created_at < ? "
                                      "ORDER BY created_at, id");
            },
            {QString::fromLatin1(span.from), QString::fromLatin1(span.to)});
        EXPECT_EQ(column(inSpan), span.expected);
    }
}

TEST_F(SqlDialectTest, AmountsBecomeTheSameCents)
{
    execBoth(QStringLiteral("CREATE TABLE amounts (id bigint PRIMARY KEY, amount double precision)"));
    // Halves that are exact in binary (0.125, 2.5), ones that are not
    // (2.675 is 2.67499999..., though times 100 it rounds to 267.5 exactly;
    // 1.005 times 100 stays below 100.5), and sums that drift.
    const QVariantList amounts = {0.1, 0.2, 0.125, -0.125, 2.675, 1.005, 19.99, 2.5, -2.5, 0.0, 1e-9, 123456.785};
    // Ids 1 to 12 follow the list order.
    fill(QStringLiteral("amounts"), amounts);

    const QList<Row> each = same([](Engine e) {
        return QStringLiteral("SELECT id, %1, %2 FROM amounts ORDER BY id")
            .arg(dialect::cents(e, "amount"), dialect::roundHalfAway(e, "amount"));
    });
    // Worked cases: 0.125 gives 13 and -0.125 gives -13, so halves round away from zero on both
    // sides. 2.675 gives 268 through 267.5, 1.005 stays at 100, and 123456.785 gives 12345679.
    EXPECT_EQ(column(each, 1),
              (QVariantList{10LL, 20LL, 13LL, -13LL, 268LL, 100LL, 1999LL, 250LL, -250LL, 0LL, 0LL, 12345679LL}));
    EXPECT_EQ(column(each, 2), (QVariantList{0.0, 0.0, 0.0, -0.0, 3.0, 1.0, 20.0, 3.0, -3.0, 0.0, 0.0, 123457.0}));

    // 0.1 + 0.2 is 0.30000000000000004: 30 cents on both.
    same([](Engine e) { return QStringLiteral("SELECT %1").arg(dialect::cents(e, "? + ?")); }, {0.1, 0.2});
    // A sum of the amounts and a sum of their cents.
    const QList<Row> sums = same([](Engine e) {
        return QStringLiteral("SELECT %1, SUM(%2) FROM amounts")
            .arg(dialect::cents(e, "SUM(amount)"), dialect::cents(e, "amount"));
    });
    // Worked sum of the cents: 10 + 20 + 13 - 13 + 268 + 100 + 1999 + 250 - 250 + 0 + 0 + 12345679
    // = 12348076. The amounts add up to 123480.760000001, which rounds to the same cents.
    EXPECT_EQ(sums.first().at(0).value, QVariant(12348076LL));
    EXPECT_EQ(sums.first().at(1).value, QVariant(12348076LL));
    // Ten times 0.1 is not 1 in binary; its cents are 100 on both.
    execBoth(QStringLiteral("CREATE TABLE tenths (id bigint PRIMARY KEY, amount double precision)"));
    // Ten copies of 0.1, given ids 1 to 10.
    fill(QStringLiteral("tenths"), QVariantList(10, 0.1));
    // Compared between engines only; the raw float sum and its cents must both agree.
    same([](Engine e) {
        return QStringLiteral("SELECT SUM(amount), %1 FROM tenths").arg(dialect::cents(e, "SUM(amount)"));
    });

    // toInteger truncates toward zero and keeps every bit of a 64-bit integer.
    const QList<Row> integers = same(
        [](Engine e) {
            return QStringLiteral("SELECT %1, %2, %3")
                .arg(dialect::toInteger(e, "?"), dialect::toInteger(e, "?"), dialect::toInteger(e, "?"));
        },
        {2.9999999999999996, -2.5, QVariant(qlonglong(9007199254740993LL))});
    EXPECT_EQ(integers.first().at(0).value, QVariant(2LL));
    EXPECT_EQ(integers.first().at(1).value, QVariant(-2LL));
    EXPECT_EQ(integers.first().at(2).value, QVariant(9007199254740993LL));
}

TEST_F(SqlDialectTest, ArithmeticAgrees)
{
    execBoth(QStringLiteral("CREATE TABLE pieces (id bigint PRIMARY KEY, quantity bigint)"));
    // The quantities sum to 5 over 3 rows.
    fill(QStringLiteral("pieces"), {QVariant(3LL), QVariant(4LL), QVariant(-2LL)});
    // Integer division truncates toward zero; a division by zero is guarded.
    // The server's SUM of integers is a numeric, which "/" would divide with
    // a fraction: integerDivide keeps it whole.
    const QList<Row> arithmetic = same([](Engine e) {
        return QStringLiteral("SELECT 7 / 2, -7 / 2, 7 % 3, -7 % 3, 7 / 2.0, 5 / NULLIF(0, 0), "
                              "SUM(quantity), COUNT(*), %1, %2 FROM pieces")
            .arg(dialect::integerDivide(e, "SUM(quantity)", "COUNT(*)"),
                 dialect::integerDivide(e, "-SUM(quantity)", "COUNT(*)"));
    });
    ASSERT_EQ(arithmetic.size(), 1);
    // Checks by column: column 0 is 7 / 2 and column 1 is -7 / 2, both truncated. Column 3 is -7 %
    // 3, which takes the dividend's sign. Column 4 is 3.5, because one operand is a float.
    EXPECT_EQ(arithmetic.first().at(0).value, QVariant(3LL));
    EXPECT_EQ(arithmetic.first().at(1).value, QVariant(-3LL));
    EXPECT_EQ(arithmetic.first().at(3).value, QVariant(-1LL));
    EXPECT_EQ(arithmetic.first().at(4).value, QVariant(3.5));
    EXPECT_EQ(arithmetic.first().at(5).type, DbType::Null);
    // The sum of integers must come back as an Integer kind on both engines, not as a float or
    // text.
    EXPECT_EQ(arithmetic.first().at(6).type, DbType::Integer);
    // Worked case: 5 / 3 gives 1 and -5 / 3 gives -1. Flooring would give -2 for the second.
    EXPECT_EQ(arithmetic.first().at(8).value, QVariant(1LL));
    EXPECT_EQ(arithmetic.first().at(9).value, QVariant(-1LL));
}

TEST_F(SqlDialectTest, GreatestAndLeastIgnoreNull)
{
    struct Case
    {
        QVariant a;
        QVariant b;
        QVariant greatest;
        QVariant least;
    };
    // A NULL beside a value yields that value. Only two NULLs yield NULL.
    const Case cases[] = {
        {1LL, 2LL, 2LL, 1LL},        {2LL, 1LL, 2LL, 1LL},        {-5LL, -5LL, -5LL, -5LL},
        {QVariant(), 3LL, 3LL, 3LL}, {3LL, QVariant(), 3LL, 3LL}, {QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString().toStdString() + ", " + c.b.toString().toStdString());
        const QList<Row> row = same(
            [](Engine e) {
                // The numbered placeholders ?1 and ?2 let both calls reuse the same two bound
                // values.
                return QStringLiteral("SELECT %1, %2")
                    .arg(dialect::greatest(e, "CAST(?1 AS bigint)", "CAST(?2 AS bigint)"),
                         dialect::least(e, "CAST(?1 AS bigint)", "CAST(?2 AS bigint)"));
            },
            {c.a, c.b});
        EXPECT_EQ(row.first().at(0).value, c.greatest);
        EXPECT_EQ(row.first().at(1).value, c.least);
    }
}

TEST_F(SqlDialectTest, NullsFirstAndUpsertAreWrittenAlike)
{
    execBoth(QStringLiteral("CREATE TABLE marks (id bigint PRIMARY KEY, note text)"));
    fill(QStringLiteral("marks"), {QStringLiteral("b"), QVariant(), QStringLiteral("a")});
    const QList<Row> ordered =
        same([](Engine) { return QStringLiteral("SELECT id FROM marks ORDER BY note NULLS FIRST, id"); });
    // Ids 1, 2 and 3 hold b, NULL and a, so the NULL row comes first and the rest sort by note.
    EXPECT_EQ(column(ordered), ids({2, 3, 1}));

    execBoth(QStringLiteral("CREATE TABLE marker (id bigint PRIMARY KEY, sales bigint, note text)"));
    // The conflict key is id, and sales and note are replaced, with the row's values taken from
    // the given VALUES clause.
    const QString upsert =
        dialect::upsertReplace(QStringLiteral("marker"), {QStringLiteral("id")},
                               {QStringLiteral("sales"), QStringLiteral("note")}, QStringLiteral("VALUES (1, ?, ?)"));
    for (DbConnection* db : {static_cast<DbConnection*>(m_sqlite.get()), static_cast<DbConnection*>(m_server.get())}) {
        // The second execute hits the row with id 1 that the first one made. It must replace sales
        // and note rather than add a second row.
        db->prepare(upsert).bindAll(5, QStringLiteral("first")).execute();
        db->prepare(upsert).bindAll(7, QStringLiteral("second")).execute();
    }
    const QList<Row> marker = same([](Engine) { return QStringLiteral("SELECT id, sales, note FROM marker"); });
    ASSERT_EQ(marker.size(), 1);
    EXPECT_EQ(marker.first().at(1).value, QVariant(7LL));
    EXPECT_EQ(marker.first().at(2).value, QVariant(QStringLiteral("second")));
}

} // namespace
