#pragma once
// The stock section: every product with its price, profit, variants,
// quantity and stock level, paged as the list scrolls; a search box and three
// tabs narrow it; the header counts low and sold-out products. Products are
// added, changed and deleted from here, and their barcode labels printed: one
// product's from its tile, several from a selection.
#include "core/records/product.h"
#include "core/rules/inventory_filter.h"
#include "core/rules/product_filter.h"
#include "ui/app/app_context.h"
#include "ui/kit/keyset_pager.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ChipRow;
class KitButton;
class LazyList;
class ListScaffold;
class ProblemState;
class SearchField;
class StatusPill;

class InventoryScreen : public QWidget
{
    Q_OBJECT
public:
    explicit InventoryScreen(const AppContext& context, QWidget* parent = nullptr);
    ~InventoryScreen() override;

    // Products are read a page at a time as the list scrolls.
    static constexpr int kPageSize = 60;
    // Height of one product tile.
    static constexpr int kRowHeight = 92;

    // The first load has not ended yet.
    bool isLoading() const { return m_pager.isLoading(); }
    // The state shown in place of the list when the last load failed; nullptr
    // when it did not.
    ProblemState* problemState() const;
    const QList<InventoryRow>& shownRows() const { return m_pager.rows(); }
    bool hasMoreProducts() const { return m_pager.hasMore(); }
    // The search text and tab the shown rows were read for.
    const InventoryFilter& filter() const { return m_filter; }
    // The header's counts as last read.
    const stock::Counts& counts() const { return m_counts; }
    LazyList* list() const { return m_list; }
    SearchField* searchField() const { return m_search; }
    ChipRow* tabRow() const { return m_tabs; }
    StatusPill* lowPill() const { return m_lowPill; }
    StatusPill* soldOutPill() const { return m_soldOutPill; }
    KitButton* addButton() const { return m_add; }
    KitButton* selectButton() const { return m_select; }
    KitButton* printLabelsButton() const { return m_printLabels; }
    // Tiles show a check box and "طباعة الملصقات (N)" prints the products ticked.
    bool isSelecting() const { return m_selecting; }
    // The products ticked, in the order they were ticked.
    const QList<Product>& selection() const { return m_selection; }
    // The product form is open (or opening).
    bool isFormOpen() const { return m_formOpen; }

    // What the user can do, also driven by tests.
    // Reads the first page for the search and tab again, and the header's
    // counts; the rows on screen stay until the page arrives.
    QCoro::Task<void> loadProducts();
    QCoro::Task<void> loadMoreProducts();
    void setTab(stock::Tab tab);
    // Opens the product form (a new product without one) and reads the list
    // again when it stored something.
    QCoro::Task<void> openForm(std::optional<Product> product);
    // Asks, deletes and reads the list again.
    QCoro::Task<void> deleteProduct(Product product);
    // Turns the selection of products for labels on or off; off forgets it.
    void setSelecting(bool selecting);
    void setSelected(const Product& product, bool selected);
    // Opens the label dialog for the products; reads the list again when one
    // was given a barcode, and ends the selection once labels went out.
    QCoro::Task<void> printLabels(QList<Product> products);

private:
    QWidget* buildHeader();
    QWidget* buildFilters();
    QWidget* buildList();
    // Reads the rows shown again (as many as are shown, so the list stays
    // where it was) and the counts, after a save or a deletion.
    QCoro::Task<void> reloadInPlace();
    QCoro::Task<void> loadCounts();
    void showCounts();
    QWidget* buildTile(int index);
    void showSelection();

    AppContext m_context;
    InventoryFilter m_filter;
    stock::Counts m_counts;
    bool m_countsRead = false;
    quint64 m_countsGeneration = 0;
    bool m_formOpen = false;
    bool m_labelsOpen = false;
    bool m_selecting = false;
    QList<Product> m_selection;
    KeysetPager<InventoryRow, ProductPageKey> m_pager;

    KitButton* m_add = nullptr;
    KitButton* m_select = nullptr;
    KitButton* m_printLabels = nullptr;
    StatusPill* m_lowPill = nullptr;
    StatusPill* m_soldOutPill = nullptr;
    SearchField* m_search = nullptr;
    ChipRow* m_tabs = nullptr;
    LazyList* m_list = nullptr;
    ListScaffold* m_scaffold = nullptr;
};
