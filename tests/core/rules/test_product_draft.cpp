// The product form's rules (what was typed, the rows it keeps or drops, what
// a save removes, the size × colour grid) and the stock levels of the list.
#include "core/rules/inventory_filter.h"
#include "core/rules/product_draft.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Tests ProductDraft, the form state for adding or editing a product, together with the stock
// helpers that sort list entries into tile levels and tabs. A draft made from a stored product
// fills its texts from the record and counts as loaded only after setStoredVariants. Its rows then
// edit the variants, and problems() must be empty before buildProduct, buildVariants and
// buildChanges are trusted by a save. The helpers give a shirt with id 9 and a fixed creation
// time, that shirt with two stored rows, a new draft with a name and price, and setRows, which
// switches variants on and retypes every row. changeTexts flattens the stock changes so whole
// lists compare at once.
ProductVariant stored(qint64 id, const QString& size, const QString& color, qint64 quantity)
{
    // Every stored variant belongs to product 9, the id shirt() gives, so loaded rows match their
    // product.
    ProductVariant v;
    v.id = id;
    v.productId = 9;
    v.size = size;
    v.color = color;
    v.quantity = quantity;
    return v;
}

Product shirt()
{
    Product p;
    p.id = 9;
    p.name = QStringLiteral("قميص");
    p.price = 150;
    p.cost = 12.5;
    p.quantity = 7;
    p.category = QStringLiteral("رجالي");
    // Milliseconds plus a separate micros field, so a later test can check that both survive a
    // build unchanged.
    p.createdAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678));
    p.createdAtMicros = 901;
    return p;
}

// An edited shirt with its rows M/red 3, L/blue 4 read from the file.
ProductDraft loadedShirt()
{
    // The stored rows hold 3 + 4 = 7 pieces, the same as the product's quantity, so the change
    // tests start balanced.
    ProductDraft draft(shirt());
    draft.setStoredVariants({stored(21, QStringLiteral("M"), QStringLiteral("red"), 3),
                             stored(22, QStringLiteral("L"), QStringLiteral("blue"), 4)});
    return draft;
}

// A name and a price are enough for a new draft to have no problems. The price is a parameter so
// the rounding of a built product can be tested.
ProductDraft newDraft(const QString& price = QStringLiteral("25"))
{
    ProductDraft draft;
    draft.texts.name = QStringLiteral("قميص");
    draft.texts.price = price;
    return draft;
}

struct RowText
{
    const char* size;
    const char* color;
    const char* quantity;
};

void setRows(ProductDraft& draft, const std::vector<RowText>& rows)
{
    // Switching on may add one empty row, so every row is removed by taking index 0 until none is
    // left. Each new row is then edited at the index it took at the end.
    draft.setVariantsOn(true);
    while (!draft.rows().isEmpty())
        draft.removeRow(0);
    for (const RowText& row : rows) {
        draft.addRow();
        const int i = int(draft.rows().size()) - 1;
        draft.setRowSize(i, QString::fromUtf8(row.size));
        draft.setRowColor(i, QString::fromUtf8(row.color));
        draft.setRowQuantity(i, QString::fromUtf8(row.quantity));
    }
}

// Turns variants into "size/colour/quantity" texts, so a whole built list can be compared with one
// expectation.
QStringList labels(const QList<ProductVariant>& variants)
{
    QStringList result;
    for (const ProductVariant& v : variants)
        result << QStringLiteral("%1/%2/%3").arg(v.size, v.color).arg(v.quantity);
    return result;
}

} // namespace

