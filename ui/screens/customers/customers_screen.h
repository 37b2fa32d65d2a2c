#pragma once
// The customers section: every customer as a card with what they still owe,
// read a page at a time as the grid scrolls and narrowed by a search box;
// adding, editing and deleting customers, taking a debt payment and opening a
// customer's history.
#include "core/records/customer.h"
#include "core/records/customer_summary.h"
#include "core/records/party_page_key.h"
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

class CustomersScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CustomersScreen(const AppContext& context, QWidget* parent = nullptr);
    ~CustomersScreen() override;

    // Customers are read a page at a time as the grid scrolls.
    static constexpr int kPageSize = 60;

    // The first load has not ended yet.
    bool isLoading() const { return m_pager.isLoading(); }
    // The state shown in place of the cards when the last load failed; nullptr
    // when it did not.
    ProblemState* problemState() const;
    // The customers read so far for the search, each with what it still owes.
    const QList<CustomerSummary>& shownCustomers() const { return m_pager.rows(); }
    bool hasMoreCustomers() const { return m_pager.hasMore(); }
    // The search text the shown customers were read for.
    const QString& query() const { return m_query; }
    CardGrid* grid() const { return m_grid; }
    SearchField* searchField() const { return m_search; }
    // The customer whose card is marked as just added, for a moment.
    std::optional<qint64> markedCustomer() const { return m_marked; }
    static constexpr int kMarkMs = 2500;

    // Actions of a card, also used by tests.
    QCoro::Task<void> openForm(std::optional<Customer> customer);
    QCoro::Task<void> deleteCustomer(CustomerSummary shown);
    QCoro::Task<void> payDebt(CustomerSummary shown);
    QCoro::Task<void> openHistory(Customer customer);
    // Reads the first page again for the current search; the cards on screen
    // stay until it arrives.
    QCoro::Task<void> loadCustomers();
    QCoro::Task<void> loadMoreCustomers();

private:
    QWidget* buildCard(int index);
    // Scrolls the card of a customer just added into view and marks it,
    // reading the pages up to it first.
    QCoro::Task<void> showNewCustomer(qint64 id);
    int indexOfCustomer(qint64 id) const;

    AppContext m_context;
    QString m_query;
    KeysetPager<CustomerSummary, PartyPageKey> m_pager;
    SectionHeader* m_header = nullptr;
    KitButton* m_addButton = nullptr;
    SearchField* m_search = nullptr;
    CardGrid* m_grid = nullptr;
    ListScaffold* m_scaffold = nullptr;
    std::optional<qint64> m_marked;
};
