#pragma once
// The dialog that takes a customer's debt payment, shared by the customers
// screen and a customer's history: the open balance in red, an amount field
// pre-filled with the exact balance to the cent, "إلغاء" and "تأكيد السداد".
// An amount that is not a number above 0, or one above the balance, is
// refused under the field and the dialog stays open.
#include "ui/app/app_context.h"
#include "ui/kit/dialogs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class TextField;
class TextLabel;

class DebtPaymentDialog : public KitDialog
{
    Q_OBJECT
public:
    // Stores a payment; throws when it is refused.
    using Payer = std::function<QCoro::Task<void>(double amount)>;

    DebtPaymentDialog(const QString& title, double balance, QWidget* parent = nullptr);

    TextField* amountField() const { return m_amount; }
    // The amount accepted by "تأكيد السداد"; nothing before that.
    std::optional<double> amount() const { return m_accepted; }
    // With a payer the dialog stays open while the payment is stored and
    // closes only once it is; a refusal is shown under the field.
    void setPayer(Payer payer);

    // The whole payment: asks for the amount, spreads it over the customer's
    // open debts and shows the outcome in the message bar. True when a
    // payment was stored and `parent` is still shown, so the caller reloads.
    static QCoro::Task<bool> collect(AppContext context, QWidget* parent, QString title, qint64 customerId,
                                     double balance);

    // An amount as the field offers it: the exact value to the cent, "149.50".
    static QString amountText(double value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tryConfirm();
    QCoro::Task<void> pay(double amount);
    void setBalance(double balance);

    TextLabel* m_remaining = nullptr;
    TextField* m_amount = nullptr;
    KitButton* m_confirm = nullptr;
    Payer m_payer;
    double m_balance = 0;
    bool m_paying = false;
    std::optional<double> m_accepted;
};
