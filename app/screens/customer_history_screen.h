#pragma once
// One customer's dealings: the number of invoices and what they came to, the
// open debt with a payment button, and every invoice newest first; an invoice
// opens in a details dialog with its lines and total.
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
class QLabel;
class QStackedWidget;
class Card;

// The lines and the stored total of one invoice.
class InvoiceDetailsDialog : public KitDialog
{
    Q_OBJECT
public:
    InvoiceDetailsDialog(const Sale& sale, const QList<SaleItem>& items, QWidget* parent = nullptr);
};

class CustomerHistoryScreen : public Page
{
    Q_OBJECT
public:
    explicit CustomerHistoryScreen(Customer customer, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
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
    void applyTheme();
    QWidget* buildInvoiceCard(int index);

    Customer m_customer;
    bool m_loading = true;
    QList<Sale> m_sales;
    QList<DebtModel> m_debts;
    int m_invoiceCount = 0;
    double m_totalSpent = 0;

    QStackedWidget* m_stack = nullptr;
    LoadingState* m_loadingState = nullptr;
    QWidget* m_content = nullptr;
    Card* m_summary = nullptr;
    QLabel* m_countValue = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_spentValue = nullptr;
    QLabel* m_spentLabel = nullptr;
    QWidget* m_divider = nullptr;
    Card* m_debtBanner = nullptr;
    QLabel* m_debtTitle = nullptr;
    QLabel* m_debtCount = nullptr;
    QLabel* m_debtAmount = nullptr;
    KitButton* m_payButton = nullptr;
    QStackedWidget* m_invoices = nullptr;
    EmptyState* m_emptyState = nullptr;
    LazyList* m_list = nullptr;
};

// A history page for the stored customer with `customerId`, for previews of
// the screen: the title follows once the customer has been read.
CustomerHistoryScreen* createCustomerHistoryPreview(qint64 customerId);
