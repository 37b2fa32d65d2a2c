#pragma once
// The suppliers section: every supplier as a card, read a page at a time as
// the grid scrolls and narrowed by a search box;
// the way to add, change and delete suppliers, to book a delivery and to see
// a supplier's deliveries.
#include "core/records/party_page_key.h"
#include "core/records/supplier.h"
#include "ui/app/app_context.h"
#include "ui/kit/keyset_pager.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class CardGrid;
class KitButton;
class ListScaffold;
class ProblemState;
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

    // The first load has not ended yet.
    bool isLoading() const { return m_pager.isLoading(); }
    // The state shown in place of the cards when the last load failed; nullptr
    // when it did not.
    ProblemState* problemState() const;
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

private:
    QWidget* buildCard(int index);

    AppContext m_context;
    QString m_query;
    KeysetPager<Supplier, PartyPageKey> m_pager;
    SectionHeader* m_header = nullptr;
    KitButton* m_receiveButton = nullptr;
    KitButton* m_addButton = nullptr;
    SearchField* m_search = nullptr;
    CardGrid* m_grid = nullptr;
    ListScaffold* m_scaffold = nullptr;

    std::optional<std::optional<Supplier>> m_lastPurchaseFor;
};
