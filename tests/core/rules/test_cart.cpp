// The till's cart: one line per product and variant, within the stock given,
// lines kept in the order they were first added, totals in cents.
#include "core/rules/cart.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace
{

// Fills only the fields the cart cases read; every other Product field keeps whatever Product's
// default construction gives it.
Product product(qint64 id, const QString& name, double price, int quantity)
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    p.quantity = quantity;
    return p;
}

// Every variant gets the same color, so the copy test can check that the line took the color from
// the variant without a color parameter here.
ProductVariant variant(qint64 id, qint64 productId, const QString& size, int quantity)
{
    ProductVariant v;
    v.id = id;
    v.productId = productId;
    v.size = size;
    v.color = QStringLiteral("أسود");
    v.quantity = quantity;
    return v;
}

// The shop of every case: a shirt without variants (3 in stock), a cap that is
// sold out, and jeans in M (2), L (0) and S (1).
const Product kShirt = product(1, QStringLiteral("قميص"), 19.99, 3);
// Quantity 0 makes any add of the cap return OutOfStock. A product that has stock but whose line
// is already full returns NotEnoughStock instead, which is how the shirt's fourth add is refused.
const Product kCap = product(2, QStringLiteral("Cap"), 5, 0);
// The jeans have stock 3 of their own, yet kL with 0 is still refused and kM stops at 2, so a
// variant's quantity, not its product's, bounds a variant line. An add of the jeans without a
// variant is limited by this 3.
const Product kJeans = product(3, QStringLiteral("جينز"), 100, 3);
// Variant id 31 under product 3 is what keyText prints as "3/31" in the expected lines.
const ProductVariant kM = variant(31, 3, QStringLiteral("M"), 2);
const ProductVariant kL = variant(32, 3, QStringLiteral("L"), 0);
const ProductVariant kS = variant(33, 3, QStringLiteral("S"), 1);

using Result = Cart::AddResult;

// One scripted cart action. product and variant point at the file's k constants, which outlive
// every case table, so steps can be built in braces and stored by value.
struct Step
{
    enum Kind
    {
        Add,
        Decrement,
        Remove,
        Clear,
        Select,
        Move,
    } kind;
    const Product* product;
    const ProductVariant* variant; // nullptr: none
    int number = 0; // the index to select, or the step to move by
};

// The brace initialiser leaves number at 0, which apply reads only for Select and Move.
Step add(const Product& p, const ProductVariant* v = nullptr)
{
    return {Step::Add, &p, v};
}
Step decrement(const Product& p, const ProductVariant* v = nullptr)
{
    return {Step::Decrement, &p, v};
}
Step remove(const Product& p, const ProductVariant* v = nullptr)
{
    return {Step::Remove, &p, v};
}
// Clear, Select and Move carry no product. apply still builds a key for them, with product id 0,
// but uses that key only for Decrement and Remove.
Step clear()
{
    return {Step::Clear, nullptr, nullptr};
}
// Cases use select(-1) to clear the selection, and select(-2) or an index past the last line to
// show a refused selection.
Step select(int index)
{
    return {Step::Select, nullptr, nullptr, index};
}
// Positive steps move down the cart and negative ones up. The cart clamps the result to its ends,
// so move(5) from the first of three lines lands on the last.
Step move(int step)
{
    return {Step::Move, nullptr, nullptr, step};
}

// What a step gave: the add result's name, or true/false for the others.
QString apply(Cart& cart, const Step& step)
{
    // Writing bools as "true"/"false" lets add results and bool results share one QString outcome
    // column in the case tables.
    const auto yesNo = [](bool done) { return done ? QStringLiteral("true") : QStringLiteral("false"); };
    // cart.add is given this optional. A step without a variant passes nullopt, which makes the
    // product's own line rather than a variant line.
    const std::optional<ProductVariant> v = step.variant ? std::optional(*step.variant) : std::nullopt;
    // Products hold an optional id, hence the dereference. Jeans in M give {3, 31} and plain jeans
    // give {3, nullopt}: two keys and so two lines, as in "the product without a variant is a line
    // of its own".
    const Cart::Key key{step.product ? *step.product->id : 0, v ? v->id : std::nullopt};
    switch (step.kind) {
    case Step::Add:
        // Each of the four results returns, so the break below is reached only for a value none of
        // them names.
        switch (cart.add(*step.product, v)) {
        case Result::Added:
            return QStringLiteral("Added");
        case Result::Raised:
            return QStringLiteral("Raised");
        case Result::OutOfStock:
            return QStringLiteral("OutOfStock");
        case Result::NotEnoughStock:
            return QStringLiteral("NotEnoughStock");
        }
        break;
    case Step::Decrement:
        return yesNo(cart.decrement(key));
    case Step::Remove:
        return yesNo(cart.remove(key));
    case Step::Clear:
        cart.clear();
        return yesNo(true);
    case Step::Select:
        return yesNo(cart.select(step.number));
    case Step::Move:
        return yesNo(cart.moveSelection(step.number));
    }
    // Reached only when a kind or result matched no case. The empty string it returns equals no
    // expected outcome, so the step's EXPECT_EQ fails.
    return QString();
}

