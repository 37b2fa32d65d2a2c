#include "core/rules/delivery_draft.h"

#include "core/base/number_input.h"

#include <optional>

namespace
{

// A field the user left blank (or filled with spaces only) counts 0.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The pieces typed: 0 for an empty field, none when the text is not a whole
// number of 0 or more.
std::optional<qint64> piecesOf(const QString& text)
{
    if (isBlank(text))
        return 0;
    const std::optional<qint64> pieces = numbers::parseInteger(text);
    if (!pieces || *pieces < 0)
        return std::nullopt;
    return pieces;
}

// The cost per piece typed, in cents: 0 for an empty field, none when the
// text is not a number of 0 or more.
std::optional<money::Cents> costOf(const QString& text)
{
    if (isBlank(text))
        return 0;
    const std::optional<money::Cents> cost = numbers::parseMoney(text);
    if (!cost || *cost < 0)
        return std::nullopt;
    return cost;
}

// pieces × cost, none when it does not fit the cents' range (a quantity
// nobody receives).
std::optional<money::Cents> lineAmount(qint64 pieces, money::Cents cost)
{
    money::Cents amount = 0;
    if (__builtin_mul_overflow(pieces, cost, &amount))
        return std::nullopt;
    return amount;
}

// `cost` to the cent, with no trailing zeros in the decimals: "12.5",
// "150", "0", "0.13" for a stored 0.125.
QString exactCostText(double cost)
{
    const money::Cents cents = money::toCents(cost);
    const money::Cents magnitude = cents < 0 ? -cents : cents;
    QString text = QString::number(magnitude / 100);
    const int hundredths = int(magnitude % 100);
    if (hundredths != 0) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return cents < 0 ? QLatin1Char('-') + text : text;
}

} // namespace

void DeliveryDraft::addLine(const Product& product, const std::optional<ProductVariant>& variant)
{
    m_lines.append(DeliveryLine{product, variant, QStringLiteral("1"), exactCostText(product.cost)});
}

void DeliveryDraft::removeLine(int line)
{
    if (line >= 0 && line < m_lines.size())
        m_lines.removeAt(line);
}

void DeliveryDraft::setQuantity(int line, const QString& text)
{
    if (line >= 0 && line < m_lines.size())
        m_lines[line].quantity = text;
}

void DeliveryDraft::setUnitCost(int line, const QString& text)
{
    if (line >= 0 && line < m_lines.size())
        m_lines[line].unitCost = text;
}

money::Cents DeliveryDraft::total() const
{
    money::Cents sum = 0;
    for (const DeliveryLine& line : m_lines) {
        // What does not read counts 0 here; problems() names it.
        const qint64 pieces = numbers::parseInteger(line.quantity).value_or(0);
        const money::Cents cost = numbers::parseMoney(line.unitCost).value_or(0);
        const std::optional<money::Cents> amount = lineAmount(pieces, cost);
        money::Cents next = 0;
        if (!amount || __builtin_add_overflow(sum, *amount, &next))
            continue; // out of range: problems() names the line's quantity
        sum = next;
    }
    return sum;
}

QList<DeliveryProblem> DeliveryDraft::problems() const
{
    QList<DeliveryProblem> found;
    money::Cents sum = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        const std::optional<qint64> pieces = piecesOf(m_lines[i].quantity);
        const std::optional<money::Cents> cost = costOf(m_lines[i].unitCost);
        if (!pieces)
            found.append({i, DeliveryProblem::Field::Quantity, QStringLiteral("كمية غير صالحة")});
        if (!cost)
            found.append({i, DeliveryProblem::Field::UnitCost, QStringLiteral("سعر غير صالح")});
        if (!pieces || !cost)
            continue;
        // A quantity so large that the line or the delivery passes what a
        // total can hold is not a quantity anybody receives.
        const std::optional<money::Cents> amount = lineAmount(*pieces, *cost);
        money::Cents next = 0;
        if (!amount || __builtin_add_overflow(sum, *amount, &next))
            found.append({i, DeliveryProblem::Field::Quantity, QStringLiteral("كمية غير صالحة")});
        else
            sum = next;
    }
    return found;
}

bool DeliveryDraft::canStore() const
{
    return !m_lines.isEmpty() && problems().isEmpty() && total() > 0;
}

Purchase DeliveryDraft::buildPurchase(std::optional<qint64> supplierId, const QDateTime& now) const
{
    Purchase purchase;
    purchase.supplierId = supplierId;
    purchase.totalAmount = money::fromCents(total());
    purchase.notes = QString();
    purchase.createdAt = now;
    purchase.createdAtMicros = 0;
    return purchase;
}

QList<PurchaseItem> DeliveryDraft::buildItems() const
{
    QList<PurchaseItem> items;
    items.reserve(m_lines.size());
    for (const DeliveryLine& line : m_lines) {
        PurchaseItem item;
        item.productId = line.product.id.value_or(0);
        item.productName = line.product.name;
        if (line.variant) {
            item.variantId = line.variant->id;
            item.size = line.variant->size;
            item.color = line.variant->color;
        }
        item.quantity = piecesOf(line.quantity).value_or(0);
        item.unitCost = money::fromCents(costOf(line.unitCost).value_or(0));
        items.append(item);
    }
    return items;
}
