#pragma once
// Which product a delivery line is for: a search box that looks products up
// by name or barcode as the user types (a page of them at a time, never the
// whole catalogue), and one row per product found with its stock and cost.
// Enter on a text that is exactly a product's barcode takes that product at
// once, as a scan does; Down goes into the rows, Enter takes the focused row
// and Escape cancels.
#include "app_context.h"
#include "models/product.h"
#include "widgets/kit/dialogs.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class Card;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class SearchField;
class TextLabel;

class ProductPickerDialog : public KitDialog
{
    Q_OBJECT
public:
    // Products shown for one search; more are found by typing more.
    static constexpr int kLimit = 50;
    static constexpr int kSearchDelayMs = 150;

    ProductPickerDialog(const AppContext& context, QWidget* parent = nullptr);

    SearchField* searchField() const { return m_search; }
    // The rows of the products shown, in order.
    const QList<Card*>& rows() const { return m_rows; }
    const QList<Product>& products() const { return m_products; }
    // True while a search has not answered yet.
    bool isSearching() const { return m_searching; }
    // The product taken, once the dialog is accepted.
    std::optional<Product> chosen() const { return m_chosen; }

    // Opens the picker over `parent` and gives back the product taken, or
    // none when it was cancelled or dismissed.
    static QCoro::Task<std::optional<Product>> pick(QWidget* parent, AppContext context);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> search(QString text);
    QCoro::Task<void> takeScanned(QString code);
    void showProducts(const QList<Product>& products);
    void take(const Product& product);
    // Moves the focus among the rows, down (+1) or up (-1); up from the
    // first row goes back to the search box.
    void moveFocus(int step);

    AppContext m_context;
    SearchField* m_search = nullptr;
    QTimer* m_searchTimer = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    TextLabel* m_status = nullptr;
    QList<Product> m_products;
    QList<Card*> m_rows;
    std::optional<Product> m_chosen;
    int m_searchRun = 0;
    bool m_searching = false;
};
