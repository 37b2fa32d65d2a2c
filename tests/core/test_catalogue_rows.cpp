// Reading catalogue, party and delivery rows by column position must give
// exactly the record fromMap gives for the same row: the same values, the
// same defaults for NULL; a value of the wrong kind, which fromMap refuses, is
// still read. The
// tables here have no declared column types and their columns in reverse
// order, so every storage class reaches every column and a reader that
// trusted the table's order would read the wrong column.
#include "models/record_support.h"
#include "services/data/catalogue_rows.h"
#include "services/sqlite/sqlite_connection.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{

// One value per record type whose two readers are compared; tableOf and readBothWays each switch
// on it, and the fixture's loop lists every kind, so a new kind needs all three.
enum class Kind
{
    Product,
    Variant,
    Customer,
    Supplier,
    Purchase,
    PurchaseItem
};

// Pairs a table name with the comma-separated column list the rows namespace gives for that
// record; the fixture splits the list on ", ", so it must use exactly that separator.
struct Table
{
    const char* name;
    // The same list creates the table reversed, names the columns of each INSERT and builds each
    // SELECT, so a case's values are written and read back in this order.
    const char* columns;
};

// The empty Table after the switch, with both pointers null, is reached only for a value outside
// the enum.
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
// that does not parse gives the current time, which differs between two reads.
struct Outcome
{
    // The RecordTypeError message when a read threw, otherwise empty; an Outcome with an error has
    // no fields.
    QString error;
    // Every field except the stamp, each as text, so two records compare with one list equality
    // and a failure prints the entry that differs.
    QStringList fields;
    // Kept apart from fields because the test compares it with a tolerance; a default, invalid
    // QDateTime for records without a stamp, on both sides alike.
    QDateTime at;
    // The sub-millisecond part of created_at; 0 for records without a stamp, so those compare
    // equal.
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
    // Seventeen significant digits tell any two distinct doubles apart, so a reader whose value is
    // off in the last bit shows as a difference.
    return QString::number(value, 'g', 17);
}

// Fields follow the record's column order; the order only has to match between the two readers,
// which one describe per type ensures.
Outcome describe(const Product& p)
{
    return {{},
            {text(p.id), p.name, p.description, text(p.price), text(p.cost), QString::number(p.quantity),
             text(p.imagePath), p.category, p.barcode},
            p.createdAt,
            p.createdAtMicros};
}

Outcome describe(const ProductVariant& v)
{
    return {{}, {text(v.id), text(v.productId), v.size, v.color, QString::number(v.quantity)}, {}, 0};
}

Outcome describe(const Customer& c)
{
    return {{}, {text(c.id), c.name, c.phone, c.email, c.address, c.notes}, c.createdAt, c.createdAtMicros};
}

Outcome describe(const Supplier& s)
{
    return {{}, {text(s.id), s.name, s.phone, s.address, s.notes}, s.createdAt, s.createdAtMicros};
}

Outcome describe(const Purchase& p)
{
    return {{}, {text(p.id), text(p.supplierId), text(p.totalAmount), p.notes}, p.createdAt, p.createdAtMicros};
}

Outcome describe(const PurchaseItem& i)
{
    // A purchase line's id and purchase id are not among these fields, so for them the test checks
    // only whether reading throws.
    return {{},
            {QString::number(i.productId), text(i.variantId), i.productName, i.size, i.color,
             QString::number(i.quantity), text(i.unitCost)},
            {},
            0};
}

// Runs one reader and describes its record; a RecordTypeError becomes an Outcome holding only the
// message, while any other exception leaves capture and fails the test.
template <typename Read>
Outcome capture(Read read)
{
    try {
        return describe(read());
    } catch (const RecordTypeError& e) {
        return {QString::fromUtf8(e.what()), {}, {}, 0};
    }
}

// Reads the statement's current row twice: through fromMap on rowMap(), which looks columns up by
// name, and through the positional reader. Record is deduced from the reader's return type, so the
// fromMap used belongs to the same record.
template <typename Record>
std::pair<Outcome, Outcome> readBothWays(const SqliteStatement& row, Record (*byPosition)(const SqliteStatement&))
{
    // Both lambdas hold row by reference and run before this returns, so the statement must
    // already be stepped onto the row.
    return {capture([&] { return Record::fromMap(row.rowMap()); }), capture([&] { return byPosition(row); })};
}

std::pair<Outcome, Outcome> readBothWays(Kind kind, const SqliteStatement& row)
{
    switch (kind) {
    case Kind::Product:
        return readBothWays(row, rows::readProduct);
    case Kind::Variant:
        return readBothWays(row, rows::readProductVariant);
    case Kind::Customer:
        return readBothWays(row, rows::readCustomer);
    case Kind::Supplier:
        return readBothWays(row, rows::readSupplier);
    case Kind::Purchase:
        return readBothWays(row, rows::readPurchase);
    case Kind::PurchaseItem:
        return readBothWays(row, rows::readPurchaseItem);
    }
    return {};
}

