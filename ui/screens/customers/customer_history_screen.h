#pragma once
// One customer's dealings: the number of invoices and what they came to, the
// open debt with a payment button, and every invoice newest first, read a page
// at a time as the list scrolls; an invoice opens in a details dialog with its
// lines and total.
#include "core/records/customer.h"
#include "core/records/debt_model.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "core/records/sale_summary.h"
#include "ui/app/app_context.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keyset_pager.h"
#include "ui/kit/page_stack.h"

#include <QList>

#include <QCoro/QCoroTask>

class Card;
class LedgerService;
class KitButton;
class LazyList;
class ListScaffold;
class ProblemState;
class TextLabel;

// The lines and the stored total of one invoice.
class InvoiceDetailsDialog : public KitDialog
{
    Q_OBJECT
public:
    // Amounts carry the `currency` word.
    InvoiceDetailsDialog(const Sale& sale, const QList<SaleItem>& items, const QString& currency,
                         QWidget* parent = nullptr);
};

class CustomerHistoryScreen : public Page
{
    Q_OBJECT
public:
    CustomerHistoryScreen(const AppContext& context, Customer customer, QWidget* parent = nullptr);
    ~CustomerHistoryScreen() override;

    // Invoices are read a page at a time as the list scrolls.
    static constexpr int kPageSize = 60;

    bool isLoading() const { return m_pager.isLoading(); }
    // The state shown in place of the history when the last load failed;
    // nullptr when it did not.
    ProblemState* problemState() const;
    // The invoices read so far, newest first.
    const QList<Sale>& sales() const { return m_pager.rows(); }
    bool hasMoreSales() const { return m_pager.hasMore(); }
    // Sum of the remaining amounts of all the customer's debts.
    double debtBalance() const;
    // Debts whose remaining amount is above 0.
    int openDebtCount() const;
    LazyList* invoiceList() const { return m_list; }

    // Reads the figures and the first page of invoices again (the progress
    // indicator shows).
    QCoro::Task<void> load();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> showInvoiceDetails(Sale sale);
    QCoro::Task<void> payDebt();

private:
    // The figures above the invoices: every invoice of the customer, not
    // only the pages read.
    struct Figures
    {
        int invoiceCount = 0;
        double totalSpent = 0;
        QList<DebtModel> debts;
    };
    static QCoro::Task<Figures> readFigures(LedgerService& ledger, qint64 customerId);
    // Reads the figures again after a payment; the invoices stay.
    QCoro::Task<void> reloadFigures();
    void showSummary();
    QWidget* buildInvoiceCard(int index);
    QString currency() const;

    AppContext m_context;
    Customer m_customer;
    Figures m_figures;
    KeysetPager<Sale, SalePageKey> m_pager;

    Card* m_summary = nullptr;
    TextLabel* m_countValue = nullptr;
    TextLabel* m_countLabel = nullptr;
    TextLabel* m_spentValue = nullptr;
    TextLabel* m_spentLabel = nullptr;
    QWidget* m_divider = nullptr;
    Card* m_debtBanner = nullptr;
    TextLabel* m_debtTitle = nullptr;
    TextLabel* m_debtCount = nullptr;
    TextLabel* m_debtAmount = nullptr;
    KitButton* m_payButton = nullptr;
    LazyList* m_list = nullptr;
    ListScaffold* m_scaffold = nullptr;
};
