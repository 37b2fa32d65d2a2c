#pragma once
// Which product a delivery line is for: a search box that looks products up
// by name or barcode as the user types (a page of them at a time, never the
// whole catalogue), and one row per product found with its stock and cost.
// Enter on a text that is exactly a product's barcode takes that product at
// once, as a scan does; Down goes into the rows, Enter takes the focused row
// and Escape cancels.
#include "core/records/product.h"
#include "core/rules/product_filter.h"
#include "ui/app/app_context.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keyset_pager.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class Card;
class QScrollArea;
class QVBoxLayout;
class RowFocus;
class SearchDelay;
class SearchField;
class TextLabel;

class ProductPickerDialog : public KitDialog
{
    Q_OBJECT
public:
    // Products shown for one search; more are found by typing more.
    static constexpr int kLimit = 50;

    ProductPickerDialog(const AppContext& context, QWidget* parent = nullptr);

    SearchField* searchField() const { return m_search; }
    // The rows of the products shown, in order.
    const QList<Card*>& rows() const { return m_rows; }
    const QList<Product>& products() const { return m_pager.rows(); }
    // True while typing has not rested or the search in force has not answered.
    bool isSearching() const;
    // The product taken, once the dialog is accepted.
    std::optional<Product> chosen() const { return m_chosen; }

    // Opens the picker over `parent` and gives back the product taken, or
    // none when it was cancelled or dismissed.
    static QCoro::Task<std::optional<Product>> pick(QWidget* parent, AppContext context);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    QCoro::Task<void> takeScanned(QString code);
    void showProducts();
    void take(const Product& product);

    AppContext m_context;
    ProductFilter m_filter;
    // One page: more products are found by typing more.
    KeysetPager<Product, ProductPageKey> m_pager;
    SearchField* m_search = nullptr;
    SearchDelay* m_delay = nullptr;
    RowFocus* m_focus = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    TextLabel* m_status = nullptr;
    QList<Card*> m_rows;
    std::optional<Product> m_chosen;
    bool m_answered = false;
};
