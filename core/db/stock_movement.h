#pragma once
// Moving stock of a product and, when it has variants, of one of them by the
// same amount, so the product's quantity stays the sum of its variants'.
// Every movement is a change of the stored figure (quantity = quantity +
// change), never a figure read earlier. Runs inside the caller's transaction.
#include <QList>
#include <QString>

#include <optional>

class DbConnection;

namespace stock
{

// What a line does when its product has variants but none is the line's: the
// variant was removed from the product after the line was made.
enum class WhenVariantGone
{
    // The line is refused with VariantGoneError: a sale or a delivery is
    // picked from the product as it is, and is picked again.
    Refuse,
    // The line's size and colour comes back as a variant holding the pieces:
    // a return brings back what was sold, whatever became of the size since.
    Restore,
};

// Adds `delta` pieces (negative to take them away) to the product and to the
// line's variant: the one with `variantId` when the product still has it,
// else the product's variant of the same size and colour (a line stored
// before its variant was removed and added again). A product that no longer
// exists is left alone; a product without variants moves alone.
void move(DbConnection& db, qint64 productId, std::optional<qint64> variantId, const QString& size,
          const QString& color, qint64 delta, WhenVariantGone whenGone);

// One line's movement, for moveAll.
struct Movement
{
    qint64 productId = 0;
    std::optional<qint64> variantId;
    QString size;
    QString color;
    qint64 delta = 0;
};

// Moves every line, in the order of (product, variant) whatever the order of
// the lines: on a server two tills changing the same products lock their rows
// in one order, so neither waits for the other in a circle.
void moveAll(DbConnection& db, QList<Movement> movements, WhenVariantGone whenGone);

} // namespace stock
