// Catalogue, party and delivery rows read by column position: every field in
// its place, NULLs as the fields' defaults, and a value of the wrong kind read
// as the column's default, so one bad row never hides a list. The tables here
// have no declared column types and their columns in reverse order, so every
// storage class reaches every column and a reader that trusted the table's
// order would read the wrong column.
#include "core/db/areas/catalogue_rows.h"
#include "core/db/sqlite/sqlite_connection.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// The six record kinds under test; each one picks a table and its column list in tableOf and a
// reader in readAs, so a new kind needs a case in both switches.
enum class Kind
{
    Product,
    Variant,
    Customer,
    Supplier,
    Purchase,
    PurchaseItem
};

// A table's name paired with the column list the readers expect; the list is a single string split
// at ", " when the fixture builds the tables.
struct Table
{
    const char* name;
    const char* columns;
};

// Maps a kind to its table and column list; the empty Table at the end is reached only for a value
// outside the enum and holds null pointers.
Table tableOf(Kind kind)
{
    switch (kind) {
    case Kind::Product:
        return {"products", rows::kProductColumns};
    case Kind::Variant:
        return {"product_variants", rows::kProductVariantColumns};
    case Kind::Customer:
        return {"customers", rows::kCustomerColumns};
    case Kind::Supplier:
        return {"suppliers", rows::kSupplierColumns};
    case Kind::Purchase:
        return {"purchases", rows::kPurchaseColumns};
    case Kind::PurchaseItem:
        return {"purchase_items", rows::kPurchaseItemColumns};
    }
    return {};
}

// What a record holds, as texts, with its stamp kept apart: a created_at
// that does not parse gives the time of reading.
struct Outcome
{
    // One text per field of the record, in the order describe lists them, so a whole record
    // compares with one EXPECT_EQ.
    QStringList fields;
    // Invalid for the kinds that have no created_at; the test then skips the stamp check.
    QDateTime at;
    // The sub-millisecond part of the stamp, kept apart from `at`; zero where the stamp has none
    // or the kind has no stamp.
    int micros = 0;
};

QString text(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QStringLiteral("<none>");
}

QString text(const std::optional<QString>& value)
{
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("<none>");
}

QString text(double value)
{
    // Seventeen significant digits print a double exactly enough to compare as text, while short
    // values stay short: 25.5 prints "25.5" and 1.0 prints "1".
    return QString::number(value, 'g', 17);
}

Outcome describe(const Product& p)
{
    // Field order here sets the indices the cases use: 0 id, 3 price, 5 quantity, 6 image path,
    // matching plainWith's positions.
    return {{text(p.id), p.name, p.description, text(p.price), text(p.cost), QString::number(p.quantity),
             text(p.imagePath), p.category, p.barcode},
            p.createdAt,
            p.createdAtMicros};
}

Outcome describe(const ProductVariant& v)
{
    // Variants carry no stamp, so `at` stays invalid and micros 0.
    return {{text(v.id), text(v.productId), v.size, v.color, QString::number(v.quantity)}, {}, 0};
}

Outcome describe(const Customer& c)
{
    return {{text(c.id), c.name, c.phone, c.email, c.address, c.notes}, c.createdAt, c.createdAtMicros};
}

Outcome describe(const Supplier& s)
{
    return {{text(s.id), s.name, s.phone, s.address, s.notes}, s.createdAt, s.createdAtMicros};
}

Outcome describe(const Purchase& p)
{
    return {{text(p.id), text(p.supplierId), text(p.totalAmount), p.notes}, p.createdAt, p.createdAtMicros};
}

Outcome describe(const PurchaseItem& i)
{
    // The record holds neither the line's own id nor its purchase id, so the fields start at the
    // product id even though the row's first two columns are those ids.
    return {{QString::number(i.productId), text(i.variantId), i.productName, i.size, i.color,
             QString::number(i.quantity), text(i.unitCost)},
            {},
            0};
}

// Runs the kind's reader on the current row of an already stepped statement and turns the record
// into texts.
Outcome readAs(Kind kind, const DbStatement& row)
{
    switch (kind) {
    case Kind::Product:
        return describe(rows::readProduct(row));
    case Kind::Variant:
        return describe(rows::readProductVariant(row));
    case Kind::Customer:
        return describe(rows::readCustomer(row));
    case Kind::Supplier:
        return describe(rows::readSupplier(row));
    case Kind::Purchase:
        return describe(rows::readPurchase(row));
    case Kind::PurchaseItem:
        return describe(rows::readPurchaseItem(row));
    }
    return {};
}