// "product[/variant]" of a line.
QString keyText(const Cart::Key& key)
{
    // {3, 31} gives "3/31" and {1, nullopt} gives "1". The same text names the selected line in
    // the selection test.
    QString text = QString::number(key.productId);
    if (key.variantId)
        text += QLatin1Char('/') + QString::number(*key.variantId);
    return text;
}

// "product[/variant]×quantity" per line, in cart order.
QStringList describe(const Cart& cart)
{
    QStringList lines;
    // The jeans-in-M line with two pieces gives "3/31×2". The list keeps the cart's order, so
    // comparing with an expected list also checks where lines sit.
    for (const SaleItem& line : cart.lines())
        lines << keyText(Cart::keyOf(line)) + QStringLiteral("×") + QString::number(line.quantity);
    return lines;
}

} // namespace

// Each case starts from an empty cart, runs its steps in order, checks each step's outcome, and
// then checks the remaining lines in order with their quantities.
TEST(Cart, KeepsOneLinePerProductAndVariantWithinTheStock)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<QString> outcomes; // per step: the add result, or true/false for the others
        QStringList lines;
    };
    const QString added = QStringLiteral("Added"), raised = QStringLiteral("Raised"),
                  out = QStringLiteral("OutOfStock"), notEnough = QStringLiteral("NotEnoughStock"),
                  yes = QStringLiteral("true"), no = QStringLiteral("false");
    const Case cases[] = {
        {"the same product again raises its line", {add(kShirt), add(kShirt)}, {added, raised}, {"1×2"}},
        {"two variants are two lines", {add(kJeans, &kM), add(kJeans, &kS)}, {added, added}, {"3/31×1", "3/33×1"}},
        {"the product without a variant is a line of its own",
         {add(kJeans), add(kJeans, &kM)},
         {added, added},
         {"3×1", "3/31×1"}},
        {"stock 3: the fourth add is refused",
         {add(kShirt), add(kShirt), add(kShirt), add(kShirt)},
         {added, raised, raised, notEnough},
         {"1×3"}},
        {"a sold-out product is refused", {add(kCap)}, {out}, {}},
        {"a sold-out variant is refused though the product has stock", {add(kJeans, &kL)}, {out}, {}},
        {"the variant's stock is the limit",
         {add(kJeans, &kM), add(kJeans, &kM), add(kJeans, &kM)},
         {added, raised, notEnough},
         {"3/31×2"}},
        {"a raised line keeps its place",
         {add(kShirt), add(kJeans, &kM), add(kShirt)},
         {added, added, raised},
         {"1×2", "3/31×1"}},
        {"minus on one piece removes the line", {add(kShirt), decrement(kShirt)}, {added, yes}, {}},
        {"minus lowers a larger line",
         {add(kShirt), add(kShirt), add(kShirt), decrement(kShirt)},
         {added, raised, raised, yes},
         {"1×2"}},
        {"minus hits the line of its variant only",
         {add(kJeans), add(kJeans, &kM), decrement(kJeans, &kM)},
         {added, added, yes},
         {"3×1"}},
        {"remove takes the whole line and keeps the others in order",
         {add(kShirt), add(kJeans, &kM), add(kJeans, &kS), add(kShirt), remove(kJeans, &kM)},
         {added, added, added, raised, yes},
         {"1×2", "3/33×1"}},
        {"minus or remove of a missing line changes nothing",
         {add(kShirt), decrement(kJeans, &kM), remove(kJeans)},
         {added, no, no},
         {"1×1"}},
        {"a removed line starts again at one",
         {add(kShirt), add(kShirt), remove(kShirt), add(kShirt)},
         {added, raised, yes, added},
         {"1×1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This sits in the test body, so a case table with mismatched steps and outcomes ends the
        // whole test before any step indexes past outcomes.
        ASSERT_EQ(c.steps.size(), c.outcomes.size());
        Cart cart;
        // In "stock 3: the fourth add is refused" the outcomes run Added, Raised, Raised,
        // NotEnoughStock, and the line stays at "1×3".
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(apply(cart, c.steps[i]), c.outcomes[i]) << "step " << i;
        EXPECT_EQ(describe(cart), c.lines);
        // The count is of lines, not pieces.
        EXPECT_EQ(cart.lineCount(), c.lines.size());
        // This includes the refused-add cases, where nothing was ever added and the cart must
        // still report empty.
        EXPECT_EQ(cart.isEmpty(), c.lines.isEmpty());
    }
}

TEST(Cart, ALineCopiesTheProductAndVariantAsTheyWereWhenItWasMade)
{
    Cart cart;
    // kM is passed by value here, through its conversion to the optional variant parameter, rather
    // than by pointer as in the step tables.
    cart.add(kJeans, kM);
    Product dearer = kJeans;
    dearer.price = 120;
    dearer.name = QStringLiteral("جينز جديد");
    // Same product id and variant, but a new price and name. Raised shows the match is by key
    // alone, and the checks below show the line keeps the first add's name and its price of 100.
    ASSERT_EQ(cart.add(dearer, kM), Cart::AddResult::Raised);

    ASSERT_EQ(cart.lines().size(), 1);
    const SaleItem& line = cart.lines().first();
    EXPECT_EQ(line.productId, 3);
    EXPECT_EQ(line.productName, QStringLiteral("جينز"));
    EXPECT_EQ(line.unitPrice, 100);
    EXPECT_EQ(line.quantity, 2);
    EXPECT_EQ(line.variantId, std::optional<qint64>(31));
    EXPECT_EQ(line.size, QStringLiteral("M"));
    EXPECT_EQ(line.color, QStringLiteral("أسود"));
    // The cart leaves a line's own id empty.
    EXPECT_FALSE(line.id.has_value());
    // keyOf rebuilds the key {3, 31} from the line, and indexOf finds it at the front.
    EXPECT_EQ(cart.indexOf(Cart::keyOf(line)), 0);

    cart.add(kShirt);
    const SaleItem& plain = cart.lines().last();
    EXPECT_FALSE(plain.variantId.has_value());
    // A line without a variant gets empty size and color, not values borrowed from any variant.
    EXPECT_TRUE(plain.size.isEmpty());
    EXPECT_TRUE(plain.color.isEmpty());
    EXPECT_EQ(cart.indexOf({1, std::nullopt}), 1);
    // Product 1 was added without a variant, so {1, 31} matches no line, and indexOf reports a
    // missing key as -1.
    EXPECT_EQ(cart.indexOf({1, 31}), -1);

    cart.clear();
    EXPECT_TRUE(cart.isEmpty());
}

// In each case, every line gets a fresh product whose stock equals its pieces, so every add
// succeeds.
TEST(Cart, TotalsAreExactCents)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, int>> lines; // price, pieces
        money::Cents subtotal;
    };
    // "lines add up": 19.99 × 3 = 5997 cents, plus 0.1 × 3 = 30, plus 100 × 2 = 20000, gives
    // 26027.
    const Case cases[] = {
        {"empty", {}, 0},
        {"3 × 0.1 is 0.30, not 0.30000000000000004", {{0.1, 3}}, 30},
        {"19.99 × 3", {{19.99, 3}}, 5997},
        {"lines add up", {{19.99, 3}, {0.1, 3}, {100, 2}}, 26027},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cart cart;
        qint64 id = 0;
        money::Cents sum = 0;
        for (const auto& [price, pieces] : c.lines) {
            const Product p = product(++id, QStringLiteral("p"), price, pieces);
            for (int i = 0; i < pieces; ++i)
                cart.add(p);
            // A new product's line is appended at the end, so last() is the line just built. The
            // per-line totals must sum to the same cents as subtotal().
            sum += cart.lines().last().total();
        }
        EXPECT_EQ(cart.subtotal(), c.subtotal);
        EXPECT_EQ(sum, c.subtotal);
    }
}

