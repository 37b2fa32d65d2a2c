#pragma once
// Turns the cart into a stored sale: the lines, the customer, the payment
// method, the seller, a discount, the amount paid and the totals; confirming
// stores the sale (with the debt of a customer who paid less) and shows the
// receipt. The page ends with true once a sale is stored, however it is left.
// Once stored, the receipt printer prints the sale and opens the drawer for
// cash when the settings say so, behind the window; "فتح الدرج" pulses the
// drawer at any time.
#include "core/records/sale_item.h"
#include "core/rules/checkout_amounts.h"
#include "core/theme/theme.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ChipRow;
class DropDown;
class KitButton;
class QBoxLayout;
class QScrollArea;
class QStackedWidget;
class SearchField;
class TextField;
class TextLabel;

class CheckoutScreen : public Page
{
    Q_OBJECT
public:
    CheckoutScreen(const AppContext& context, QList<SaleItem> lines, QWidget* parent = nullptr);

    // The four payment methods, in the order offered.
    static QStringList paymentMethods();

    const CheckoutAmounts& amounts() const { return m_amounts; }
    // True from the press of "confirm" until the store has ended.
    bool isStoring() const { return m_storing; }
    // True once the sale is stored (the success view shows).
    bool isDone() const { return m_done; }
    // Stores the sale when the form may be confirmed; does nothing while a
    // store is running or after the sale.
    QCoro::Task<void> confirm();
    // Pulses the cash drawer on the receipt printer; a failure shows in the
    // message bar.
    QCoro::Task<void> openDrawer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct TotalRow
    {
        QWidget* row = nullptr;
        TextLabel* label = nullptr;
        TextLabel* amount = nullptr;
    };

    QWidget* buildForm();
    QWidget* buildLines(QWidget* parent);
    QWidget* buildSummary(QWidget* parent);
    QWidget* buildTotals(QWidget* parent);
    QWidget* buildSuccess();
    TotalRow addTotalRow(QBoxLayout* layout, QWidget* parent, const char* name, TextStyle style);
    void addShortcut(const QKeySequence& keys, std::function<void()> action);
    void applyWidth();
    // Shows the amounts, the lit chip, the field messages and whether confirming is possible.
    void refresh();
    // Scrolls the summary's fields, once laid out, so that the paid field
    // with its message is in sight (the paid field first when both do not
    // fit); the totals stand below them, always in sight.
    void keepPaymentInSight();
    // Scrolls the summary's fields so that the customer search and the
    // customer it picked are in sight.
    void keepCustomerInSight();
    void chooseQuickDiscount(int percent);
    void payExactTotal();
    QString amountText(money::Cents cents) const;
    std::optional<qint64> chosenCustomer() const;
    // Takes the drop-down's entry at `index` as the sale's customer.
    void chooseCustomerAt(int index);
    QCoro::Task<void> loadCustomers(QString text);
    QCoro::Task<void> showReceipt(Sale sale);
    // What the receipt printer does for a stored sale, started without waiting.
    void printStoredSale(const Sale& sale);

    AppContext m_context;
    QList<SaleItem> m_lines;
    CheckoutAmounts m_amounts;

    QStackedWidget* m_views = nullptr;
    QBoxLayout* m_split = nullptr;
    QScrollArea* m_linesScroll = nullptr;
    QScrollArea* m_summaryScroll = nullptr;
    QWidget* m_summaryColumn = nullptr;
    SearchField* m_customerSearch = nullptr;
    DropDown* m_customer = nullptr;
    TextLabel* m_customerNote = nullptr;
    DropDown* m_method = nullptr;
    TextField* m_seller = nullptr;
    ChipRow* m_chips = nullptr;
    TextField* m_discount = nullptr;
    TextField* m_paid = nullptr;
    TextLabel* m_paidAdvice = nullptr;
    KitButton* m_exact = nullptr;
    TotalRow m_subtotalRow;
    TotalRow m_taxRow;
    TotalRow m_discountRow;
    TotalRow m_totalRow;
    TotalRow m_paymentRow;
    KitButton* m_confirm = nullptr;
    KitButton* m_drawer = nullptr;
    TextLabel* m_successTotal = nullptr;

    // The customer chosen, kept in the list whatever the search shows.
    std::optional<qint64> m_customerId;
    QString m_customerName;
    int m_customerSearchRun = 0;
    bool m_fillingCustomers = false;
    bool m_storing = false;
    // The sale's id, made once for this page: every confirmation sends it.
    const QString m_saleUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool m_done = false;
    bool m_drawerRunning = false;
};
