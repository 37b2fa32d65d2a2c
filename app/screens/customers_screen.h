#pragma once
// The customers section: every customer as a card with what they still owe,
// a search box, adding, editing and deleting customers, taking a debt payment
// and opening a customer's history.
#include "app_context.h"
#include "models/customer.h"

#include <QList>
#include <QMap>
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

class CustomersScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CustomersScreen(const AppContext& context, QWidget* parent = nullptr);
    ~CustomersScreen() override;

    bool isLoading() const { return m_loading; }
    // The state shown in place of the cards when the last load failed; nullptr
    // when it did not.
    ProblemState* problemState() const { return m_failed ? m_problemState : nullptr; }
    const QList<Customer>& shownCustomers() const { return m_shown; }
    // What a customer still owes; 0 for a customer without debts.
    double balanceOf(const Customer& customer) const;
    CardGrid* grid() const { return m_grid; }
    SearchField* searchField() const { return m_search; }
    // The customer whose card is marked as just added, for a moment.
    std::optional<qint64> markedCustomer() const { return m_marked; }
    static constexpr int kMarkMs = 2500;

    // Whether `customer` passes the search `text`: the lower-cased name
    // contains the lower-cased text, or the phone contains it as typed.
    static bool matches(const Customer& customer, const QString& text);
    // The debt badge: whole units, halves upwards, no currency word.
    static QString debtBadgeText(double balance);

    // Actions of a card, also used by tests.
    QCoro::Task<void> openForm(std::optional<Customer> customer);
    QCoro::Task<void> deleteCustomer(Customer customer);
    QCoro::Task<void> payDebt(Customer customer);
    QCoro::Task<void> openHistory(Customer customer);
    QCoro::Task<void> loadCustomers();

private:
    void filter(const QString& text);
    void rebuild();
    QWidget* buildCard(int index);
    // Scrolls the card of a customer just added into view and marks it.
    void showNewCustomer(qint64 id);

    AppContext m_context;
    SectionHeader* m_header = nullptr;
    KitButton* m_addButton = nullptr;
    SearchField* m_search = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingState* m_loadingState = nullptr;
    EmptyState* m_emptyState = nullptr;
    CardGrid* m_grid = nullptr;
    ProblemState* m_problemState = nullptr;

    bool m_loading = true;
    bool m_failed = false;
    QList<Customer> m_all;
    QList<Customer> m_shown;
    QMap<qint64, double> m_balances;
    std::optional<qint64> m_marked;
};