// Each test gets its own in-memory database, built in the constructor with the six tables and no
// declared column types.
class CatalogueRows : public ::testing::Test
{
protected:
    CatalogueRows()
        : db(QStringLiteral(":memory:"))
    {
        for (Kind kind :
             {Kind::Product, Kind::Variant, Kind::Customer, Kind::Supplier, Kind::Purchase, Kind::PurchaseItem}) {
            const Table table = tableOf(kind);
            // Splitting on ", " and reversing declares the columns last to first, so the product
            // table's id is its final column and a reader relying on the table's own order would
            // read every column from the wrong place.
            QStringList reversed = QString::fromLatin1(table.columns).split(QStringLiteral(", "));
            std::reverse(reversed.begin(), reversed.end());
            // With no declared type a column has no affinity, so SQLite keeps each literal in the
            // storage class it was written in: '25' stays text in a price column and 7.0 stays
            // real in an id column.
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table.name), reversed.join(", ")));
        }
    }

    SqliteConnection db;
};

} // namespace

TEST_F(CatalogueRows, PositionalReadersGiveWhatFromMapGives)
{
    struct Case
    {
        // Passed to SCOPED_TRACE, so every failure names the case it came from.
        const char* what;
        Kind kind;
        const char* values; // SQL literals in the order of the kind's column list
        bool fails; // fromMap throws RecordTypeError for this row
    };
    // Every column holds a value of its own, so a reader that takes one
    // column for another shows.
    const Case cases[] = {
        {"product as the program writes it", Kind::Product,
         "7, 'قميص', 'desc', 25.5, 12.25, 3, 'img.png', 'cat', 'bc1', '2025-03-07T14:05:09.123'", false},
        {"product: integers in the money columns", Kind::Product,
         "7, 'n', 'd', 25, 12, 3, NULL, 'c', 'b', '2025-03-07T14:05:09.123'", false},
        {"product: NULLs take the defaults", Kind::Product, "NULL, 'n', NULL, 25.5, NULL, NULL, NULL, NULL, NULL, NULL",
         false},
        {"product: microseconds kept", Kind::Product,
         "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', '2025-03-07T14:05:09.123456'", false},
        {"product: stamp in another shape", Kind::Product,
         "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', '2025-03-07 14:05:09Z'", false},
        {"product: stamp that does not parse", Kind::Product, "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', 'soon'", false},
        {"product: integer stamp", Kind::Product, "1, 'n', '', 1.0, 0.0, 0, NULL, '', '', 20250307", false},
        {"product: empty name", Kind::Product, "1, '', '', 1.0, 0.0, 0, NULL, '', '', ''", false},
        {"product: quantity beyond int", Kind::Product, "1, 'n', '', 1.0, 0.0, 4294967301, NULL, '', '', ''", false},
        {"product: NULL name", Kind::Product, "1, NULL, '', 1.0, 0.0, 0, NULL, '', '', ''", true},
        {"product: integer name", Kind::Product, "1, 5, '', 1.0, 0.0, 0, NULL, '', '', ''", true},
        {"product: NULL price", Kind::Product, "1, 'n', '', NULL, 0.0, 0, NULL, '', '', ''", true},
        {"product: text price", Kind::Product, "1, 'n', '', '25', 0.0, 0, NULL, '', '', ''", true},
        {"product: text cost", Kind::Product, "1, 'n', '', 1.0, 'x', 0, NULL, '', '', ''", true},
        {"product: real quantity", Kind::Product, "1, 'n', '', 1.0, 0.0, 2.5, NULL, '', '', ''", true},
        {"product: text quantity", Kind::Product, "1, 'n', '', 1.0, 0.0, '3', NULL, '', '', ''", true},
        {"product: text id", Kind::Product, "'7', 'n', '', 1.0, 0.0, 0, NULL, '', '', ''", true},
        {"product: blob description", Kind::Product, "1, 'n', x'00ff', 1.0, 0.0, 0, NULL, '', '', ''", true},
        {"product: integer image path", Kind::Product, "1, 'n', '', 1.0, 0.0, 0, 12, '', '', ''", true},
        {"product: two bad columns fail on the first", Kind::Product, "1, 'n', '', 'x', 0.0, 'y', NULL, '', '', ''",
         true},

        {"variant", Kind::Variant, "4, 7, 'M', 'أسود', 5", false},
        {"variant: NULLs", Kind::Variant, "NULL, 7, NULL, NULL, NULL", false},
        {"variant: NULL product", Kind::Variant, "4, NULL, 'M', 'x', 5", true},
        {"variant: real product id", Kind::Variant, "4, 7.0, 'M', 'x', 5", true},
        {"variant: integer size", Kind::Variant, "4, 7, 40, 'x', 5", true},

        {"customer", Kind::Customer, "3, 'أحمد', '0100', 'a@b', 'addr', 'notes', '2024-12-31T23:59:59.999'", false},
        {"customer: NULLs", Kind::Customer, "3, 'n', NULL, NULL, NULL, NULL, NULL", false},
        {"customer: integer phone", Kind::Customer, "3, 'n', 100, NULL, NULL, NULL, NULL", true},
        {"customer: real id", Kind::Customer, "3.5, 'n', '', '', '', '', ''", true},

        {"supplier", Kind::Supplier, "2, 'Nile', '0200', 'addr', 'notes', '2025-01-01'", false},
        {"supplier: NULLs", Kind::Supplier, "2, 'Nile', NULL, NULL, NULL, NULL", false},
        {"supplier: NULL name", Kind::Supplier, "2, NULL, '', '', '', ''", true},
        {"supplier: blob notes", Kind::Supplier, "2, 'n', '', '', x'01', ''", true},

        {"purchase", Kind::Purchase, "9, 2, 300.75, 'فاتورة 12', '2025-01-05T12:00:00.000'", false},
        {"purchase: integer total, no supplier", Kind::Purchase, "9, NULL, 300, NULL, NULL", false},
        {"purchase: NULL total", Kind::Purchase, "9, 2, NULL, '', ''", true},
        {"purchase: text supplier", Kind::Purchase, "9, '2', 1.0, '', ''", true},

        {"purchase line", Kind::PurchaseItem, "1, 9, 7, 4, 'قميص', 'M', 'Black', 10, 12.5", false},
        {"purchase line: integer cost, NULLs", Kind::PurchaseItem, "1, 9, 7, NULL, NULL, NULL, NULL, -2, 12", false},
        {"purchase line: NULL id and purchase", Kind::PurchaseItem, "NULL, NULL, 7, NULL, '', '', '', 1, 1.0", false},
        {"purchase line: text id", Kind::PurchaseItem, "'1', 9, 7, NULL, '', '', '', 1, 1.0", true},
        {"purchase line: real purchase id", Kind::PurchaseItem, "1, 9.5, 7, NULL, '', '', '', 1, 1.0", true},
        {"purchase line: NULL quantity", Kind::PurchaseItem, "1, 9, 7, NULL, '', '', '', NULL, 1.0", true},
        {"purchase line: NULL cost", Kind::PurchaseItem, "1, 9, 7, NULL, '', '', '', 1, NULL", true},
        {"purchase line: text variant", Kind::PurchaseItem, "1, 9, 7, 'M', '', '', '', 1, 1.0", true},
    };

    // Cases share the fixture's tables; each inserts one more row and reads back just that one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Table table = tableOf(c.kind);
        // Naming the columns in list order lets each value land in its own column despite the
        // reversed declaration.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(table.name), QLatin1String(table.columns), QString::fromUtf8(c.values)));
        // The SELECT is built from the same list the positional reader expects, and the rowid
        // filter keeps earlier cases' rows out.
        SqliteStatement select = db.prepare(rows::select(table.columns, "FROM ") + QLatin1String(table.name)
                                            + QStringLiteral(" WHERE rowid = ?"));
        // lastInsertRowId is the rowid of the INSERT just above, bound to the one placeholder.
        select.bindAll(db.lastInsertRowId());
        // ASSERT, not EXPECT: without a current row neither reader has anything to read, so the
        // test stops here.
        ASSERT_TRUE(select.step());

        const auto [byName, byPosition] = readBothWays(c.kind, select);
        // fromMap must throw exactly when the case says so; its message is printed when it does
        // not match.
        EXPECT_EQ(!byName.error.isEmpty(), c.fails) << byName.error.toStdString();
        // What fromMap refuses is read from the file as the column's default,
        // so one bad row never hides a list (test_write_checks).
        EXPECT_TRUE(byPosition.error.isEmpty()) << byPosition.error.toStdString();
        // A refused row has no fields on the fromMap side, so there is nothing to compare against.
        if (c.fails)
            continue;
        EXPECT_EQ(byPosition.fields, byName.fields);
        // A stamp ending in .123456 splits into 123 ms and 456 micros, and both readers must keep
        // the same micros.
        EXPECT_EQ(byPosition.micros, byName.micros);
        // A stamp that does not parse is the time of reading on both sides.
        if (byPosition.at != byName.at) {
            // The two reads run one after the other, so two times of reading differ slightly; 5000
            // ms bounds that gap.
            EXPECT_LT(std::abs(byPosition.at.msecsTo(byName.at)), 5000);
            // The fromMap side must also lie within 5 s of now, which shows that a differing stamp
            // was the time of reading there.
            EXPECT_LT(std::abs(byName.at.secsTo(QDateTime::currentDateTime())), 5);
        }
    }
}
