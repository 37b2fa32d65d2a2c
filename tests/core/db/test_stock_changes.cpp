// Stock moves as changes of the stored figures: the product form saves the
// pieces the user added or took away, so that what a till sold, took back or
// received while the form was open stays; and a product with sizes holds the
// sum of its sizes after every kind of operation, also one on a size removed
// meanwhile.
#include "core/db/areas/data_areas.h"
#include "support/shop_builders.h"

#include "core/db/data_errors.h"
#include "core/rules/product_draft.h"

#include <gtest/gtest.h>

#include <functional>

using namespace shop;

namespace
{

// The product form opened on a product: its record and sizes as read now.
ProductDraft openForm(qint64 productId)
{
    // Takes the first product the lookup returns, then the stored sizes. The draft keeps these
    // figures as read at opening, and the save's changes are measured from them.
    ProductDraft draft(awaitResult(DataAreas::shared().catalogue.getProductsByIds({productId})).value(0));
    draft.setStoredVariants(awaitResult(DataAreas::shared().catalogue.getProductVariants(productId)));
    return draft;
}

// The form's save, as the screen makes it.
void saveForm(const ProductDraft& draft)
{
    // A failure here does not stop the save, so the refusal cases still reach the data layer and
    // its error.
    EXPECT_TRUE(draft.problems().isEmpty());
    // Errors from the data layer come out of awaitResult to the caller. The operation test catches
    // VariantGoneError, and the last test expects InvalidInputError.
    awaitResult(DataAreas::shared().catalogue.updateProductWithVariants(draft.buildProduct(), draft.quantityChange(),
                                                                        draft.buildChanges()));
}

int rowOf(const ProductDraft& draft, const QString& size)
{
    // Every size row in these tests is Black, so a size alone picks a row.
    return draft.rowAt(size, QStringLiteral("Black"));
}

// The product's sizes as "size:pieces" in stored order, then "=" and the
// product's own quantity.
QString stockOf(qint64 productId)
{
    // Ordering by id shows when a size row was made afresh: "M:2 S:2 =4" means S was stored again
    // after M. A size row with no size shows as ":1".
    QStringList parts;
    for (const QVariantMap& row :
         rows(QStringLiteral("SELECT size, quantity FROM product_variants WHERE product_id = ? ORDER BY id"),
              {productId}))
        parts << row[QStringLiteral("size")].toString() + QLatin1Char(':') + row[QStringLiteral("quantity")].toString();
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" =") + QString::number(productQty(productId));
}

// Products with sizes whose quantity is not the sum of their sizes.
int productsOffTheirSum()
{
    // Products without sizes are skipped, because they have no sum to match.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM products p WHERE EXISTS (SELECT 1 FROM product_variants v "
                                 "WHERE v.product_id = p.id) AND p.quantity <> (SELECT SUM(quantity) FROM "
                                 "product_variants v WHERE v.product_id = p.id)"))
        .toInt();
}

// A shirt in S 5 and M 3 (Black) of which one sale took 2 S and 1 M, and a
// plain sock of 10 of which the same sale took 2.
struct Shop
{
    // Members are set up in declaration order, so the temporary database exists before the
    // products are added. Worked start: the shirt has S 5 and M 3, the sale takes 2 S and 1 M,
    // which leaves S 3, M 2 and 5 in all. The sock goes from 10 to 8.
    TempDatabase db;
    qint64 shirt = addProduct(QStringLiteral("shirt"), 50, 30, 0, {{"S", 5}, {"M", 3}});
    qint64 sock = addProduct(QStringLiteral("sock"), 10, 4, 10);
    qint64 s = variantId(shirt, "S");
    qint64 m = variantId(shirt, "M");
    qint64 saleId = sell(sale(160), {line(shirt, 2, 50, s, "S"), line(shirt, 1, 50, m, "M"), line(sock, 2, 5)});
    QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId));

    void returnPieces(int soldLine, int pieces)
    {
        // Sold lines are indexed 0 for the S line, 1 for the M line and 2 for the sock line.
        awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 1), {returnLine(sold[soldLine], pieces)}));
    }
    void sellOne(std::optional<qint64> variant, const char* size)
    {
        sell(sale(50), {line(shirt, 1, 50, variant, size)});
    }
    void deliver(std::optional<qint64> variant, const char* size, int pieces)
    {
        // The variant id may belong to a size already removed, and the delivery cases rely on
        // that.
        PurchaseItem item;
        item.productId = shirt;
        item.productName = QStringLiteral("shirt");
        item.variantId = variant;
        item.size = size;
        item.color = QStringLiteral("Black");
        item.quantity = pieces;
        item.unitCost = 30;
        Purchase purchase;
        purchase.totalAmount = 30 * pieces;
        purchase.createdAt = QDateTime::currentDateTime();
        awaitResult(DataAreas::shared().purchases.insertPurchase(purchase, {item}));
    }
    void removeSize(const char* size)
    {
        // A fresh form saved at once, so the removal is stored before the caller goes on.
        ProductDraft form = openForm(shirt);
        form.removeRow(rowOf(form, size));
        saveForm(form);
    }
};

} // namespace

