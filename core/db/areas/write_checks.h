#pragma once
// The checks a write of the data layer makes on its input, inside its own
// transaction and before it stores anything: amounts finite, in whole cents
// and within bounds; pieces whole, positive on a line and bounded; ids that
// exist and belong together; stock that stays within its bound once moved.
// Each refusal is an InvalidInputError naming the operation, the field and,
// for a line, its number (from 1).
#include "core/base/money.h"

#include <QHash>
#include <QString>

#include <optional>

class DbConnection;

namespace checks
{

// The largest amount one field may hold: far above any garment shop's sale,
// yet a line's pieces times it stays exact in cents.
inline constexpr double kMaxAmount = 10'000'000'000.0;
// The most pieces one line (sold, returned or received) may carry.
inline constexpr qint64 kMaxLinePieces = 100'000;
// The bound of a stock figure, either way: a product's or a variant's pieces.
inline constexpr qint64 kMaxStock = 1'000'000'000;

enum class Sign
{
    NotNegative,
    Positive,
};

// `value` is finite, whole cents (up to the noise of a sum of doubles, such
// as 0.1 + 0.2), at most kMaxAmount and not negative (or above 0 for
// Sign::Positive); gives it in cents.
money::Cents amount(const char* operation, const char* field, int line, double value, Sign sign = Sign::NotNegative);
// A line's pieces: 1 … kMaxLinePieces.
void linePieces(const char* operation, int line, qint64 quantity);
// A stock figure given whole: within ±kMaxStock (a shop that sold more
// than it had counts below 0).
void stockFigure(const char* operation, const char* field, int line, qint64 quantity);
// At least one line.
void someLines(const char* operation, qsizetype count);
// A name that is not blank.
void name(const char* operation, const QString& value);

// The tables whose ids a write may name.
enum class Table
{
    Customer,
    Supplier,
    Product,
    Sale,
};

bool exists(DbConnection& db, Table table, qint64 id);
// Refuses an id `field` names that `table` does not hold.
void requireExisting(DbConnection& db, const char* operation, const char* field, int line, Table table, qint64 id);

// The product and variant a sale or delivery line names: the product exists;
// a variant it names is one of that product's; a product with variants is
// named by variant. A variant id gone meanwhile (the product was saved with
// its variants replaced) is accepted when the product still has a variant of
// the line's size and colour, which the stock movement then takes.
void lineProduct(DbConnection& db, const char* operation, int line, qint64 productId,
                 const std::optional<qint64>& variantId, const QString& size, const QString& color);

// The stock moves of one write, summed per product and per variant and
// checked together against what is stored, so that no figure leaves
// ±kMaxStock (the column stays an integer).
class StockChanges
{
public:
    void add(qint64 productId, const std::optional<qint64>& variantId, qint64 delta);
    void check(DbConnection& db, const char* operation) const;

private:
    QHash<qint64, qint64> m_products;
    QHash<qint64, qint64> m_variants;
};

} // namespace checks
