#pragma once
// The amounts of a checkout: subtotal, tax, discount, total, the change or
// the amount still owed, and whether the sale may be confirmed. Everything is
// whole cents; tax and a percentage discount are rounded to the cent where
// they are made.
//
// Tax is taken on the subtotal before the discount. The discount is one
// amount, set by whichever control was used last: a quick percentage (0 for
// "no discount") or the manual field's text. A text that is empty or not a
// number counts as 0; a negative or endless number is an error of its field
// and blocks confirming.
//
// The amount paid: an empty field means the total is paid in full. Anything
// typed there is what the customer handed over and must be a number. Less
// than the total is only taken with a customer chosen, whose debt the rest
// becomes; without one the sale cannot be confirmed until the full amount is
// collected, the field is emptied or a customer is chosen.
#include "core/base/money.h"
#include "core/records/sale.h"

#include <QDateTime>
#include <QString>

#include <optional>

class CheckoutAmounts
{
public:
    // The quick discount percentages, in the order offered.
    static constexpr int kQuickPercents[] = {5, 10, 20};

    // Why a field cannot be taken.
    enum class FieldProblem
    {
        None,
        Negative, // below 0
        NotFinite, // too large to be a number
        TotalNotAbove0, // the discount leaves nothing to pay (discount field only)
        NotANumber, // text that is no amount (paid field only)
        BelowTotal, // less than the total with no customer to owe the rest (paid field only)
    };

    CheckoutAmounts(money::Cents subtotal, double taxRatePercent);

    // A quick chip: `percent` of the subtotal; 0 is "no discount".
    void chooseQuickDiscount(int percent);
    // The manual discount field changed to `text` (an amount, not a percentage).
    void setManualDiscountText(const QString& text);
    // The amount-paid field changed to `text`.
    void setPaidText(const QString& text);
    // A customer was chosen (true) or "no customer" (false).
    void setCustomerChosen(bool chosen);

    money::Cents subtotal() const { return m_subtotal; }
    double taxRate() const { return m_taxRate; }
    money::Cents tax() const;
    money::Cents discount() const { return m_discount; }
    money::Cents total() const;
    // The amount read from the paid field; 0 when it is empty or no number.
    money::Cents paid() const { return m_paid; }
    // The amount typed in the paid field; none while it is empty.
    std::optional<money::Cents> typedPaid() const;
    bool customerChosen() const { return m_customerChosen; }
    // paid − total; negative while something is still owed.
    money::Cents change() const;
    // total − paid.
    money::Cents due() const;
    // The change / owed row shows when there is something to pay and either
    // something was paid or a customer is chosen (who owes the whole total
    // while nothing is paid).
    bool showsPaymentRow() const;

    // The percentage whose chip is lit: discount × 100 ÷ subtotal (÷ 1 for an
    // empty subtotal) to the nearest whole number, halves away from zero, when
    // the discount is above 0 and that number is at least 1; 0 ("no
    // discount") when the discount is exactly 0; none otherwise. A typed
    // amount that is 10 % of the subtotal lights 10.
    std::optional<int> litPercent() const;

    FieldProblem discountProblem() const;
    FieldProblem paidProblem() const;
    // A total above 0 and no field in error.
    bool canConfirm() const;

    // The rest a chosen customer owes: total − paid when above 0, else 0.
    money::Cents unpaid() const;

    // The sale to store: the amounts in whole cents, the amount typed as paid
    // (none for an empty field), the trimmed seller name, no notes, no id.
    Sale buildSale(std::optional<qint64> customerId, const QString& paymentMethod, const QString& sellerName,
                   const QDateTime& createdAt) const;

private:
    money::Cents m_subtotal;
    double m_taxRate;
    money::Cents m_discount = 0;
    money::Cents m_paid = 0;
    bool m_paidTyped = false;
    bool m_customerChosen = false;
    bool m_discountFromField = false;
    FieldProblem m_discountFieldProblem = FieldProblem::None;
    FieldProblem m_paidProblem = FieldProblem::None;
};