TEST(StockChanges, ASaleMadeWhileTheFormIsOpenStaysSold)
{
    TempDatabase db;
    const qint64 shirt = addProduct(QStringLiteral("shirt"), 50, 30, 0, {{"S", 5}, {"M", 2}});
    ProductDraft form = openForm(shirt);

    // The form read S as 5. The save sends only what the form changed, so this sale's piece stays
    // sold.
    sell(sale(50), {line(shirt, 1, 50, variantId(shirt, "S"), "S")});
    form.texts.price = QStringLiteral("55");
    saveForm(form);

    EXPECT_EQ(stockOf(shirt), QStringLiteral("S:4 M:2 =6"));
    EXPECT_EQ(awaitResult(DataAreas::shared().catalogue.getProductsByIds({shirt})).value(0).price, 55.0);
}

TEST(StockChanges, EveryOperationKeepsAProductEqualToTheSumOfItsSizes)
{
    // The outcome each case expects: the operation goes through, or it is refused for a size that
    // no longer exists.
    enum class Refused
    {
        No,
        VariantGone
    };
    struct Case
    {
        const char* name;
        std::function<void(Shop&)> act;
        const char* shirt; // the shirt's stock afterwards, as stockOf gives it
        int sock;
        Refused refused = Refused::No;
    };
    // The shop starts at S 3, M 2, shirt 5, sock 8.
    const QList<Case> cases = {
        {"a sale", [](Shop& shop) { shop.sellOne(shop.s, "S"); }, "S:2 M:2 =4", 8},
        {"a return", [](Shop& shop) { shop.returnPieces(0, 1); }, "S:4 M:2 =6", 8},
        {"a delivery", [](Shop& shop) { shop.deliver(shop.m, "M", 4); }, "S:3 M:6 =9", 8},
        {"a form's typed change, with a sale and a delivery meanwhile",
         [](Shop& shop) {
             // Worked case: the form, opened at S 3 and M 2, types S 6 (+3) and M 0 (-2).
             // Meanwhile the sale makes S 2 and the delivery makes M 6. Applying +3 and -2 gives S
             // 5, M 4 and 9 in all.
             ProductDraft form = openForm(shop.shirt);
             form.setRowQuantity(rowOf(form, "S"), QStringLiteral("6"));
             form.setRowQuantity(rowOf(form, "M"), QStringLiteral("0"));
             shop.sellOne(shop.s, "S");
             shop.deliver(shop.m, "M", 4);
             saveForm(form);
         },
         "S:5 M:4 =9", 8},
        {"a size added in the form while another till added it too",
         [](Shop& shop) {
             ProductDraft form = openForm(shop.shirt);
             form.addRow();
             form.setRowSize(2, QStringLiteral("L"));
             form.setRowColor(2, QStringLiteral("Black"));
             form.setRowQuantity(2, QStringLiteral("2"));
             // Both forms add L. The other form stores L with 1, and the first form's 2 pieces are
             // then added to that stored L, giving L 3.
             ProductDraft other = openForm(shop.shirt);
             other.addCombinations({QStringLiteral("L")}, {QStringLiteral("Black")});
             other.setRowQuantity(2, QStringLiteral("1"));
             saveForm(other);
             saveForm(form);
         },
         "S:3 M:2 L:3 =8", 8},
        {"a plain product's typed quantity, with a sale meanwhile",
         [](Shop& shop) {
             // Opened at 8 and typed 12, a change of +4. The sale meanwhile leaves 5, so the save
             // gives 9.
             ProductDraft form = openForm(shop.sock);
             form.texts.quantity = QStringLiteral("12");
             sell(sale(5), {line(shop.sock, 3, 5)});
             saveForm(form);
         },
         "S:3 M:2 =5", 9},
        {"a size removed with pieces in it", [](Shop& shop) { shop.removeSize("M"); }, "S:3 =3", 8},
        {"a size removed in the form while a sale of it is made",
         [](Shop& shop) {
             // The sale takes M to 1 before the save, yet the removal still drops M entirely.
             ProductDraft form = openForm(shop.shirt);
             form.removeRow(rowOf(form, "M"));
             shop.sellOne(shop.m, "M");
             saveForm(form);
         },
         "S:3 =3", 8},
        {"a return of a removed size brings the size back",
         [](Shop& shop) {
             shop.removeSize("S");
             // Removing S leaves M 2. The return makes a new S row, listed after M, that holds the
             // 2 pieces.
             shop.returnPieces(0, 2);
         },
         "M:2 S:2 =4", 8},
        {"a return after the sizes were switched off",
         [](Shop& shop) {
             // With sizes switched off the shirt has no size rows and keeps its 5, so the return
             // brings it to 6.
             ProductDraft form = openForm(shop.shirt);
             form.setVariantsOn(false);
             saveForm(form);
             shop.returnPieces(0, 1);
         },
         " =6", 8},
        {"a return of a line sold before the product had sizes",
         [](Shop& shop) {
             ProductDraft form = openForm(shop.sock);
             form.addCombinations({QStringLiteral("39")}, {QStringLiteral("Black")});
             form.setRowQuantity(0, QStringLiteral("4"));
             saveForm(form);
             // The returned sock line had no size, so the piece goes to a size row with an empty
             // size. That keeps the sock equal to the sum of its sizes: 4 + 1 = 5.
             awaitResult(
                 DataAreas::shared().sales.storeReturn(returnOf(shop.saleId, 1), {returnLine(shop.sold[2], 1)}));
             EXPECT_EQ(stockOf(shop.sock), QStringLiteral("39:4 :1 =5"));
         },
         "S:3 M:2 =5", 5},
        {"a sale of a size removed meanwhile is refused",
         [](Shop& shop) {
             shop.removeSize("S");
             shop.sellOne(shop.s, "S");
         },
         "M:2 =2", 8, Refused::VariantGone},
        {"a delivery of a size removed meanwhile is refused",
         [](Shop& shop) {
             shop.removeSize("S");
             shop.deliver(shop.s, "S", 3);
         },
         "M:2 =2", 8, Refused::VariantGone},
        {"a form's change of a size another form removed meanwhile is refused",
         [](Shop& shop) {
             // The save must be refused as a whole: M stays 2 rather than taking the typed 9.
             ProductDraft form = openForm(shop.shirt);
             form.setRowQuantity(rowOf(form, "S"), QStringLiteral("4"));
             form.setRowQuantity(rowOf(form, "M"), QStringLiteral("9"));
             shop.removeSize("S");
             saveForm(form);
         },
         "M:2 =2", 8, Refused::VariantGone},
        {"a form's removal of a size another form removed meanwhile",
         [](Shop& shop) {
             ProductDraft form = openForm(shop.shirt);
             form.removeRow(rowOf(form, "S"));
             form.setRowQuantity(rowOf(form, "M"), QStringLiteral("4"));
             // The form's own removal of S meets a size already gone and goes through. M's +2
             // still applies, giving 4.
             shop.removeSize("S");
             saveForm(form);
         },
         "M:4 =4", 8},
        {"a sale of a size removed and added again goes to the new one",
         [](Shop& shop) {
             shop.removeSize("S");
             ProductDraft form = openForm(shop.shirt);
             form.addCombinations({QStringLiteral("S")}, {QStringLiteral("Black")});
             form.setRowQuantity(1, QStringLiteral("4"));
             saveForm(form);
             // The sale names the old S's variant id, yet the piece comes off the new S row: 4
             // becomes 3.
             shop.sellOne(shop.s, "S");
         },
         "M:2 S:3 =5", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Shop for each case, so every case starts from S 3, M 2 and a sock of 8.
        Shop shop;
        ASSERT_EQ(stockOf(shop.shirt), QStringLiteral("S:3 M:2 =5"));
        const int sales = count(QStringLiteral("sales"));
        const int deliveries = count(QStringLiteral("purchases"));
        try {
            c.act(shop);
            EXPECT_EQ(c.refused, Refused::No);
        } catch (const VariantGoneError& e) {
            EXPECT_EQ(c.refused, Refused::VariantGone) << e.what();
            // A refused sale or delivery must store no record at all.
            EXPECT_EQ(count(QStringLiteral("sales")), sales) << "nothing stored";
            EXPECT_EQ(count(QStringLiteral("purchases")), deliveries) << "nothing stored";
        }
        EXPECT_EQ(stockOf(shop.shirt), QString::fromUtf8(c.shirt));
        EXPECT_EQ(productQty(shop.sock), c.sock);
        // The rule is checked over every product after each case, not only the shirt.
        EXPECT_EQ(productsOffTheirSum(), 0);
    }
}

TEST(StockChanges, AFormSaveThatMeetsAVariantStoredMeanwhileUnderItsNewNameIsRefused)
{
    Shop shop;
    // This form renames M to L and sets S to 9. The other form then stores a new L with no pieces
    // first, so this save meets that L under the name it wants to use.
    ProductDraft form = openForm(shop.shirt);
    form.setRowSize(rowOf(form, "M"), QStringLiteral("L"));
    form.setRowQuantity(rowOf(form, "S"), QStringLiteral("9"));
    ProductDraft other = openForm(shop.shirt);
    other.addCombinations({QStringLiteral("L")}, {QStringLiteral("Black")});
    saveForm(other);

    EXPECT_THROW(saveForm(form), InvalidInputError);
    // S keeps 3 and M keeps 2, which shows that none of the refused form's changes were stored.
    EXPECT_EQ(stockOf(shop.shirt), QStringLiteral("S:3 M:2 L:0 =5")) << "nothing stored";
}
