/*
 * Checks a write's input before anything is stored, and raises every refusal through refuse as an
 * InvalidInputError naming the operation, the field and the line. The exception is a gone variant
 * with no match, which lineProduct throws as VariantGoneError. amount, linePieces, stockFigure,
 * someLines and name look only at their arguments. exists, requireExisting and lineProduct query
 * the connection. StockChanges collects a write's stock deltas through add, and check then
 * compares the sums with the stored quantities, so every add has to come before check.
 */
#include "core/db/areas/write_checks.h"

#include "core/db/data_errors.h"
#include "core/db/engine/db_connection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace checks
{

namespace
{

// Being [[noreturn]], a call to this ends its caller's path, so the checks need no return after
// it.
[[noreturn]] void refuse(const char* operation, const char* field, int line, const std::string& why)
{
    throw InvalidInputError(operation, field, line, why);
}

// %.17g prints enough digits to give back the exact double, so a refusal shows 0.1 + 0.2 as
// 0.30000000000000004.
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Table::Sale leaves the switch and falls to the final return, which also serves any value outside
// the listed cases.
const QString& existsSql(Table table)
{
    static const QString customer = QStringLiteral("SELECT 1 FROM customers WHERE id = ?");
    static const QString supplier = QStringLiteral("SELECT 1 FROM suppliers WHERE id = ?");
    static const QString product = QStringLiteral("SELECT 1 FROM products WHERE id = ?");
    static const QString sale = QStringLiteral("SELECT 1 FROM sales WHERE id = ?");
    switch (table) {
    case Table::Customer:
        return customer;
    case Table::Supplier:
        return supplier;
    case Table::Product:
        return product;
    case Table::Sale:
        break;
    }
    return sale;
}

// The stored figure of a row's quantity as a double, whatever its storage
// class (an older file may hold a real); none when there is no such row.
std::optional<double> storedQuantity(DbStatement& select, qint64 id)
{
    // The one statement is reused for every id in check's loops, so it is reset before the new id
    // is bound.
    select.reset();
    select.bindAll(id);
    if (!select.step())
        return std::nullopt;
    return select.columnDouble(0);
}

void checkMoved(const char* operation, const char* field, qint64 id, std::optional<double> stored, qint64 delta)
{
    if (!stored)
        return;
    const double after = *stored + double(delta);
    if (!std::isfinite(after) || std::fabs(after) > double(kMaxStock)) {
        refuse(operation, field, 0,
               "of " + std::to_string(id) + " would move from " + number(*stored) + " by " + std::to_string(delta)
                   + " pieces, beyond " + std::to_string(kMaxStock));
    }
}

} // namespace

money::Cents amount(const char* operation, const char* field, int line, double value, Sign sign)
{
    // The order is finite, then the bound, then the sign, then whole cents, so the messages of the
    // later tests only ever print a finite value in range.
    if (!std::isfinite(value))
        refuse(operation, field, line, "is not a finite number");
    if (std::fabs(value) > kMaxAmount)
        refuse(operation, field, line, number(value) + " is beyond " + number(kMaxAmount));
    // Under Sign::NotNegative, 0 is accepted; only Sign::Positive refuses it.
    if (value < 0 || (sign == Sign::Positive && value == 0))
        refuse(operation, field, line, number(value) + (value < 0 ? " is negative" : " is not above 0"));
    // A caller's sum of doubles may carry the noise of binary fractions
    // (0.1 + 0.2); a fraction of a cent beyond that noise is refused.
    const double cents = value * 100;
    // The tolerance grows with the size of the value. 0.1 + 0.2 gives 30.000000000000004 cents,
    // about 4e-15 off, and is accepted. 0.125 gives 12.5 cents, 0.5 off, and is refused. At
    // kMaxAmount the tolerance is max(1e-6, 1e12 × 1e-13) = 0.1 cent.
    if (std::fabs(cents - std::round(cents)) > std::max(1e-6, std::fabs(cents) * 1e-13))
        refuse(operation, field, line, number(value) + " is not in whole cents");
    return money::toCents(value);
}

void linePieces(const char* operation, int line, qint64 quantity)
{
    // The bounds are inclusive: 0 is refused and 100000 is accepted.
    if (quantity < 1 || quantity > kMaxLinePieces) {
        refuse(operation, "quantity", line,
               std::to_string(quantity) + " pieces is outside 1 … " + std::to_string(kMaxLinePieces));
    }
}

void stockFigure(const char* operation, const char* field, int line, qint64 quantity)
{
    if (quantity < -kMaxStock || quantity > kMaxStock)
        refuse(operation, field, line, std::to_string(quantity) + " is beyond ±" + std::to_string(kMaxStock));
}

void someLines(const char* operation, qsizetype count)
{
    if (count < 1)
        refuse(operation, "items", 0, "has no line");
}

void name(const char* operation, const QString& value)
{
    // A value made only of spaces is refused as blank.
    if (value.trimmed().isEmpty())
        refuse(operation, "name", 0, "is blank");
}

bool exists(DbConnection& db, Table table, qint64 id)
{
    DbStatement select = db.prepare(existsSql(table));
    select.bindAll(id);
    return select.step();
}

void requireExisting(DbConnection& db, const char* operation, const char* field, int line, Table table, qint64 id)
{
    if (!exists(db, table, id))
        refuse(operation, field, line, std::to_string(id) + " does not exist");
}

void lineProduct(DbConnection& db, const char* operation, int line, qint64 productId,
                 const std::optional<qint64>& variantId, const QString& size, const QString& color)
{
    // The product is checked first, so the variant queries below always run for a stored product.
    requireExisting(db, operation, "product_id", line, Table::Product, productId);

    DbStatement hasVariants = db.prepare(QStringLiteral("SELECT 1 FROM product_variants WHERE product_id = ? LIMIT 1"));
    hasVariants.bindAll(productId);
    const bool withVariants = hasVariants.step();
    // A line without a variant passes only for a product that has no variants.
    if (!variantId) {
        if (withVariants)
            refuse(operation, "variant_id", line,
                   "is empty for the product " + std::to_string(productId) + ", which has variants");
        return;
    }

    DbStatement owner = db.prepare(QStringLiteral("SELECT product_id FROM product_variants WHERE id = ?"));
    owner.bindAll(*variantId);
    if (owner.step()) {
        // A stored variant whose product_id is NULL or names another product is refused.
        if (owner.columnIsNull(0) || owner.columnInt64(0) != productId) {
            refuse(operation, "variant_id", line,
                   std::to_string(*variantId) + " is not a variant of the product " + std::to_string(productId));
        }
        return;
    }
    // An unknown variant id on a product without variants is let through as it is.
    if (!withVariants)
        return;
    DbStatement sameSize = db.prepare(
        QStringLiteral("SELECT 1 FROM product_variants WHERE product_id = ? AND size = ? AND color = ? LIMIT 1"));
    sameSize.bindAll(productId, size, color);
    // The line passes when the product still has a variant with the line's size and colour.
    // Otherwise the refusal is a VariantGoneError instead of going through refuse.
    if (!sameSize.step()) {
        throw VariantGoneError(operation, "variant_id", line,
                               std::to_string(*variantId) + " is gone and the product " + std::to_string(productId)
                                   + " has no variant of its size and colour");
    }
}

void StockChanges::add(qint64 productId, const std::optional<qint64>& variantId, qint64 delta)
{
    // operator[] starts a missing key at 0, so lines of the same product add up. Sold lines of -3
    // and -2 for product 7 store -5. A variant's delta also counts toward its product.
    m_products[productId] += delta;
    if (variantId)
        m_variants[*variantId] += delta;
}

void StockChanges::check(DbConnection& db, const char* operation) const
{
    // Each product and variant is checked once, against its summed delta. The method is const, so
    // it can be called again after more adds.
    DbStatement product = db.prepare(QStringLiteral("SELECT quantity FROM products WHERE id = ?"));
    for (auto it = m_products.cbegin(); it != m_products.cend(); ++it)
        checkMoved(operation, "products.quantity", it.key(), storedQuantity(product, it.key()), it.value());
    DbStatement variant = db.prepare(QStringLiteral("SELECT quantity FROM product_variants WHERE id = ?"));
    for (auto it = m_variants.cbegin(); it != m_variants.cend(); ++it)
        checkMoved(operation, "product_variants.quantity", it.key(), storedQuantity(variant, it.key()), it.value());
}

} // namespace checks
