// The return draft: returnable pieces per line, the quantity controls, the
// selection, the refund at unit prices cut to what is left of the sale's
// total, and the return it builds.
#include "core/rules/return_draft.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

SaleItem soldLine(qint64 id, qint64 quantity, double unitPrice)
{
    SaleItem item;
    item.id = id;
    item.productId = 100 + id;
    item.productName = QStringLiteral("item %1").arg(id);
    item.quantity = int(quantity);
    item.unitPrice = unitPrice;
    return item;
}

// Every sale gets id 7, which the built return must copy into saleId; the total is in currency
// units, and the customer stays empty unless one is given.
Sale soldSale(double total, std::optional<qint64> customer = {})
{
    Sale sale;
    sale.id = 7;
    sale.customerId = customer;
    sale.totalAmount = total;
    return sale;
}

} // namespace

// Returnable pieces are the sold pieces minus those returned before, kept within 0 and the sold
// count. For example, 3 sold and 5 returned gives 0, and 3 sold and -2 returned gives 3.
TEST(ReturnDraft, ReturnablePiecesAndTheirControls)
{
    struct Case
    {
        const char* name;
        qint64 sold;
        std::optional<qint64> returnedBefore; // no entry when not given
        qint64 returnable;
    };
    const Case cases[] = {
        {"never returned", 3, std::nullopt, 3},
        {"3 sold, 1 returned", 3, 1, 2},
        {"fully returned", 3, 3, 0},
        {"more returned than sold (old file) is clamped to 0", 3, 5, 0},
        {"a negative count returned is clamped to the sold", 3, -2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnDraft draft(soldSale(1000), {soldLine(1, c.sold, 50)});
        EXPECT_FALSE(draft.isLoaded());
        EXPECT_EQ(draft.returnable(0), 0) << "nothing is returnable before the returned pieces are read";
        EXPECT_FALSE(draft.canRaise(0));

        // The map is keyed by the sale line's id, not its row, and holds the pieces returned
        // before; an empty map means none were returned.
        QMap<qint64, qint64> before;
        if (c.returnedBefore)
            before.insert(1, *c.returnedBefore);
        // The second argument is the amount refunded before, in currency units; it is zero here.
        draft.setReturnedBefore(before, 0);
        EXPECT_TRUE(draft.isLoaded());
        EXPECT_EQ(draft.sold(0), c.sold);
        EXPECT_EQ(draft.returnable(0), c.returnable);
        EXPECT_FALSE(draft.canLower(0));
        EXPECT_EQ(draft.canRaise(0), c.returnable > 0);

        // Raising stops at the returnable pieces; lowering stops at 0.
        for (int i = 0; i < 10; ++i)
            draft.raise(0);
        EXPECT_EQ(draft.selected(0), c.returnable);
        EXPECT_FALSE(draft.canRaise(0));
        EXPECT_EQ(draft.canLower(0), c.returnable > 0);
        for (int i = 0; i < 10; ++i)
            draft.lower(0);
        EXPECT_EQ(draft.selected(0), 0);
    }
}

TEST(ReturnDraft, ReadingReturnedPiecesAgainStartsTheSelectionOver)
{
    ReturnDraft draft(soldSale(1000), {soldLine(1, 3, 50)});
    draft.setReturnedBefore({}, 0);
    draft.raise(0);
    draft.raise(0);
    // Reading again drops the two chosen pieces. Returnable becomes 3 - 2 = 1. Left to refund is
    // 1000.00 - 100.00, which is 100000 - 10000 = 90000 cents.
    draft.setReturnedBefore({{1, 2}}, 100);
    EXPECT_EQ(draft.selected(0), 0);
    EXPECT_EQ(draft.returnable(0), 1);
    EXPECT_EQ(draft.leftToRefund(), 90000);
}

// The refund is the chosen pieces at their unit prices, cut to the sale total minus what was
// refunded before, and never below zero; isCapped is true when that cut applies. For example, a
// total of 100 with 70 refunded leaves 3000 cents, so one piece worth 5000 refunds 3000.
TEST(ReturnDraft, RefundIsPiecesAtUnitPriceCutToWhatIsLeftOfTheTotal)
{
    struct Case
    {
        const char* name;
        double total;
        double refundedBefore;
        std::vector<SaleItem> lines;
        std::vector<int> raises; // pieces chosen per line
        // Both values are in cents; the two-line case is 2 × 0 + 5000 + 1999 = 6999 because one
        // piece is raised on each line.
        money::Cents piecesValue, refund;
        bool capped, selection;
    };
    const Case cases[] = {
        {"2 × 50", 100, 0, {soldLine(1, 2, 50)}, {2}, 10000, 10000, false, true},
        {"two lines add up", 1000, 0, {soldLine(1, 2, 50), soldLine(2, 1, 19.99)}, {1, 1}, 6999, 6999, false, true},
        {"nothing chosen", 100, 0, {soldLine(1, 2, 50)}, {0}, 0, 0, false, false},
        // Subtotal 200, discount 100, total 100: the first piece's 100 is the
        // whole total.
        {"discounted sale, first piece", 100, 0, {soldLine(1, 2, 100)}, {1}, 10000, 10000, false, true},
        {"discounted sale, both pieces", 100, 0, {soldLine(1, 2, 100)}, {2}, 20000, 10000, true, true},
        {"discounted sale, second piece after the first", 100, 100, {soldLine(1, 2, 100)}, {1}, 10000, 0, true, true},
        {"part of the total left", 100, 70, {soldLine(1, 2, 50)}, {1}, 5000, 3000, true, true},
        {"refunds past the total (old file) leave nothing", 100, 120, {soldLine(1, 2, 50)}, {1}, 5000, 0, true, true},
        {"a free line is a selection worth 0", 100, 0, {soldLine(1, 1, 0)}, {1}, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnDraft draft(soldSale(c.total), QList<SaleItem>(c.lines.begin(), c.lines.end()));
        draft.setReturnedBefore({}, c.refundedBefore);
        for (int line = 0; line < int(c.raises.size()); ++line) {
            for (int i = 0; i < c.raises[line]; ++i)
                draft.raise(line);
        }
        // A selection counts pieces, not value, so a free line that is raised still has a
        // selection worth 0.
        EXPECT_EQ(draft.hasSelection(), c.selection);
        EXPECT_EQ(draft.piecesValue(), c.piecesValue);
        EXPECT_EQ(draft.refund(), c.refund);
        EXPECT_EQ(draft.isCapped(), c.capped);
        // The built return carries the refund, not the pieces' value, converted back from cents to
        // currency units.
        EXPECT_DOUBLE_EQ(draft.buildReturn(QDateTime::currentDateTime()).totalAmount, money::fromCents(c.refund));
    }
}

TEST(ReturnDraft, BuildsTheReturnAndItsLinesInTheSaleOrder)
{
    SaleItem shirt = soldLine(11, 3, 50);
    shirt.variantId = 5;
    shirt.size = QStringLiteral("M");
    shirt.color = QStringLiteral("أسود");
    const SaleItem sock = soldLine(12, 2, 10);
    const SaleItem belt = soldLine(13, 1, 30);
    ReturnDraft draft(soldSale(500, 42), {shirt, sock, belt});
    draft.setReturnedBefore({{11, 1}}, 50);
    // The belt (row 2) is raised before the shirt, yet the built lines come out in sale order:
    // shirt first, then belt.
    draft.raise(2);
    draft.raise(0);
    draft.raise(0);

    const QDateTime now(QDate(2025, 3, 7), QTime(14, 5));
    const ReturnModel model = draft.buildReturn(now);
    EXPECT_EQ(model.saleId, 7);
    EXPECT_EQ(model.customerId, std::optional<qint64>(42));
    // 2 shirts × 50 plus 1 belt × 30 is 130, under the 450 left, so the refund is not cut.
    EXPECT_DOUBLE_EQ(model.totalAmount, 130);
    EXPECT_EQ(model.notes, QString());
    EXPECT_EQ(model.createdAt, now);
    EXPECT_FALSE(model.id.has_value());

    // The sock was never raised, so it gives no line. Variant, size and colour are copied from the
    // sale line, and they are empty when the sale line had none.
    const QList<ReturnItem> items = draft.buildItems();
    ASSERT_EQ(items.size(), 2) << "a line without chosen pieces gives no return line";
    EXPECT_EQ(items[0].saleItemId, 11);
    EXPECT_EQ(items[0].productId, 111);
    EXPECT_EQ(items[0].variantId, std::optional<qint64>(5));
    EXPECT_EQ(items[0].productName, QStringLiteral("item 11"));
    EXPECT_EQ(items[0].size, QStringLiteral("M"));
    EXPECT_EQ(items[0].color, QStringLiteral("أسود"));
    EXPECT_EQ(items[0].quantity, 2);
    EXPECT_DOUBLE_EQ(items[0].unitPrice, 50);
    EXPECT_EQ(items[1].saleItemId, 13);
    EXPECT_EQ(items[1].variantId, std::nullopt);
    EXPECT_EQ(items[1].quantity, 1);

    // A sale without customer gives a return without customer.
    ReturnDraft walkIn(soldSale(100), {sock});
    walkIn.setReturnedBefore({}, 0);
    EXPECT_EQ(walkIn.buildReturn(now).customerId, std::nullopt);
}