TEST(Cart, ProductIdsComeOnceInCartOrder)
{
    Cart cart;
    cart.add(kJeans, kM);
    cart.add(kShirt);
    cart.add(kJeans, kS);
    cart.add(kJeans);
    // Jeans in M, S and without a variant are three lines but one product id. Product 3 appears
    // once, at the place of its first line, ahead of the shirt.
    EXPECT_EQ(cart.productIds(), (QList<qint64>{3, 1}));
}

// After every step, the selected key must name the expected line and sit at the index selected()
// reports, with selected() below 0 exactly when no key is selected.
TEST(Cart, TheSelectedLineFollowsTheChanges)
{
    struct Case
    {
        const char* name;
        // Each step and the line selected after it ("" for none).
        std::vector<std::pair<Step, QString>> steps;
    };
    // An empty text is what a step is compared with when selectedKey() is empty.
    const QString none;
    const QString shirt = QStringLiteral("1"), m = QStringLiteral("3/31"), s = QStringLiteral("3/33");
    const Case cases[] = {
        {"an added or raised line is selected",
         {{add(kShirt), shirt}, {add(kJeans, &kM), m}, {add(kShirt), shirt}, {add(kJeans, &kS), s}}},
        {"a refused add keeps the selection",
         {{add(kShirt), shirt}, {add(kJeans, &kM), m}, {add(kCap), m}, {select(0), shirt}, {add(kJeans, &kL), shirt}}},
        {"a full line refuses the add and keeps the selection",
         {{add(kJeans, &kS), s}, {add(kShirt), shirt}, {add(kJeans, &kS), shirt}}},
        {"minus selects the line it lowers",
         {{add(kShirt), shirt}, {add(kShirt), shirt}, {add(kJeans, &kM), m}, {decrement(kShirt), shirt}}},
        {"the selected line going gives its place to the next",
         {{add(kShirt), shirt},
          {add(kJeans, &kM), m},
          {add(kJeans, &kS), s},
          {select(1), m},
          {remove(kJeans, &kM), s}}},
        {"the selected last line going selects the new last",
         {{add(kShirt), shirt}, {add(kJeans, &kM), m}, {decrement(kJeans, &kM), shirt}}},
        {"a line going before the selected one keeps it selected",
         {{add(kShirt), shirt},
          {add(kJeans, &kM), m},
          {add(kJeans, &kS), s},
          {select(1), m},
          {remove(kShirt), m},
          {select(1), s},
          {decrement(kJeans, &kM), s}}},
        {"a line going after the selected one keeps it selected",
         {{add(kShirt), shirt}, {add(kJeans, &kS), s}, {select(0), shirt}, {remove(kJeans, &kS), shirt}}},
        {"the only line going leaves none", {{add(kShirt), shirt}, {decrement(kShirt), none}}},
        {"a missing line changes nothing",
         {{add(kShirt), shirt}, {remove(kJeans), shirt}, {decrement(kJeans, &kM), shirt}}},
        {"emptying the cart leaves none", {{add(kShirt), shirt}, {add(kJeans, &kM), m}, {clear(), none}}},
        {"moving stays within the cart",
         {{add(kShirt), shirt},
          {add(kJeans, &kM), m},
          {add(kJeans, &kS), s},
          {move(1), s},
          {move(-1), m},
          {move(-1), shirt},
          {move(-1), shirt},
          {move(5), s}}},
        {"with none selected, down starts at the first line and up at the last",
         {{add(kShirt), shirt},
          {add(kJeans, &kM), m},
          {select(-1), none},
          {move(1), shirt},
          {select(-1), none},
          {move(-1), m}}},
        {"only a line that is there can be selected",
         {{add(kShirt), shirt}, {select(1), shirt}, {select(-2), shirt}, {select(0), shirt}}},
        {"an empty cart has nothing to move to", {{move(1), none}, {move(-1), none}, {select(0), none}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cart cart;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const auto& [step, expected] = c.steps[i];
            // Taken before the step so that a Select or Move can be checked to return true exactly
            // when the index moved.
            const int before = cart.selected();
            const QString outcome = apply(cart, step);
            const std::optional<Cart::Key> key = cart.selectedKey();
            EXPECT_EQ(key ? keyText(*key) : QString(), expected) << "step " << i;
            // An ASSERT, because the checks below would compare a missing key's index if the two
            // disagreed.
            ASSERT_EQ(key.has_value(), cart.selected() >= 0) << "step " << i;
            if (key) {
                EXPECT_EQ(cart.indexOf(*key), cart.selected()) << "step " << i;
            }
            // The screen redraws the cart only when a selection says it changed.
            if (step.kind == Step::Select || step.kind == Step::Move) {
                // "moving stays within the cart": with s selected at index 2, move(1) leaves it
                // there and must return false, while move(-1) to m returns true.
                EXPECT_EQ(outcome == QStringLiteral("true"), cart.selected() != before) << "step " << i;
            }
        }
    }
}
