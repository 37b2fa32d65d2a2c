/*
 * Keeps a checkout's amounts in whole cents and derives tax, total, change and what blocks
 * confirming from them. The setters store the discount and paid texts through readAmount, which
 * turns any problem into a stored FieldProblem and an amount of 0. Tax, total and the problem
 * getters are recomputed from the stored state on every call. Quick chips and the manual field
 * share one m_discount, and m_discountFromField tells discountProblem whether the field's own
 * problem still applies. buildSale copies the derived amounts into a Sale.
 */
#include "core/rules/checkout_amounts.h"

#include "core/base/number_input.h"

#include <cmath>

namespace
{

// A typed amount: 0 for an empty or unreadable text, else the amount in
// cents, with the problem of a negative or endless number, or of a text that
// is there but no number.
money::Cents readAmount(const QString& text, CheckoutAmounts::FieldProblem& problem)
{
    // Reset first, so a problem from the previous text does not outlive it.
    problem = CheckoutAmounts::FieldProblem::None;
    const std::optional<double> number = numbers::parseNumber(text);
    if (!number) {
        // Text of spaces only counts as empty, so it is 0 with no problem.
        if (!text.trimmed().isEmpty())
            problem = CheckoutAmounts::FieldProblem::NotANumber;
        return 0;
    }
    // Magnitudes above 1e15 are reported like infinities, before any conversion to cents.
    if (!std::isfinite(*number) || std::fabs(*number) > 1e15) {
        problem = CheckoutAmounts::FieldProblem::NotFinite;
        return 0;
    }
    const money::Cents cents = money::toCents(*number);
    // The double is checked too, so a small negative number whose cents come to 0 is still
    // Negative.
    if (cents < 0 || *number < 0) {
        problem = CheckoutAmounts::FieldProblem::Negative;
        return 0;
    }
    return cents;
}

} // namespace

// A non-finite rate becomes 0, so tax() never works from NaN or infinity.
CheckoutAmounts::CheckoutAmounts(money::Cents subtotal, double taxRatePercent)
    : m_subtotal(subtotal)
    , m_taxRate(std::isfinite(taxRatePercent) ? taxRatePercent : 0)
{ }

void CheckoutAmounts::chooseQuickDiscount(int percent)
{
    // Clearing the flag hides a manual field's stored problem from discountProblem, though
    // m_discountFieldProblem itself is kept.
    m_discountFromField = false;
    m_discount = percent > 0 ? money::percentOf(m_subtotal, percent) : 0;
}

void CheckoutAmounts::setManualDiscountText(const QString& text)
{
    m_discountFromField = true;
    // For "abc", m_discount is 0 and the problem is NotANumber, which is cleared just below.
    m_discount = readAmount(text, m_discountFieldProblem);
    // A discount that is no number is no discount: the total shows it.
    if (m_discountFieldProblem == FieldProblem::NotANumber)
        m_discountFieldProblem = FieldProblem::None;
}

void CheckoutAmounts::setPaidText(const QString& text)
{
    m_paidTyped = !text.trimmed().isEmpty();
    // Unreadable text leaves m_paid at 0 and its problem in m_paidProblem, which paidProblem
    // reports first.
    m_paid = readAmount(text, m_paidProblem);
}

void CheckoutAmounts::setCustomerChosen(bool chosen)
{
    m_customerChosen = chosen;
}

std::optional<money::Cents> CheckoutAmounts::typedPaid() const
{
    if (!m_paidTyped)
        return std::nullopt;
    return m_paid;
}

money::Cents CheckoutAmounts::tax() const
{
    return money::percentOf(m_subtotal, m_taxRate);
}

money::Cents CheckoutAmounts::total() const
{
    // A discount larger than subtotal plus tax makes this 0 or negative; discountProblem and
    // canConfirm catch that.
    return m_subtotal + tax() - m_discount;
}

money::Cents CheckoutAmounts::change() const
{
    return m_paid - total();
}

money::Cents CheckoutAmounts::due() const
{
    return total() - m_paid;
}

bool CheckoutAmounts::showsPaymentRow() const
{
    // An empty paid field leaves m_paid at 0, so the row then shows only with a customer chosen.
    return total() > 0 && (m_paid > 0 || m_customerChosen);
}

std::optional<int> CheckoutAmounts::litPercent() const
{
    if (m_discount == 0)
        return 0;
    if (m_discount < 0)
        return std::nullopt;
    // Example: subtotal 2000 and discount 200 give 200 × 100 ÷ 2000 = 10.
    const double base = m_subtotal > 0 ? static_cast<double>(m_subtotal) : 100.0;
    const double ratio = static_cast<double>(m_discount) * 100.0 / base;
    const double nearest = std::round(ratio); // halves away from zero
    // A discount above 0 that rounds to 0 % lights nothing: "no discount"
    // stands for a discount of exactly 0.
    if (nearest < 1 || nearest > 1e9)
        return std::nullopt;
    return static_cast<int>(nearest);
}

CheckoutAmounts::FieldProblem CheckoutAmounts::discountProblem() const
{
    if (m_discountFromField && m_discountFieldProblem != FieldProblem::None)
        return m_discountFieldProblem;
    // Example: subtotal 1000, tax rate 0 and discount 1000 give a total of 0 and TotalNotAbove0.
    if (m_discount > 0 && total() <= 0)
        return FieldProblem::TotalNotAbove0;
    return FieldProblem::None;
}

CheckoutAmounts::FieldProblem CheckoutAmounts::paidProblem() const
{
    if (m_paidProblem != FieldProblem::None)
        return m_paidProblem;
    // Without a customer nobody owes the rest: the shop would lose it.
    if (m_paidTyped && !m_customerChosen && total() > 0 && m_paid < total())
        return FieldProblem::BelowTotal;
    return FieldProblem::None;
}

bool CheckoutAmounts::canConfirm() const
{
    // An empty cart with no discount also has a total of 0 and cannot be confirmed.
    return total() > 0 && discountProblem() == FieldProblem::None && paidProblem() == FieldProblem::None;
}

money::Cents CheckoutAmounts::unpaid() const
{
    const money::Cents rest = total() - m_paid;
    // Overpaying gives 0 here; change() carries the surplus instead.
    return rest > 0 ? rest : 0;
}

Sale CheckoutAmounts::buildSale(std::optional<qint64> customerId, const QString& paymentMethod,
                                const QString& sellerName, const QDateTime& createdAt) const
{
    Sale sale;
    sale.customerId = customerId;
    sale.paymentMethod = paymentMethod;
    sale.totalAmount = money::fromCents(total());
    sale.discount = money::fromCents(m_discount);
    sale.tax = money::fromCents(tax());
    sale.sellerName = sellerName.trimmed();
    sale.notes = QString();
    sale.createdAt = createdAt;
    sale.createdAtMicros = 0;
    // With an empty paid field, amountPaid keeps Sale's default.
    if (const std::optional<money::Cents> paid = typedPaid())
        sale.amountPaid = money::fromCents(*paid);
    return sale;
}
