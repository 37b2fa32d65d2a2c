#pragma once
// Books a delivery of goods: the supplier (or none), the products and
// variants that came with their pieces and costs, and the total. Confirming
// stores it and raises the stock; the page then ends with true.
#include "core/records/supplier.h"
#include "core/rules/delivery_draft.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class DropDown;
class KitButton;
class ProblemState;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TextField;
class TextLabel;

namespace purchase
{
class LineCard;
}

class PurchaseScreen : public Page
{
    Q_OBJECT
public:
    PurchaseScreen(const AppContext& context, std::optional<Supplier> supplier, QWidget* parent = nullptr);

    const DeliveryDraft& draft() const { return m_draft; }
    // True until the suppliers have been read.
    bool isLoading() const { return m_loading; }
    // True from the press of "confirm" until the store has ended.
    bool isStoring() const { return m_storing; }
    // The supplier chosen in the drop-down; none for "بدون مورد".
    std::optional<qint64> chosenSupplier() const;

    // Asks for a product (and its variant when it has variants) and adds a
    // line for it; adds nothing when a picker is dismissed or a read fails.
    QCoro::Task<void> addProductLine();
    // Adds a line as the pickers would.
    void addLine(const Product& product, const std::optional<ProductVariant>& variant);
    void removeLine(int line);
    // Stores the delivery when the lines allow it; says why not otherwise.
    QCoro::Task<void> confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent();
    QCoro::Task<void> loadSuppliers();
    // Rebuilds the line cards from the draft.
    void rebuildLines();
    // The total, the confirm button and the view of the body.
    void refresh();
    QString amountText(money::Cents cents) const;
    TextField* fieldOf(const DeliveryProblem& problem) const;

    AppContext m_context;
    std::optional<Supplier> m_supplier;
    DeliveryDraft m_draft;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    ProblemState* m_problemState = nullptr;
    QWidget* m_content = nullptr;
    DropDown* m_supplierChoice = nullptr;
    KitButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_emptyState = nullptr;
    QScrollArea* m_linesScroll = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QList<purchase::LineCard*> m_cards;
    TextLabel* m_total = nullptr;
    KitButton* m_confirm = nullptr;

    int m_loadRun = 0;
    bool m_loading = true;
    bool m_adding = false;
    bool m_storing = false;
    bool m_done = false;
};
