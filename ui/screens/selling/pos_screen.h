#pragma once
// The till: the catalogue as a grid of product cards with a barcode box, a
// search box and category chips, and beside it the cart. A tap or a scan adds
// a piece (a product with sizes/colours asks which first); checkout opens as
// a page and a completed sale empties the cart.
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "core/rules/cart.h"
#include "core/rules/product_filter.h"
#include "ui/app/app_context.h"
#include "ui/kit/keyset_pager.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class CardGrid;
class ChipRow;
class EmptyState;
class KitButton;
class ListScaffold;
class ProblemState;
class QBoxLayout;
class QFrame;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SearchField;
class SectionHeader;
class StatusPill;
class TextField;
class TextLabel;

class PosScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PosScreen(const AppContext& context, QWidget* parent = nullptr);
    ~PosScreen() override;

    // Products are read a page at a time as the grid scrolls.
    static constexpr int kPageSize = 60;
    // Wider than this the cart stands beside the products, else under them.
    static constexpr int kWideLayout = 680;
    // The cart's width beside products on a screen this wide.
    static int cartWidthFor(int width);
    static const QString& allCategories();

    // The grid and its state.
    bool isLoading() const { return m_pager.isLoading(); }
    ProblemState* problemState() const;
    const QList<Product>& shownProducts() const { return m_pager.rows(); }
    bool hasMoreProducts() const { return m_pager.hasMore(); }
    const QStringList& categories() const { return m_categories; }
    const ProductFilter& filter() const { return m_filter; }
    CardGrid* grid() const { return m_grid; }
    TextField* barcodeField() const { return m_barcode; }
    SearchField* searchField() const { return m_search; }
    ChipRow* categoryRow() const { return m_chips; }
    bool isWide() const { return m_wide; }

    // The cart and its panel.
    const Cart& cart() const { return m_cart; }
    // The highlighted line the line shortcuts act on; -1 for none.
    int selectedLine() const { return m_cart.selected(); }
    void selectLine(int index);
    QWidget* cartRow(int index) const;
    KitButton* checkoutButton() const { return m_checkoutButton; }

    // What the user can do, also driven by tests.
    QCoro::Task<void> loadProducts();
    QCoro::Task<void> loadMoreProducts();
    QCoro::Task<void> handleBarcode(QString text);
    QCoro::Task<void> onProductTap(Product product);
    // Enter in the search box: adds the product when exactly one matches what
    // is typed (asking its size and colour first where it has them); with
    // several, the focus goes to the first card.
    QCoro::Task<void> addOnlyMatch(QString text);
    QCoro::Task<void> increment(Cart::Key key);
    void decrement(const Cart::Key& key);
    void removeLine(const Cart::Key& key);
    QCoro::Task<void> checkout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildProductsPanel();
    QWidget* buildCartPanel();
    void buildShortcuts();
    void applyLayout(bool wide);
    void fitSearchBox();
    QWidget* buildCard(int index);
    void rebuildCart();
    void setCategories(const QStringList& categories);
    void onCategoryChosen(int index);
    // Reads the first page for the current search and category again.
    QCoro::Task<void> requery();
    void addToCart(const Product& product, const std::optional<ProductVariant>& variant);
    void showFailure(const std::exception& e, const char* what);
    void focusBarcode();
    void moveSelection(int step);
    // Scrolls the cart so that the selected line is in view.
    void showSelectedLine();
    // Puts the figures of products read again in place of the shown ones.
    void updateProducts(const QList<Product>& fresh);

    AppContext m_context;
    Cart m_cart;
    ProductFilter m_filter;
    QStringList m_categories;
    KeysetPager<Product, ProductPageKey> m_pager;
    bool m_wide = true;
    // A variant picker or checkout is open: the till's own keys rest.
    bool m_away = false;
    bool m_settingChips = false;

    QBoxLayout* m_split = nullptr;
    QFrame* m_divider = nullptr;
    QWidget* m_productsPanel = nullptr;
    SectionHeader* m_header = nullptr;
    QObject* m_cardSteps = nullptr;
    QWidget* m_cartPanel = nullptr;
    TextField* m_barcode = nullptr;
    SearchField* m_search = nullptr;
    ChipRow* m_chips = nullptr;
    CardGrid* m_grid = nullptr;
    ListScaffold* m_scaffold = nullptr;

    StatusPill* m_countBadge = nullptr;
    QStackedWidget* m_cartBody = nullptr;
    EmptyState* m_cartEmpty = nullptr;
    QScrollArea* m_cartScroll = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QWidget*> m_rows;
    TextLabel* m_total = nullptr;
    KitButton* m_checkoutButton = nullptr;
};
