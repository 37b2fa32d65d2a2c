#pragma once
// The dialog that takes a customer's debt payment, shared by the customers
// screen and a customer's history: the open balance in red, an amount field
// pre-filled with the balance rounded to whole units, "إلغاء" and
// "تأكيد السداد". Confirming with an amount that is not a number above 0
// keeps the dialog open.
#include "app_context.h"
#include "widgets/kit/dialogs.h"

#include <QCoro/QCoroTask>

#include <optional>

class TextField;
class TextLabel;

class DebtPaymentDialog : public KitDialog
{
    Q_OBJECT
public:
    DebtPaymentDialog(const QString& title, double balance, QWidget* parent = nullptr);

    TextField* amountField() const { return m_amount; }
    // The amount accepted by "تأكيد السداد"; nothing before that.
    std::optional<double> amount() const { return m_accepted; }

    // Opens the dialog and gives the amount, or nothing when it was cancelled.
    static QCoro::Task<std::optional<double>> ask(QWidget* parent, QString title, double balance);

    // The whole payment: asks for the amount, spreads it over the customer's
    // open debts and shows the outcome in the message bar. True when a
    // payment was stored and `parent` is still shown, so the caller reloads.
    static QCoro::Task<bool> collect(AppContext context, QWidget* parent, QString title, qint64 customerId,
                                     double balance);

    // The amount as typed: surrounding white space ignored, anything that is
    // not a finite decimal number counts as 0.
    static double parseAmount(const QString& text);
    // Whole units, halves away from zero, without decimals: 149.5 gives "150".
    static QString wholeUnits(double value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tryConfirm();

    TextLabel* m_remaining = nullptr;
    TextField* m_amount = nullptr;
    std::optional<double> m_accepted;
};