TEST(StockLevels, TileTabsAndPillsFollowTheirOwnLimits)
{
    using stock::Level;
    using stock::Tab;
    struct Case
    {
        qint64 quantity;
        qint64 threshold;
        Level tile;
        bool underLow; // listed under "منخفض" and, from 1 up, counted in the low pill
        bool underSoldOut;
    };
    // Worked: quantity 5 with threshold 5 is Low, 6 is Available, and 0 or below is SoldOut. The
    // Low tab has its own limit, independent of the tile's threshold: 4 with threshold 3 is listed
    // under Low while its tile says Available, and 8 with threshold 10 shows Low on the tile but
    // is not listed. Sold-out quantities pass the Low tab too.
    const Case cases[] = {
        {5, 5, Level::Low, true, false},       {6, 5, Level::Available, false, false},
        {1, 5, Level::Low, true, false},       {0, 5, Level::SoldOut, true, true},
        {-3, 5, Level::SoldOut, true, true},   {8, 10, Level::Low, false, false}, // the tile's threshold only
        {4, 3, Level::Available, true, false}, // listed as low, shown available
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        SCOPED_TRACE(c.threshold);
        EXPECT_EQ(stock::tileLevel(c.quantity, c.threshold), c.tile);
        EXPECT_TRUE(stock::passesTab(c.quantity, Tab::All));
        EXPECT_EQ(stock::passesTab(c.quantity, Tab::Low), c.underLow);
        EXPECT_EQ(stock::passesTab(c.quantity, Tab::SoldOut), c.underSoldOut);
    }
    EXPECT_EQ(stock::levelText(Level::SoldOut), QStringLiteral("نفد المخزون"));
    EXPECT_EQ(stock::levelText(Level::Low), QStringLiteral("مخزون منخفض"));
    EXPECT_EQ(stock::levelText(Level::Available), QStringLiteral("متوفر"));
    EXPECT_EQ(stock::tabLabel(Tab::All), QStringLiteral("الكل"));
    EXPECT_EQ(stock::tabLabel(Tab::Low), QStringLiteral("منخفض"));
    EXPECT_EQ(stock::tabLabel(Tab::SoldOut), QStringLiteral("نفد"));
}

TEST(ProductDraft, EditedProductStartsFromItsRecordAndLoadsWithItsRows)
{
    struct Case
    {
        double amount;
        const char* text;
    };
    // Amounts become text with at least one decimal, so 150 gives "150.0" and 0 gives "0.0", while
    // 1234567.89 keeps all its digits rather than switching to exponent form.
    const Case cases[] = {{150, "150.0"}, {12.5, "12.5"}, {0, "0.0"}, {0.1, "0.1"}, {1234567.89, "1234567.89"}};
    for (const Case& c : cases) {
        Product p = shirt();
        p.price = c.amount;
        EXPECT_EQ(ProductDraft(p).texts.price, QString::fromUtf8(c.text));
    }

    ProductDraft draft(shirt());
    EXPECT_TRUE(draft.isEditing());
    EXPECT_FALSE(draft.isLoaded()) << "an edited product waits for its rows";
    EXPECT_EQ(draft.texts.cost, QStringLiteral("12.5"));
    EXPECT_EQ(draft.texts.quantity, QStringLiteral("7"));
    // Variants stay off until the stored rows arrive.
    EXPECT_FALSE(draft.variantsOn());

    // Loaded becomes true on this call even when the list is empty.
    draft.setStoredVariants({});
    EXPECT_TRUE(draft.isLoaded());
    EXPECT_FALSE(draft.variantsOn()) << "no stored variant, switch stays off";

    const ProductDraft withRows = loadedShirt();
    EXPECT_TRUE(withRows.variantsOn());
    ASSERT_EQ(withRows.rows().size(), 2);
    // Each row keeps its stored id, and its quantity both as editable text and as storedQuantity,
    // the base that later changes are measured from.
    EXPECT_EQ(withRows.rows()[1].id, std::optional<qint64>(22));
    EXPECT_EQ(withRows.rows()[1].quantity, QStringLiteral("4"));
    EXPECT_EQ(withRows.rows()[1].storedQuantity, 4);

    const ProductDraft fresh;
    // A new draft is loaded at once and its quantity text starts at "0".
    EXPECT_TRUE(fresh.isLoaded());
    EXPECT_FALSE(fresh.isEditing());
    EXPECT_EQ(fresh.texts.quantity, QStringLiteral("0"));
    EXPECT_EQ(ProductDraft::presetSizes().size(), 11);
}