class CatalogueRows : public ::testing::Test
{
protected:
    // Each test gets a fresh in-memory database whose tables list the readers' columns in reverse
    // and declare no types; "id, name" would become "CREATE TABLE t (name, id)".
    CatalogueRows()
        : db(QStringLiteral(":memory:"))
    {
        for (Kind kind :
             {Kind::Product, Kind::Variant, Kind::Customer, Kind::Supplier, Kind::Purchase, Kind::PurchaseItem}) {
            const Table table = tableOf(kind);
            // Splitting at ", " relies on the column constants using exactly that separator; any
            // other spacing would leave names glued to their commas.
            QStringList reversed = QString::fromLatin1(table.columns).split(QStringLiteral(", "));
            std::reverse(reversed.begin(), reversed.end());
            // With no declared type a column has no affinity, so SQLite stores each literal in the
            // storage class it was written in, and a '25' in a price column stays text.
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table.name), reversed.join(", ")));
        }
    }

    // Lives only as long as the fixture, so rows from one test never reach another.
    SqliteConnection db;
};

} // namespace

TEST_F(CatalogueRows, ReadersTakeEachColumnByItsRule)
{
    // The stamp a created_at of '2025-03-07T14:05:09.123' should give, read as local time.
    const QDateTime kAt(QDate(2025, 3, 7), QTime(14, 5, 9, 123));
    // An invalid expected time means the reader fell back to the time of reading; the loop then
    // checks that the stamp lies between the clock readings taken around the read.
    const QDateTime kNow; // an invalid time: the time of reading
    const QStringList kPlain{"1", "n", "", "1", "0", "0", "<none>", "", ""};
    // The baseline with one field replaced by index, so a case states only the column it spoils.
    auto plainWith = [&kPlain](qsizetype at, const QString& value) {
        QStringList fields = kPlain;
        fields[at] = value;
        return fields;
    };
    struct Case
    {
        const char* what;
        Kind kind;
        const char* values; // SQL literals in the order of the kind's column list
        // Expected texts in describe's field order, not in the column order of `values`.
        QStringList fields;
        // Left invalid for a stamped kind when the time of reading is expected, and ignored for
        // variants and purchase lines.
        QDateTime at;
        int micros = 0;
    };
    // Every column holds a value of its own, so a reader that takes one
    // column for another shows.
    const Case cases[] = {
        {"product as the program writes it",
         Kind::Product,
         "7, 'قميص', 'desc', 25.5, 12.25, 3, 'img.png', 'cat', 'bc1', '2025-03-07T14:05:09.123'",
         {"7", "قميص", "desc", "25.5", "12.25", "3", "\"img.png\"", "cat", "bc1"},
         kAt},
        {"product: integers in the money columns",
         Kind::Product,
         "7, 'n', 'd', 25, 12, 3, NULL, 'c', 'b', '2025-03-07T14:05:09.123'",
         {"7", "n", "d", "25", "12", "3", "<none>", "c", "b"},
         kAt},
        {"product: NULLs take the defaults",
         Kind::Product,
         "NULL, 'n', NULL, 25.5, NULL, NULL, NULL, NULL, NULL, NULL",
         {"<none>", "n", "", "25.5", "0", "0", "<none>", "", ""},
         kNow},
        {"product: an empty picture path is not NULL", Kind::Product, "1, 'n', '', 1.0, 0.0, 0, '', '', '', ''",
         plainWith(6, "\"\""), kNow},
        {"product: microseconds kept", Kind::Product,
         "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', '2025-03-07T14:05:09.123456'", kPlain, kAt, 456},
        {"product: stamp in another shape", Kind::Product,
         "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', '2025-03-07 14:05:09Z'", kPlain,
         QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9), Qt::UTC).toLocalTime()},
        {"product: stamp that does not parse", Kind::Product, "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', 'soon'", kPlain,
         kNow},
        {"product: integer stamp", Kind::Product, "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', 20250307", kPlain, kNow},
        {"product: empty name", Kind::Product, "1, '', '', 1.0, 0.0, 0, NULL, '', '', ''", plainWith(1, ""), kNow},
        {"product: quantity beyond int", Kind::Product, "1, 'n', '', 1.0, 0.0, 4294967301, NULL, '', '', ''",
         plainWith(5, "4294967301"), kNow},
        // Values of the wrong kind: the column's default, a number's own text
        // in a text column.
        {"product: NULL name", Kind::Product, "1, NULL, '', 1.0, 0.0, 0, NULL, '', '', ''", plainWith(1, ""), kNow},
        {"product: integer name", Kind::Product, "1, 5, '', 1.0, 0.0, 0, NULL, '', '', ''", plainWith(1, "5"), kNow},
        {"product: NULL price", Kind::Product, "1, 'n', '', NULL, 0.0, 0, NULL, '', '', ''", plainWith(3, "0"), kNow},
        {"product: text price", Kind::Product, "1, 'n', '', '25', 0.0, 0, NULL, '', '', ''", plainWith(3, "0"), kNow},
        {"product: text cost", Kind::Product, "1, 'n', '', 1.0, 'x', 0, NULL, '', '', ''", kPlain, kNow},
        {"product: real quantity", Kind::Product, "1, 'n', '', 1.0, 0.0, 2.5, NULL, '', '', ''", kPlain, kNow},
        {"product: text quantity", Kind::Product, "1, 'n', '', 1.0, 0.0, '3', NULL, '', '', ''", kPlain, kNow},
        {"product: text id", Kind::Product, "'7', 'n', '', 1.0, 0.0, 0, NULL, '', '', ''", plainWith(0, "<none>"),
         kNow},
        {"product: blob description", Kind::Product, "1, 'n', x'00ff', 1.0, 0.0, 0, NULL, '', '', ''", kPlain, kNow},
        {"product: integer image path", Kind::Product, "1, 'n', '', 1.0, 0.0, 0, 12, '', '', ''",
         plainWith(6, "\"12\""), kNow},
        {"product: two bad columns", Kind::Product, "1, 'n', '', 'x', 0.0, 'y', NULL, '', '', ''", plainWith(3, "0"),
         kNow},

        {"variant", Kind::Variant, "4, 7, 'M', 'أسود', 5", {"4", "7", "M", "أسود", "5"}, {}},
        {"variant: NULLs", Kind::Variant, "NULL, 7, NULL, NULL, NULL", {"<none>", "7", "", "", "0"}, {}},
        {"variant: NULL product", Kind::Variant, "4, NULL, 'M', 'x', 5", {"4", "0", "M", "x", "5"}, {}},
        {"variant: real product id", Kind::Variant, "4, 7.0, 'M', 'x', 5", {"4", "0", "M", "x", "5"}, {}},
        {"variant: integer size", Kind::Variant, "4, 7, 40, 'x', 5", {"4", "7", "40", "x", "5"}, {}},

        {"customer",
         Kind::Customer,
         "3, 'أحمد', '0100', 'a@b', 'addr', 'notes', '2024-12-31T23:59:59.999'",
         {"3", "أحمد", "0100", "a@b", "addr", "notes"},
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))},
        {"customer: NULLs", Kind::Customer, "3, 'n', NULL, NULL, NULL, NULL, NULL", {"3", "n", "", "", "", ""}, kNow},
        {"customer: integer phone",
         Kind::Customer,
         "3, 'n', 100, NULL, NULL, NULL, NULL",
         {"3", "n", "100", "", "", ""},
         kNow},
        {"customer: real id", Kind::Customer, "3.5, 'n', '', '', '', '', ''", {"<none>", "n", "", "", "", ""}, kNow},

        {"supplier",
         Kind::Supplier,
         "2, 'Nile', '0200', 'addr', 'notes', '2025-01-01'",
         {"2", "Nile", "0200", "addr", "notes"},
         QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
        {"supplier: NULLs", Kind::Supplier, "2, 'Nile', NULL, NULL, NULL, NULL", {"2", "Nile", "", "", ""}, kNow},
        {"supplier: NULL name", Kind::Supplier, "2, NULL, '', '', '', ''", {"2", "", "", "", ""}, kNow},
        {"supplier: blob notes", Kind::Supplier, "2, 'n', '', '', x'01', ''", {"2", "n", "", "", ""}, kNow},

        {"purchase",
         Kind::Purchase,
         "9, 2, 300.75, 'فاتورة 12', '2025-01-05T12:00:00.000'",
         {"9", "2", "300.75", "فاتورة 12"},
         QDateTime(QDate(2025, 1, 5), QTime(12, 0))},
        {"purchase: integer total, no supplier",
         Kind::Purchase,
         "9, NULL, 300, NULL, NULL",
         {"9", "<none>", "300", ""},
         kNow},
        {"purchase: NULL total", Kind::Purchase, "9, 2, NULL, '', ''", {"9", "2", "0", ""}, kNow},
        {"purchase: text supplier", Kind::Purchase, "9, '2', 1.0, '', ''", {"9", "<none>", "1", ""}, kNow},

        {"purchase line",
         Kind::PurchaseItem,
         "1, 9, 7, 4, 'قميص', 'M', 'Black', 10, 12.5",
         {"7", "4", "قميص", "M", "Black", "10", "12.5"},
         {}},
        {"purchase line: integer cost, NULLs",
         Kind::PurchaseItem,
         "1, 9, 7, NULL, NULL, NULL, NULL, -2, 12",
         {"7", "<none>", "", "", "", "-2", "12"},
         {}},
        // The line's own id and its delivery's are not part of the record.
        {"purchase line: NULL id and purchase",
         Kind::PurchaseItem,
         "NULL, NULL, 7, NULL, '', '', '', 1, 1.0",
         {"7", "<none>", "", "", "", "1", "1"},
         {}},
        {"purchase line: text id",
         Kind::PurchaseItem,
         "'1', 9.5, 7, NULL, '', '', '', 1, 1.0",
         {"7", "<none>", "", "", "", "1", "1"},
         {}},
        {"purchase line: NULL quantity",
         Kind::PurchaseItem,
         "1, 9, 7, NULL, '', '', '', NULL, 1.0",
         {"7", "<none>", "", "", "", "0", "1"},
         {}},
        {"purchase line: NULL cost",
         Kind::PurchaseItem,
         "1, 9, 7, NULL, '', '', '', 1, NULL",
         {"7", "<none>", "", "", "", "1", "0"},
         {}},
        {"purchase line: text variant",
         Kind::PurchaseItem,
         "1, 9, 7, 'M', '', '', '', 1, 1.0",
         {"7", "<none>", "", "", "", "1", "1"},
         {}},
    };

    // The cases share one set of tables, so each row stays in its table after its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Table table = tableOf(c.kind);
        // Naming the columns in the list's order puts each literal in its intended column even
        // though the table holds them reversed.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(table.name), QLatin1String(table.columns), QString::fromUtf8(c.values)));
        // Selecting by the readers' own column list yields the columns in the positions the
        // readers take them from, not in the table's reversed order.
        DbStatement select = db.prepare(rows::select(table.columns, "FROM ") + QLatin1String(table.name)
                                            + QStringLiteral(" WHERE rowid = ?"));
        // Earlier cases' rows are still in the table, so the new rowid picks out only this case's
        // row.
        select.bindAll(db.lastInsertRowId());
        // ASSERT stops the whole test, since reading a statement with no row would compare nothing
        // meaningful.
        ASSERT_TRUE(select.step());

        // The clock readings around the read bound a stamp taken at reading time; for "soon" or
        // the integer 20250307 the reader must give a time between them.
        const QDateTime before = QDateTime::currentDateTime();
        const Outcome read = readAs(c.kind, select);
        const QDateTime after = QDateTime::currentDateTime();
        EXPECT_EQ(read.fields, c.fields);
        EXPECT_EQ(read.micros, c.micros);
        // Only products, customers, suppliers and purchases have a created_at to check.
        const bool hasStamp = c.kind != Kind::Variant && c.kind != Kind::PurchaseItem;
        if (!hasStamp)
            continue;
        if (c.at.isValid()) {
            EXPECT_EQ(read.at, c.at);
        } else {
            EXPECT_GE(read.at, before);
            EXPECT_LE(read.at, after);
        }
    }
}
