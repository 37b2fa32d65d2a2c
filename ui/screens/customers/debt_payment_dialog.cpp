/*
 * Takes one debt payment in a dialog. It shows the remaining balance and fills the amount field
 * with the whole balance. On confirm, it checks that the typed amount is above zero and no more
 * than the balance, both in cents. With a payer set, the amount goes to the payer and the dialog
 * closes only after the payer's task succeeds; without one, it closes at once and keeps the amount
 * for the caller. collect points the payer at LedgerService::payCustomerDebt, runs the dialog and
 * reports whether a payment was stored.
 */
#include "ui/screens/customers/debt_payment_dialog.h"

#include "core/base/money.h"
#include "core/base/number_input.h"
#include "core/db/areas/ledger_service.h"
#include "core/db/data_errors.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// The result code collect checks for; tryConfirm and pay close the dialog with it after a valid
// amount.
constexpr int kAccepted = 1;
}

DebtPaymentDialog::DebtPaymentDialog(const QString& title, double balance, QWidget* parent)
    : KitDialog(title, parent)
{
    setObjectName(QStringLiteral("debtPaymentDialog"));
    setContentWidth(360);

    m_remaining = new TextLabel(QString(), TextStyle::TitleMedium, TextColor::Role::Danger, this);
    m_remaining->setObjectName(QStringLiteral("remainingLabel"));
    contentLayout()->addWidget(m_remaining);

    m_amount = new TextField(QStringLiteral("المبلغ المسدد"), QStringLiteral("payments"), this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setKeyboard(TextField::Keyboard::Number);
    setBalance(balance);
    // The field starts with the full balance as two decimals, so paying off the whole debt needs
    // no typing.
    m_amount->setText(amountText(balance));
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &TextField::returnPressed, this, &DebtPaymentDialog::tryConfirm);
    // A message about an earlier amount goes once the amount changes.
    connect(m_amount, &TextField::textChanged, this, [this] { m_amount->setValidationMessage(QString()); });

    addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = addButton(QStringLiteral("تأكيد السداد"), KitButton::Variant::Filled, -1);
    m_confirm->setObjectName(QStringLiteral("confirmPaymentButton"));
    connect(m_confirm, &QAbstractButton::clicked, this, &DebtPaymentDialog::tryConfirm);
}

void DebtPaymentDialog::setPayer(Payer payer)
{
    m_payer = std::move(payer);
}

void DebtPaymentDialog::setBalance(double balance)
{
    m_balance = balance;
    m_remaining->setText(QStringLiteral("المتبقي: ") + amountText(balance));
}

void DebtPaymentDialog::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    QPointer<TextField> field = m_amount;
    // Delayed by a zero timer so focus and select-all happen after the dialog has finished
    // showing; the QPointer covers a field destroyed before the timer fires.
    QTimer::singleShot(0, this, [field] {
        if (field) {
            field->setFocus();
            if (QLineEdit* line = field->lineEdit())
                line->selectAll();
        }
    });
}

QString DebtPaymentDialog::amountText(double value)
{
    // Going through cents gives exactly two decimals, matching the cents that tryConfirm compares.
    return QString::number(money::fromCents(money::toCents(value)), 'f', 2);
}

void DebtPaymentDialog::tryConfirm()
{
    // Presses during a payment are ignored, so Enter and the button cannot send two payments.
    if (m_paying)
        return;
    const std::optional<money::Cents> typed = numbers::parseMoney(m_amount->text());
    if (!typed || *typed <= 0) {
        m_amount->setValidationMessage(QStringLiteral("أدخل مبلغًا صحيحًا"));
        m_amount->setFocus();
        return;
    }
    // Both sides are compared in whole cents, so an amount equal to the balance shown in the field
    // passes.
    if (*typed > money::toCents(m_balance)) {
        m_amount->setValidationMessage(QStringLiteral("المبلغ أكبر من الدين المستحق"));
        m_amount->setFocus();
        return;
    }
    const double value = money::fromCents(*typed);
    if (!m_payer) {
        // Without a payer nothing is stored here; the caller reads the amount after the dialog
        // closes.
        m_accepted = value;
        done(kAccepted);
        return;
    }
    pay(value);
}

QCoro::Task<void> DebtPaymentDialog::pay(double amount)
{
    QPointer<DebtPaymentDialog> self(this);
    m_paying = true;
    // The busy button and m_paying stay set until the payer's task ends one way or the other.
    m_confirm->setBusy(true);
    try {
        auto paying = m_payer(amount);
        co_await paying;
    } catch (const OverpaymentError& e) {
        // The balance changed since the dialog opened: nothing was stored.
        failures::logFailure(e, "debt payment");
        if (!self)
            co_return;
        m_paying = false;
        m_confirm->setBusy(false);
        // The dialog takes the balance carried by the error, so the label and the next check use
        // the current debt.
        setBalance(e.balance());
        m_amount->setValidationMessage(QStringLiteral("المبلغ أكبر من الدين المستحق"));
        m_amount->setFocus();
        co_return;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "debt payment");
        if (!self)
            co_return;
        // Nothing was stored; the cashier may try again or cancel.
        m_paying = false;
        m_confirm->setBusy(false);
        m_amount->setValidationMessage(QStringLiteral("فشل تسجيل السداد: ") + reason);
        co_return;
    }
    if (!self)
        co_return;
    m_paying = false;
    // The amount is recorded before done, so amount() has a value when collect reads the result.
    m_accepted = amount;
    done(kAccepted);
}

QCoro::Task<bool> DebtPaymentDialog::collect(AppContext context, QWidget* parent, QString title, qint64 customerId,
                                             double balance)
{
    // Guards the parent, which shows the success message after the dialog closes.
    QPointer<QWidget> self(parent);
    QPointer<DebtPaymentDialog> dialog = new DebtPaymentDialog(title, balance, parent);
    LedgerService* ledger = &context.ledger;
    dialog->setPayer([ledger, customerId](double amount) { return ledger->payCustomerDebt(customerId, amount); });
    auto running = Dialogs::run(dialog);
    const int result = co_await running;
    bool paid = false;
    if (dialog) {
        // Paid needs both the accept code and a recorded amount; closing the dialog any other way
        // gives false.
        paid = result == kAccepted && dialog->amount().has_value();
        dialog->hide();
        // The dialog was created with the parent as owner, so it is removed here rather than left
        // until the parent is destroyed.
        dialog->deleteLater();
    }
    if (!self || !paid)
        co_return false;
    showMessage(self, QStringLiteral("تم تسجيل السداد"));
    co_return true;
}
