#pragma once
// The suppliers section: every supplier as a card, narrowed by a search box;
// the way to add, change and delete suppliers, to book a delivery and to see
// a supplier's deliveries.
#include "app_context.h"
#include "models/supplier.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class CardGrid;
class EmptyState;
class KitButton;
class LoadingState;
class ProblemState;
class QStackedWidget;
class SearchField;
class SectionHeader;

class SuppliersScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SuppliersScreen(const AppContext& context, QWidget* parent = nullptr);
    ~SuppliersScreen() override;

    bool isLoading() const { return m_loading; }
    // The state shown in place of the cards when the last load failed; nullptr
    // when it did not.
    ProblemState* problemState() const { return m_failed ? m_problemState : nullptr; }
    const QList<Supplier>& shownSuppliers() const { return m_shown; }
    CardGrid* grid() const { return m_grid; }
    SearchField* searchField() const { return m_search; }
    KitButton* receiveButton() const { return m_receiveButton; }
    KitButton* addButton() const { return m_addButton; }
    // The supplier the last delivery page was opened for (nullopt inside
    // when it was opened for none); nullopt when none was opened yet.
    const std::optional<std::optional<Supplier>>& lastPurchaseFor() const { return m_lastPurchaseFor; }

    // Whether `supplier` passes the search `text`: the lower-cased name
    // contains the lower-cased text, or the phone contains it as typed.
    static bool matches(const Supplier& supplier, const QString& text);

    // What the user can do, also driven by tests.
    QCoro::Task<void> loadSuppliers();
    QCoro::Task<void> openForm(std::optional<Supplier> supplier);
    QCoro::Task<void> openPurchase(std::optional<Supplier> supplier);
    QCoro::Task<void> openDeliveries(Supplier supplier);
    QCoro::Task<void> deleteSupplier(Supplier supplier);

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void filter(const QString& text);
    void rebuild();
    QWidget* buildCard(int index);
    void focusSearch();
    // Focuses the card at `index` (built and scrolled into view first).
    void focusCard(int index);

    AppContext m_context;
    SectionHeader* m_header = nullptr;
    KitButton* m_receiveButton = nullptr;
    KitButton* m_addButton = nullptr;
    SearchField* m_search = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingState* m_loadingState = nullptr;
    EmptyState* m_emptyState = nullptr;
    CardGrid* m_grid = nullptr;
    ProblemState* m_problemState = nullptr;

    bool m_loading = true;
    bool m_failed = false;
    QList<Supplier> m_all;
    QList<Supplier> m_shown;
    std::optional<std::optional<Supplier>> m_lastPurchaseFor;
};
