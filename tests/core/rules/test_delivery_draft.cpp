// The delivery draft: the exact cost a new line starts with, the total in
// cents, what keeps a delivery from being stored, and the records it builds.
#include "core/rules/delivery_draft.h"

#include <gtest/gtest.h>

namespace
{

// Tests the delivery draft, a list of typed lines that each hold a product, an optional variant,
// and a quantity and a unit cost kept as text. addLine starts a line, setQuantity and setUnitCost
// retype it by index, and total() reads every line into whole cents. problems() and canStore()
// judge the same typed text, and buildItems and buildPurchase turn it into records. The helpers
// build products, variants and drafts whose lines carry raw typed strings, so each table row reads
// as what a user entered. Each case runs under SCOPED_TRACE so a failure names its row.
Product product(qint64 id, double cost, const QString& name = QStringLiteral("قميص"))
{
    Product p;
    p.id = id;
    p.name = name;
    p.cost = cost;
    return p;
}

// Builds a variant tied to productId, so RecordsToStore can check that the variant's id, size and
// colour reach the stored item.
ProductVariant variant(qint64 id, qint64 productId, const QString& size, const QString& color)
{
    ProductVariant v;
    v.id = id;
    v.productId = productId;
    v.size = size;
    v.color = color;
    return v;
}

// One line as typed: both fields are raw UTF-8 text, so a case can hold empty, negative,
// non-numeric or Arabic-Indic input exactly as a user would enter it.
struct TypedLine
{
    const char* quantity;
    const char* unitCost;
};

DeliveryDraft draftOf(const QList<TypedLine>& lines)
{
    DeliveryDraft draft;
    for (int i = 0; i < lines.size(); ++i) {
        // The product's cost of 0 is overwritten at once by setUnitCost, so only the typed text
        // counts. Index i is the line just appended, and each product gets its own id.
        draft.addLine(product(i + 1, 0), std::nullopt);
        draft.setQuantity(i, QString::fromUtf8(lines[i].quantity));
        draft.setUnitCost(i, QString::fromUtf8(lines[i].unitCost));
    }
    return draft;
}

} // namespace

TEST(DeliveryDraft, NewLineTakesOnePieceAtTheExactCost)
{
    struct Case
    {
        double cost;
        const char* text;
    };
    // Stored costs are whole cents; an older one that is not is rounded.
    const Case cases[] = {
        {12.5, "12.5"}, {150, "150"}, {0, "0"}, {12.4, "12.4"}, {0.05, "0.05"}, {99.99, "99.99"}, {0.125, "0.13"},
    };
    // Each cost must come out as its shortest decimal text with at most two places: 150 gives
    // "150", not "150.0", and 12.4 keeps no trailing zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost);
        DeliveryDraft draft;
        draft.addLine(product(1, c.cost), std::nullopt);
        ASSERT_EQ(draft.lines().size(), 1);
        // A new line starts at one piece, whatever stock the product holds.
        EXPECT_EQ(draft.lines()[0].quantity, QStringLiteral("1"));
        EXPECT_EQ(draft.lines()[0].unitCost, QString::fromUtf8(c.text));
    }

    // 12.5 stays 12.5 in the total: one piece counts 12.50, not 13.
    DeliveryDraft draft;
    draft.addLine(product(1, 12.5), std::nullopt);
    EXPECT_EQ(draft.total(), 1250);
}