TEST(ProductDraft, ProblemsOfThePlainFields)
{
    const QString badPrice = QStringLiteral("سعر غير صالح");
    const QString badQuantity = QStringLiteral("كمية غير صالحة");
    struct Case
    {
        const char* name;
        const char* price;
        const char* cost;
        const char* quantity;
        QList<DraftProblem> expected;
    };
    // Worked: the name is trimmed, so spaces alone are refused. The price must be present,
    // non-negative and plain decimal, so "1e3" and "inf" fail. The cost may be blank but uses the
    // price message when bad. The quantity may be blank or negative but must be whole. With every
    // field bad, problems come in the order name, price, cost, quantity, each with row -1 since
    // none concerns a variant row.
    const QList<Case> cases = {
        {"قميص", "25", "", "0", {}},
        {"  قميص ", " 25 ", "12.5", "12", {}},
        {"قميص", "٢٥٫٥", "١٠", "١٢", {}}, // Arabic-Indic digits
        {"قميص", "25", "", "-2", {}}, // stock below 0 after sales
        {"قميص", "25", "0", "", {}}, // blank quantity is 0
        {"   ", "25", "", "0", {{DraftField::Name, -1, QStringLiteral("أدخل اسم المنتج")}}},
        {"قميص", "", "", "0", {{DraftField::Price, -1, badPrice}}},
        {"قميص", "-1", "", "0", {{DraftField::Price, -1, badPrice}}},
        {"قميص", "abc", "", "0", {{DraftField::Price, -1, badPrice}}},
        {"قميص", "1e3", "", "0", {{DraftField::Price, -1, badPrice}}},
        {"قميص", "inf", "", "0", {{DraftField::Price, -1, badPrice}}},
        {"قميص", "25", "abc", "0", {{DraftField::Cost, -1, badPrice}}},
        {"قميص", "25", "-0.5", "0", {{DraftField::Cost, -1, badPrice}}},
        {"قميص", "25", "", "2.5", {{DraftField::Quantity, -1, badQuantity}}},
        {"قميص", "25", "", "abc", {{DraftField::Quantity, -1, badQuantity}}},
        {"",
         "x",
         "y",
         "z",
         {{DraftField::Name, -1, QStringLiteral("أدخل اسم المنتج")},
          {DraftField::Price, -1, badPrice},
          {DraftField::Cost, -1, badPrice},
          {DraftField::Quantity, -1, badQuantity}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.price + "|" + c.cost + "|" + c.quantity);
        ProductDraft draft;
        draft.texts.name = QString::fromUtf8(c.name);
        draft.texts.price = QString::fromUtf8(c.price);
        draft.texts.cost = QString::fromUtf8(c.cost);
        draft.texts.quantity = QString::fromUtf8(c.quantity);
        EXPECT_EQ(draft.problems(), c.expected);
    }

    // The quantity field is not read while variants are on.
    ProductDraft draft = newDraft();
    draft.texts.quantity = QStringLiteral("abc");
    // One row with a size is enough to satisfy the variant rules.
    setRows(draft, {{"M", "", "1"}});
    EXPECT_TRUE(draft.problems().isEmpty());
}

TEST(ProductDraft, RowsCollectedOrRefused)
{
    const QString badQuantity = QStringLiteral("كمية غير صالحة");
    const QString repeated = QStringLiteral("هذا المقاس واللون مكرران");
    const QString noRow = QStringLiteral("أضف مقاسًا أو لونًا واحدًا على الأقل");
    struct Case
    {
        const char* name;
        std::vector<RowText> rows;
        QStringList variants; // when there is no problem
        QList<DraftProblem> problems;
    };
    // Worked: a new row whose size and colour are blank after trimming is dropped when its
    // quantity is 0 or blank. A row with only a quantity or only a size is kept. When nothing
    // usable is left, the problem names the Variants field with row -1, while per-row problems
    // carry their index. Pairs are compared after trimming but with case kept, so M/red and m/Red
    // differ. Two rows with no size and no colour repeat the empty pair, and the second is
    // flagged.
    const QList<Case> cases = {
        {"blank row dropped",
         {{"M", "red", "3"}, {"L", "", "2"}, {"", " ", "0"}},
         {QStringLiteral("M/red/3"), QStringLiteral("L//2")},
         {}},
        {"quantity-only and size-only rows kept",
         {{"", "", "4"}, {"XL", "", "0"}},
         {QStringLiteral("//4"), QStringLiteral("XL//0")},
         {}},
        {"trimmed, Arabic digits, negative stock", {{" M ", " red", "-٢"}}, {QStringLiteral("M/red/-2")}, {}},
        {"blank quantity counts as 0", {{"S", "", ""}}, {QStringLiteral("S//0")}, {}},
        {"no usable row", {{"", "", "0"}, {" ", "", ""}}, {}, {{DraftField::Variants, -1, noRow}}},
        {"no row at all", {}, {}, {{DraftField::Variants, -1, noRow}}},
        {"quantity not whole",
         {{"M", "", "2.5"}, {"", "", "abc"}},
         {},
         {{DraftField::VariantRow, 0, badQuantity}, {DraftField::VariantRow, 1, badQuantity}}},
        {"same pair after trimming",
         {{"M", "red", "1"}, {" M", "red ", "2"}},
         {},
         {{DraftField::VariantRow, 1, repeated}}},
        {"case differs: not the same pair",
         {{"M", "red", "1"}, {"m", "Red", "2"}},
         {QStringLiteral("M/red/1"), QStringLiteral("m/Red/2")},
         {}},
        {"two quantity-only rows repeat the empty pair",
         {{"", "", "1"}, {"", "", "2"}},
         {},
         {{DraftField::VariantRow, 1, repeated}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductDraft draft = newDraft();
        setRows(draft, c.rows);
        EXPECT_EQ(draft.problems(), c.problems);
        if (c.problems.isEmpty()) {
            EXPECT_EQ(labels(draft.buildVariants()), c.variants);
            // buildProduct's quantity must equal the sum of the built variants, so a dropped row
            // adds nothing.
            qint64 sum = 0;
            for (const ProductVariant& v : draft.buildVariants())
                sum += v.quantity;
            EXPECT_EQ(draft.buildProduct().quantity, sum);
        }
    }
}

TEST(ProductDraft, SwitchAndRemovalsSayWhatASaveTakesAway)
{
    ProductDraft draft = loadedShirt();
    EXPECT_EQ(draft.variantsRemoved(), 0);
    EXPECT_EQ(draft.piecesRemoved(), 0);
    // piecesInRow gives the quantity a row was read with: row 1 was read with 4.
    EXPECT_EQ(draft.piecesInRow(1), 4);

    // Off: every stored variant would go, rows kept hidden; on again: same rows.
    draft.setVariantsOn(false);
    // Off would remove both stored variants and their 3 + 4 = 7 pieces.
    EXPECT_EQ(draft.variantsRemoved(), 2);
    EXPECT_EQ(draft.piecesRemoved(), 7);
    EXPECT_TRUE(draft.buildVariants().isEmpty());
    EXPECT_EQ(draft.buildProduct().quantity, 7) << "the product keeps its typed quantity";
    draft.setVariantsOn(true);
    EXPECT_EQ(draft.rows().size(), 2);
    EXPECT_EQ(draft.variantsRemoved(), 0);

    draft.addRow();
    EXPECT_EQ(draft.piecesInRow(2), 0) << "a new row holds nothing stored";
    // Only stored pieces count, so typing 5 into the new row leaves it at 0.
    draft.setRowQuantity(2, QStringLiteral("5"));
    EXPECT_EQ(draft.piecesInRow(2), 0);
    // Removing M/red counts one variant and its 3 pieces as what a save would take away.
    draft.removeRow(0);
    EXPECT_EQ(draft.variantsRemoved(), 1);
    EXPECT_EQ(draft.piecesRemoved(), 3);

    // Ids go with their rows; a new row has none.
    const QList<ProductVariant> variants = draft.buildVariants();
    ASSERT_EQ(variants.size(), 2);
    // With row 0 gone, id 22 is first and the new row comes second without an id.
    EXPECT_EQ(variants[0].id, std::optional<qint64>(22));
    EXPECT_FALSE(variants[1].id.has_value());

    // Negative stock is not counted as pieces lost.
    ProductDraft sold(shirt());
    sold.setStoredVariants({stored(31, QStringLiteral("M"), {}, -2), stored(32, QStringLiteral("L"), {}, 5)});
    EXPECT_EQ(sold.piecesInRow(0), 0);
    sold.setVariantsOn(false);
    EXPECT_EQ(sold.variantsRemoved(), 2);
    // The row at -2 adds nothing, so only the 5 of row L are counted.
    EXPECT_EQ(sold.piecesRemoved(), 5);

    // Switching on with no row adds exactly one empty row.
    ProductDraft fresh = newDraft();
    fresh.setVariantsOn(true);
    ASSERT_EQ(fresh.rows().size(), 1);
    EXPECT_EQ(fresh.rows()[0].quantity, QStringLiteral("0"));
    fresh.setVariantsOn(false);
    // Off and on again adds no second row, because the kept row is still there.
    fresh.setVariantsOn(true);
    EXPECT_EQ(fresh.rows().size(), 1);
}

namespace
{

// A change as "id|size|colour|change", with "-" for no id and "removed" for a
// deleted variant.
QStringList changeTexts(const QList<VariantChange>& changes)
{
    QStringList texts;
    for (const VariantChange& c : changes) {
        // A removed change prints only its id, with no size, colour or amount.
        texts << (c.id ? QString::number(*c.id) : QStringLiteral("-")) + QLatin1Char('|')
                + (c.removed ? QStringLiteral("removed")
                             : c.size + QLatin1Char('|') + c.color + QLatin1Char('|') + QString::number(c.change));
    }
    return texts;
}

} // namespace

TEST(ProductDraft, ASaveSendsTheStockTypedAsChangesFromWhatWasRead)
{
    // The shirt is read with 7 pieces and the rows M/red 3, L/blue 4.
    struct Case
    {
        const char* name;
        // A plain function pointer; the captureless lambdas in the table convert to it.
        void (*type)(ProductDraft&);
        qint64 quantityChange;
        QStringList changes;
    };
    // Worked: each kept row moves by typed minus stored, so 5 − 3 = 2, 1 − 4 = −3 and −2 − 4 = −6.
    // Kept rows come first in row order, then new rows with no id and their whole quantity, then
    // removals, and a blank new row adds nothing. With sizes off, quantityChange is the typed
    // quantity minus the 7 read: 10 − 7 = 3, or blank read as 0, giving −7. Each stored variant is
    // then listed as removed.
    const Case cases[] = {
        {"nothing typed moves nothing", [](ProductDraft&) {}, 0, {"21|M|red|0", "22|L|blue|0"}},
        {"a row raised and one lowered, in any digits",
         [](ProductDraft& d) {
             d.setRowQuantity(0, QStringLiteral("٥"));
             d.setRowQuantity(1, QStringLiteral("1"));
         },
         0,
         {"21|M|red|2", "22|L|blue|-3"}},
        {"a row renamed keeps its id and stock",
         [](ProductDraft& d) { d.setRowSize(0, QStringLiteral(" XL ")); },
         0,
         {"21|XL|red|0", "22|L|blue|0"}},
        {"a new row brings its whole quantity, a removed one goes",
         [](ProductDraft& d) {
             d.removeRow(0);
             d.addRow();
             d.setRowSize(1, QStringLiteral("S"));
             d.setRowQuantity(1, QStringLiteral("6"));
             d.addRow(); // blank: dropped
         },
         0,
         {"22|L|blue|0", "-|S||6", "21|removed"}},
        {"a row typed below zero moves by the whole difference",
         [](ProductDraft& d) { d.setRowQuantity(1, QStringLiteral("-2")); },
         0,
         {"21|M|red|0", "22|L|blue|-6"}},
        {"sizes off: the product's own quantity moves, every variant goes",
         [](ProductDraft& d) {
             d.setVariantsOn(false);
             d.texts.quantity = QStringLiteral("10");
         },
         3,
         {"21|removed", "22|removed"}},
        {"sizes off, quantity blank: all 7 pieces taken away",
         [](ProductDraft& d) {
             d.setVariantsOn(false);
             d.texts.quantity = QString();
         },
         -7,
         {"21|removed", "22|removed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductDraft draft = loadedShirt();
        c.type(draft);
        // The assertion stops a case whose typed state has problems, so the change checks run only
        // on a draft that could be saved.
        ASSERT_TRUE(draft.problems().isEmpty());
        EXPECT_EQ(draft.quantityChange(), c.quantityChange);
        EXPECT_EQ(changeTexts(draft.buildChanges()), c.changes);
    }

    // A plain product read with 4 pieces; a new product changes nothing stored.
    Product plain = shirt();
    plain.quantity = 4;
    ProductDraft plainDraft(plain);
    plainDraft.setStoredVariants({});
    plainDraft.texts.quantity = QStringLiteral("9");
    // A plain product moves by 9 − 4 = 5 and has no variant changes.
    EXPECT_EQ(plainDraft.quantityChange(), 5);
    EXPECT_TRUE(plainDraft.buildChanges().isEmpty());
    ProductDraft fresh = newDraft();
    fresh.texts.quantity = QStringLiteral("9");
    // A new product has nothing read, so its change stays 0 even with 9 typed.
    EXPECT_EQ(fresh.quantityChange(), 0);
}

TEST(ProductDraft, AStoredRowEmptiedToNothingIsStillKept)
{
    // A variant without size or colour, sold down to 0, is not a blank row:
    // saving must not delete it behind the user's back.
    ProductDraft draft(shirt());
    draft.setStoredVariants({stored(41, {}, {}, 0)});
    EXPECT_TRUE(draft.problems().isEmpty());
    // The blank-row rule does not drop a row with an id, even one with no size, colour or stock.
    ASSERT_EQ(draft.buildVariants().size(), 1);
    EXPECT_EQ(draft.buildVariants()[0].id, std::optional<qint64>(41));
    EXPECT_EQ(draft.variantsRemoved(), 0);
}

TEST(ProductDraft, CombinationsAndTheGrid)
{
    struct Case
    {
        const char* name;
        std::vector<RowText> existing;
        QStringList sizes;
        QStringList colors;
        int added;
        QStringList rows;
        bool grid;
    };
    const QString s = QStringLiteral("S"), m = QStringLiteral("M"), red = QStringLiteral("red"),
                  blue = QStringLiteral("blue");
    // Worked: sizes are the outer loop, so S and M with red and blue give S/red, S/blue, M/red and
    // M/blue, which is 4. Entries are trimmed and blanks and repeats are skipped, so the third
    // case adds one row. With one list empty, each entry of the other makes a row. Existing pairs
    // are skipped and left out of the count. isGrid is false for one row, for rows with only a
    // size or only a colour, and beside a blank row.
    const QList<Case> cases = {
        {"every size with every colour, sizes outer",
         {},
         {s, m},
         {red, blue},
         4,
         {"S/red/0", "S/blue/0", "M/red/0", "M/blue/0"},
         true},
        {"existing rows kept, their pairs skipped",
         {{"M", "red", "4"}},
         {s, m},
         {red},
         1,
         {"M/red/4", "S/red/0"},
         true},
        {"entries trimmed, blanks and repeats skipped",
         {},
         {QStringLiteral(" S "), QString(), s, QStringLiteral("  ")},
         {red, QStringLiteral("red ")},
         1,
         {"S/red/0"},
         false}, // one row is not a table
        {"no colours: one row per size", {}, {s, m}, {}, 2, {"S//0", "M//0"}, false},
        {"no sizes: one row per colour", {}, {}, {red, blue}, 2, {"/red/0", "/blue/0"}, false},
        {"nothing given", {{"M", "red", "1"}}, {}, {}, 0, {"M/red/1"}, false},
        {"a blank row breaks the grid", {{"", "", "0"}}, {s}, {red, blue}, 2, {"//0", "S/red/0", "S/blue/0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductDraft draft = newDraft();
        if (c.existing.size() > 0)
            setRows(draft, c.existing);
        EXPECT_EQ(draft.addCombinations(c.sizes, c.colors), c.added);
        // addCombinations switches variants on when it adds a row; setRows had already switched
        // them on for the existing rows.
        EXPECT_EQ(draft.variantsOn(), c.added > 0 || c.existing.size() > 0);
        QStringList rows;
        for (const VariantRow& row : draft.rows())
            rows << QStringLiteral("%1/%2/%3").arg(row.size, row.color, row.quantity);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(draft.isGrid(), c.grid);
    }

    ProductDraft draft = newDraft();
    setRows(draft, {{"M", "red", "1"}, {"L", "red", "2"}, {" M", "blue", "3"}});
    ASSERT_TRUE(draft.isGrid());
    // Grid sizes and colours are listed in the order first seen and after trimming, so " M" joins
    // M. rowAt gives a pair's row index, or -1 when no row holds the pair.
    EXPECT_EQ(draft.gridSizes(), (QStringList{m, QStringLiteral("L")}));
    EXPECT_EQ(draft.gridColors(), (QStringList{red, blue}));
    EXPECT_EQ(draft.rowAt(m, blue), 2);
    EXPECT_EQ(draft.rowAt(QStringLiteral("L"), blue), -1);
    draft.setRowColor(2, QStringLiteral("red"));
    EXPECT_FALSE(draft.isGrid()) << "a repeated pair";
}

TEST(ProductDraft, BuiltProductKeepsIdentityAndRoundsAmounts)
{
    ProductDraft draft = loadedShirt();
    draft.texts.name = QStringLiteral("  قميص كتان ");
    draft.texts.price = QStringLiteral("19.999");
    draft.texts.cost = QStringLiteral(" ");
    draft.texts.category = QStringLiteral(" رجالي ");
    draft.texts.barcode = QStringLiteral(" 123 ");
    draft.texts.description = QStringLiteral(" قطن ");
    draft.setRowQuantity(0, QStringLiteral("10"));
    ASSERT_TRUE(draft.problems().isEmpty());

    const Product p = draft.buildProduct();
    // Editing keeps id 9 and both parts of the creation time from the record.
    EXPECT_EQ(p.id, std::optional<qint64>(9));
    EXPECT_EQ(p.createdAt, shirt().createdAt);
    EXPECT_EQ(p.createdAtMicros, 901);
    EXPECT_EQ(p.name, QStringLiteral("قميص كتان"));
    // 19.999 rounds to 20.0, and a blank cost becomes 0.0.
    EXPECT_EQ(p.price, 20.0);
    EXPECT_EQ(p.cost, 0.0);
    EXPECT_EQ(p.category, QStringLiteral("رجالي"));
    EXPECT_EQ(p.barcode, QStringLiteral("123"));
    EXPECT_EQ(p.description, QStringLiteral("قطن"));
    EXPECT_EQ(p.quantity, 14) << "the sum of the rows, whatever the product held";

    ProductDraft fresh = newDraft(QStringLiteral("12.345"));
    fresh.texts.quantity = QStringLiteral("12");
    fresh.imagePath = QStringLiteral("/pics/a.png");
    const Product added = fresh.buildProduct();
    EXPECT_FALSE(added.id.has_value());
    // 12.345 rounds to 12.35 for a new product, which has no id.
    EXPECT_EQ(added.price, 12.35);
    EXPECT_EQ(added.quantity, 12);
    EXPECT_EQ(added.imagePath, fresh.imagePath);
    // Variants were never switched on, so nothing is built and the typed 12 is the product's
    // quantity.
    EXPECT_TRUE(fresh.buildVariants().isEmpty());
}
