/*
 * Takes a debt payment in a modal dialog and records it. The constructor shows the balance and an
 * amount field pre-filled with wholeUnits of it. Enter in the field and the confirm button both
 * reach tryConfirm, which closes with kAccepted only for an amount parseAmount reads as above 0.
 * ask runs the dialog through Dialogs::run and reads the amount before releasing it. collect
 * awaits ask, hands the amount to payCustomerDebt and reports the outcome in the message bar of
 * `parent`.
 */
#include "screens/debt_payment_dialog.h"

#include "services/database_service.h"
#include "widgets/kit/message_bar.h"
#include "widgets/kit/text_field.h"
#include "widgets/kit/text_label.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// The result code tryConfirm closes with; ask gives an amount only for this code, so cancelling or
// any other close gives nothing.
constexpr int kAccepted = 1;
}

DebtPaymentDialog::DebtPaymentDialog(const QString& title, double balance, QWidget* parent)
    : KitDialog(title, parent)
{
    setObjectName(QStringLiteral("debtPaymentDialog"));
    setContentWidth(360);

    m_remaining = new TextLabel(QStringLiteral("المتبقي: ") + QString::number(balance, 'f', 2), TextStyle::TitleMedium,
                                TextColor::Role::Danger, this);
    m_remaining->setObjectName(QStringLiteral("remainingLabel"));
    contentLayout()->addWidget(m_remaining);

    m_amount = new TextField(QStringLiteral("المبلغ المسدد"), QStringLiteral("payments"), this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setKeyboard(TextField::Keyboard::Number);
    m_amount->setText(wholeUnits(balance));
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &TextField::returnPressed, this, &DebtPaymentDialog::tryConfirm);

    addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("cancelButton"));
    // Confirm is given no dialog result of its own: its click goes to tryConfirm, which decides
    // whether the dialog closes.
    KitButton* confirmButton = addButton(QStringLiteral("تأكيد السداد"), KitButton::Variant::Filled, -1);
    confirmButton->setObjectName(QStringLiteral("confirmPaymentButton"));
    connect(confirmButton, &QAbstractButton::clicked, this, &DebtPaymentDialog::tryConfirm);
}

void DebtPaymentDialog::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    QPointer<TextField> field = m_amount;
    // The focus and selection are set once the show has been handled, so the first key typed
    // replaces the pre-filled amount. The guarded pointer covers a field that is gone before the
    // timer fires.
    QTimer::singleShot(0, this, [field] {
        if (field) {
            field->setFocus();
            if (QLineEdit* line = field->lineEdit())
                line->selectAll();
        }
    });
}

void DebtPaymentDialog::tryConfirm()
{
    const double value = parseAmount(m_amount->text());
    // A zero, negative or unreadable amount leaves the dialog open with nothing accepted.
    if (value > 0) {
        m_accepted = value;
        done(kAccepted);
    }
}

double DebtPaymentDialog::parseAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // " 250 " reads as 250, while "12,5" and "abc" fail to parse and give 0; a text that parses to
    // an infinite value also gives 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString DebtPaymentDialog::wholeUnits(double value)
{
    return QString::number(std::round(value), 'f', 0);
}

QCoro::Task<std::optional<double>> DebtPaymentDialog::ask(QWidget* parent, QString title, double balance)
{
    // The dialog may be destroyed while it runs, for example together with its parent; the guarded
    // pointer then reads as null and ask gives nothing.
    QPointer<DebtPaymentDialog> dialog = new DebtPaymentDialog(title, balance, parent);
    auto running = Dialogs::run(dialog);
    const int result = co_await running;
    std::optional<double> amount;
    if (dialog) {
        if (result == kAccepted)
            amount = dialog->amount();
        // The amount is read before the dialog is hidden and left for the event loop to delete.
        dialog->hide();
        dialog->deleteLater();
    }
    co_return amount;
}

QCoro::Task<bool> DebtPaymentDialog::collect(AppContext context, QWidget* parent, QString title, qint64 customerId,
                                             double balance)
{
    // The caller may be gone by the time the dialog or the payment ends. Then no message is shown
    // and the result is false, so nothing reloads.
    QPointer<QWidget> self(parent);
    auto asked = ask(parent, title, balance);
    const std::optional<double> amount = co_await asked;
    // A cancelled dialog, or an amount not above 0, stores nothing.
    if (!self || !amount || *amount <= 0)
        co_return false;
    try {
        auto paying = context.db.payCustomerDebt(customerId, *amount);
        co_await paying;
    } catch (const std::exception& e) {
        if (self)
            showMessage(self, QStringLiteral("فشل تسجيل السداد: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    if (!self)
        co_return false;
    showMessage(self, QStringLiteral("تم تسجيل السداد"));
    co_return true;
}
