#pragma once
// A delivery from a supplier being booked: its lines (a product, the variant
// when the product has variants, the pieces and the cost per piece as typed),
// the total, the checks made before it is stored, and the records to store.
#include "core/base/money.h"
#include "core/records/product.h"
#include "core/records/product_variant.h"
#include "core/records/purchase.h"
#include "core/records/purchase_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct DeliveryLine
{
    Product product;
    std::optional<ProductVariant> variant; // set exactly when the product has variants
    QString quantity = QStringLiteral("1"); // as typed
    QString unitCost; // as typed
};

struct DeliveryProblem
{
    enum class Field
    {
        Quantity,
        UnitCost,
    };
    int line = -1;
    Field field = Field::Quantity;
    // "كمية غير صالحة" or "سعر غير صالح"
    QString message;
    bool operator==(const DeliveryProblem&) const = default;
};

class DeliveryDraft
{
public:
    const QList<DeliveryLine>& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // Appends a line of 1 piece at the product's cost written exactly (its
    // shortest decimal form: 12.5 stays "12.5", 150 is "150", 0 is "0").
    // The same product may be added any number of times.
    void addLine(const Product& product, const std::optional<ProductVariant>& variant);
    void removeLine(int line);
    void setQuantity(int line, const QString& text);
    void setUnitCost(int line, const QString& text);

    // Σ pieces × cost per piece (each cost to the cent), over the lines; a
    // field left empty counts 0, and so does one that does not read as a
    // number (problems() names it).
    money::Cents total() const;

    // What keeps the delivery from being stored, line by line in order: a
    // quantity that is not a whole number or is negative (empty is 0 and
    // harmless), a cost that is not a finite number or is negative (empty
    // is 0). Typed digits may be Arabic-Indic.
    QList<DeliveryProblem> problems() const;
    // Lines, no problems and a total above 0.
    bool canStore() const;

    // The records to store (only when canStore()): the purchase with the
    // supplier (none for "بدون مورد"), total(), no notes and `now`; one item
    // per line in order, with the variant's id, size and colour.
    Purchase buildPurchase(std::optional<qint64> supplierId, const QDateTime& now) const;
    QList<PurchaseItem> buildItems() const;

private:
    QList<DeliveryLine> m_lines;
};
