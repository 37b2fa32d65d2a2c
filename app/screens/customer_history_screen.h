#pragma once
// One customer's dealings: the number of invoices and what they came to, the
// open debt with a payment button, and every invoice newest first; an invoice
// opens in a details dialog with its lines and total.
#include "app_context.h"
#include "models/customer.h"
#include "models/debt_model.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "widgets/kit/dialogs.h"
#include "widgets/page_stack.h"

#include <QList>

#include <QCoro/QCoroTask>

class EmptyState;
class KitButton;
class LazyList;
class LoadingState;
class ProblemState;
class QStackedWidget;
class Card;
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

    bool isLoading() const { return m_loading; }
    // The state shown in place of the history when the last load failed;
    // nullptr when it did not.
    ProblemState* problemState() const { return m_failed ? m_problemState : nullptr; }
    const QList<Sale>& sales() const { return m_sales; }
    // Sum of the remaining amounts of all the customer's debts.
    double debtBalance() const;
    // Debts whose remaining amount is above 0.
    int openDebtCount() const;
    LazyList* invoiceList() const { return m_list; }

    QCoro::Task<void> load();
    QCoro::Task<void> showInvoiceDetails(Sale sale);
    QCoro::Task<void> payDebt();

private:
    void rebuild();
    QWidget* buildInvoiceCard(int index);
    QString currency() const;

    AppContext m_context;
    Customer m_customer;
    bool m_loading = true;
    bool m_failed = false;
    QList<Sale> m_sales;
    QList<DebtModel> m_debts;
    int m_invoiceCount = 0;
    double m_totalSpent = 0;

    QStackedWidget* m_stack = nullptr;
    LoadingState* m_loadingState = nullptr;
    ProblemState* m_problemState = nullptr;
    QWidget* m_content = nullptr;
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
    QStackedWidget* m_invoices = nullptr;
    EmptyState* m_emptyState = nullptr;
    LazyList* m_list = nullptr;
};
