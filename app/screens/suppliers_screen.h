#pragma once
// The suppliers section: every supplier as a card, read a page at a time as
// the grid scrolls and narrowed by a search box;
// the way to add, change and delete suppliers, to book a delivery and to see
// a supplier's deliveries.
#include "app_context.h"
#include "models/party_page_key.h"
#include "models/supplier.h"
#include "widgets/kit/keyset_pager.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class CardGrid;
class EmptyState;
class KitButton;
class LoadingState;
class ProblemState;
class QStackedWidget;
class QTimer;
class SearchField;
class SectionHeader;

class SuppliersScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SuppliersScreen(const AppContext& context, QWidget* parent = nullptr);
    ~SuppliersScreen() override;

    // Suppliers are read a page at a time as the grid scrolls.
    static constexpr int kPageSize = 60;
    // How long typing in the search box rests before the list is queried.
    static constexpr int kSearchDelayMs = 150;

    // The first load has not ended yet.
    bool isLoading() const { return m_pager.isLoading(); }
    // The state shown in place of the cards when the last load failed; nullptr
    // when it did not.
    ProblemState* problemState() const { return m_pager.hasFailed() ? m_problemState : nullptr; }
    // The suppliers read so far for the search.
    const QList<Supplier>& shownSuppliers() const { return m_pager.rows(); }
    bool hasMoreSuppliers() const { return m_pager.hasMore(); }
    // The search text the shown suppliers were read for.
    const QString& query() const { return m_query; }
    CardGrid* grid() const { return m_grid; }
    SearchField* searchField() const { return m_search; }
    KitButton* receiveButton() const { return m_receiveButton; }
    KitButton* addButton() const { return m_addButton; }
    // The supplier the last delivery page was opened for (nullopt inside
    // when it was opened for none); nullopt when none was opened yet.
    const std::optional<std::optional<Supplier>>& lastPurchaseFor() const { return m_lastPurchaseFor; }

    // What the user can do, also driven by tests.
    // Reads the first page again for the current search; the cards on screen
    // stay until it arrives.
    QCoro::Task<void> loadSuppliers();
    QCoro::Task<void> loadMoreSuppliers();
    QCoro::Task<void> openForm(std::optional<Supplier> supplier);
    QCoro::Task<void> openPurchase(std::optional<Supplier> supplier);
    QCoro::Task<void> openDeliveries(Supplier supplier);
    QCoro::Task<void> deleteSupplier(Supplier supplier);

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Reads the suppliers again after a change made from here: as many as
    // are shown, so the card acted on stays where it was.
    QCoro::Task<void> reloadInPlace();
    void showFirstPage(bool keepScroll);
    void onSearchEdited();
    void rebuild();
    QWidget* buildCard(int index);
    void focusSearch();
    // Focuses the card at `index` (built and scrolled into view first).
    void focusCard(int index);

    AppContext m_context;
    QString m_query;
    KeysetPager<Supplier, PartyPageKey> m_pager;
    SectionHeader* m_header = nullptr;
    KitButton* m_receiveButton = nullptr;
    KitButton* m_addButton = nullptr;
    SearchField* m_search = nullptr;
    QTimer* m_searchTimer = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingState* m_loadingState = nullptr;
    EmptyState* m_emptyState = nullptr;
    CardGrid* m_grid = nullptr;
    ProblemState* m_problemState = nullptr;

    std::optional<std::optional<Supplier>> m_lastPurchaseFor;
};