TEST(DeliveryDraft, Total)
{
    struct Case
    {
        const char* name;
        QList<TypedLine> lines;
        money::Cents total;
    };
    // Worked: 3 × 20 + 2 × 15 is 90.00, so 9000 cents. ٣ × ٢٠٫٥ reads as 3 × 20.5, giving 6150,
    // and ۲ × 15 gives 3000. 3 × 0.125 takes the cost to the cent first (0.13), so the line is 39,
    // not 37.5 rounded. In the mixed case only the 1 × 10 line reads, so 1000.
    const Case cases[] = {
        {"3 × 20 + 2 × 15", {{"3", "20"}, {"2", "15"}}, 9000},
        {"an emptied quantity counts 0", {{"", "20"}, {"2", "15"}}, 3000},
        {"an emptied cost counts 0", {{"3", ""}, {"2", "15"}}, 3000},
        {"Arabic-Indic digits and the Arabic separator", {{"٣", "٢٠٫٥"}, {"۲", "15"}}, 6150 + 3000},
        {"each cost to the cent", {{"3", "0.125"}}, 39},
        {"what does not read counts 0", {{"abc", "20"}, {"2.5", "20"}, {"2", "inf"}, {"1", "10"}}, 1000},
        {"no lines", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // draftOf builds a fresh draft for each case, so no state carries from one row to the
        // next.
        EXPECT_EQ(draftOf(c.lines).total(), c.total);
    }
}

TEST(DeliveryDraft, ProblemsAndWhetherItCanBeStored)
{
    using Field = DeliveryProblem::Field;
    // The expected messages for a bad quantity and a bad cost. Each problem pairs one of them with
    // the line index and the field.
    const QString quantity = QStringLiteral("كمية غير صالحة");
    const QString cost = QStringLiteral("سعر غير صالح");
    struct Case
    {
        const char* name;
        QList<TypedLine> lines;
        QList<DeliveryProblem> problems;
        bool canStore;
    };
    // Problems are listed in line order, and within a line the quantity comes before the cost.
    // Empty fields and a 0 quantity are not problems. canStore() also needs at least one line and
    // a total above 0, so "no lines" and "total of 0" have no problem yet cannot be stored. The
    // largest qint64 quantity is refused because quantity × cost in cents could not be held.
    const Case cases[] = {
        {"good lines", {{"3", "20"}, {"2", "15"}}, {}, true},
        {"empty fields are 0 and harmless", {{"", "20"}, {"2", ""}, {"1", "5"}}, {}, true},
        {"a line of 0 pieces beside a paid one", {{"0", "20"}, {"1", "5"}}, {}, true},
        {"negative quantity", {{"1", "5"}, {"-2", "5"}}, {{1, Field::Quantity, quantity}}, false},
        {"quantity that is not a number", {{"abc", "5"}}, {{0, Field::Quantity, quantity}}, false},
        {"quantity with a fraction", {{"2.5", "5"}}, {{0, Field::Quantity, quantity}}, false},
        {"negative cost", {{"1", "-5"}}, {{0, Field::UnitCost, cost}}, false},
        {"cost that is not finite", {{"1", "inf"}}, {{0, Field::UnitCost, cost}}, false},
        {"cost that is not a number", {{"1", "abc"}}, {{0, Field::UnitCost, cost}}, false},
        {"both fields of a line, then the next line",
         {{"x", "y"}, {"-1", "1"}},
         {{0, Field::Quantity, quantity}, {0, Field::UnitCost, cost}, {1, Field::Quantity, quantity}},
         false},
        {"a quantity no total can hold", {{"9223372036854775807", "5"}}, {{0, Field::Quantity, quantity}}, false},
        {"no lines", {}, {}, false},
        {"total of 0", {{"3", "0"}, {"0", "15"}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeliveryDraft draft = draftOf(c.lines);
        // The whole list is compared, so the order and the count of problems matter, not only
        // whether one is present.
        EXPECT_EQ(draft.problems(), c.problems);
        EXPECT_EQ(draft.canStore(), c.canStore);
    }
}

TEST(DeliveryDraft, LinesAreAddedAndRemovedInOrder)
{
    DeliveryDraft draft;
    EXPECT_TRUE(draft.isEmpty());
    draft.addLine(product(1, 10, QStringLiteral("أ")), std::nullopt);
    draft.addLine(product(1, 10, QStringLiteral("أ")), std::nullopt); // the same product twice: two lines
    draft.addLine(product(2, 20, QStringLiteral("ب")), std::nullopt);
    // Drops the second copy of product 1, leaving the first copy and product 2 in their order.
    draft.removeLine(1);
    draft.removeLine(5); // out of range: ignored
    // Index 7 is past the two lines and is ignored as well; had it applied, the total below would
    // differ.
    draft.setQuantity(7, QStringLiteral("3"));
    ASSERT_EQ(draft.lines().size(), 2);
    EXPECT_EQ(draft.lines()[0].product.name, QStringLiteral("أ"));
    EXPECT_EQ(draft.lines()[1].product.name, QStringLiteral("ب"));
    // 1 × 10 + 1 × 20 is 30.00, so 3000 cents.
    EXPECT_EQ(draft.total(), 3000);
}

TEST(DeliveryDraft, RecordsToStore)
{
    DeliveryDraft draft;
    draft.addLine(product(5, 20, QStringLiteral("قميص")), variant(51, 5, QStringLiteral("M"), QStringLiteral("أسود")));
    draft.addLine(product(6, 15, QStringLiteral("جورب")), std::nullopt);
    draft.setQuantity(0, QStringLiteral("٣"));
    draft.setQuantity(1, QStringLiteral("2"));
    draft.setUnitCost(1, QStringLiteral("15.255"));

    const QList<PurchaseItem> items = draft.buildItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].productId, 5);
    EXPECT_EQ(items[0].productName, QStringLiteral("قميص"));
    EXPECT_EQ(items[0].variantId, 51);
    EXPECT_EQ(items[0].size, QStringLiteral("M"));
    EXPECT_EQ(items[0].color, QStringLiteral("أسود"));
    EXPECT_EQ(items[0].quantity, 3);
    EXPECT_EQ(items[0].unitCost, 20);
    EXPECT_FALSE(items[1].variantId.has_value());
    EXPECT_EQ(items[1].size, QString());
    EXPECT_EQ(items[1].color, QString());
    EXPECT_EQ(items[1].quantity, 2);
    // 15.255 becomes 15.26 in the item, compared here as an exact double.
    EXPECT_EQ(items[1].unitCost, 15.26);

    // A fixed time passed in, so createdAt can be compared exactly.
    const QDateTime now(QDate(2025, 3, 1), QTime(10, 30));
    // The purchase is built the same way with and without a supplier, and the supplier id passes
    // through as given.
    for (const std::optional<qint64> supplier : {std::optional<qint64>(9), std::optional<qint64>()}) {
        SCOPED_TRACE(supplier.value_or(-1));
        const Purchase purchase = draft.buildPurchase(supplier, now);
        EXPECT_EQ(purchase.supplierId, supplier);
        // A built purchase is new, so it carries no id.
        EXPECT_FALSE(purchase.id.has_value());
        EXPECT_EQ(purchase.totalAmount, 90.52); // 3 × 20 + 2 × 15.26
        EXPECT_EQ(purchase.notes, QString());
        EXPECT_EQ(purchase.createdAt, now);
    }
}
