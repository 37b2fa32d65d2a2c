/*
 * Applies stock changes as relative SQL updates. move skips a product that no longer exists. When
 * the product has any variant rows, move resolves the line's variant through variantOfLine and
 * then adds the delta to it, inserts a restored variant, or throws VariantGoneError. Only after
 * that does it add the same delta to the product row, so a refused line changes neither row.
 * moveAll sorts a batch and runs move on each line in turn.
 */
#include "core/db/stock_movement.h"

#include "core/db/data_errors.h"
#include "core/db/engine/db_connection.h"

#include <algorithm>
#include <string>

namespace stock
{

namespace
{

// The product's variant the line moves, when it has one.
std::optional<qint64> variantOfLine(DbConnection& db, qint64 productId, std::optional<qint64> variantId,
                                    const QString& size, const QString& color)
{
    // A given id counts only when it belongs to this product; an id that belongs to another
    // product falls through to the size and colour match.
    if (variantId) {
        DbStatement own = db.prepare(QStringLiteral("SELECT id FROM product_variants WHERE id = ? AND product_id = ?"));
        own.bindAll(*variantId, productId);
        if (own.step())
            return own.columnInt64(0);
    }
    // Several variants of equal size and colour resolve to the lowest id, so every call makes the
    // same choice.
    DbStatement sameSize = db.prepare(QStringLiteral(
        "SELECT id FROM product_variants WHERE product_id = ? AND size = ? AND color = ? ORDER BY id LIMIT 1"));
    sameSize.bindAll(productId, size, color);
    if (sameSize.step())
        return sameSize.columnInt64(0);
    return std::nullopt;
}

bool exists(DbConnection& db, const QString& sql, qint64 id)
{
    DbStatement statement = db.prepare(sql);
    statement.bindAll(id);
    return statement.step();
}

} // namespace

void move(DbConnection& db, qint64 productId, std::optional<qint64> variantId, const QString& size,
          const QString& color, qint64 delta, WhenVariantGone whenGone)
{
    if (!exists(db, QStringLiteral("SELECT 1 FROM products WHERE id = ?"), productId))
        return;

    if (exists(db, QStringLiteral("SELECT 1 FROM product_variants WHERE product_id = ? LIMIT 1"), productId)) {
        if (const std::optional<qint64> target = variantOfLine(db, productId, variantId, size, color)) {
            DbStatement variant =
                db.prepare(QStringLiteral("UPDATE product_variants SET quantity = quantity + ? WHERE id = ?"));
            variant.bindAll(delta, *target);
            variant.execute();
        } else if (whenGone == WhenVariantGone::Restore) {
            DbStatement restore = db.prepare(
                QStringLiteral("INSERT INTO product_variants (product_id, size, color, quantity) VALUES (?, ?, ?, ?)"));
            restore.bindAll(productId, size, color, delta);
            restore.execute();
        } else {
            // For product 7, variant 12, size M and colour red the message reads: the product 7
            // has no variant 12 of size "M" and colour "red". Without a variant id, the id and its
            // trailing space are left out.
            throw VariantGoneError("the product " + std::to_string(productId) + " has no variant "
                                   + (variantId ? std::to_string(*variantId) + " " : std::string()) + "of size \""
                                   + size.toStdString() + "\" and colour \"" + color.toStdString() + "\"");
        }
    }

    DbStatement product = db.prepare(QStringLiteral("UPDATE products SET quantity = quantity + ? WHERE id = ?"));
    product.bindAll(delta, productId);
    product.execute();
}

void moveAll(DbConnection& db, QList<Movement> movements, WhenVariantGone whenGone)
{
    // Lines without a variant id sort as -1, ahead of the same product's other lines. Lines with
    // equal keys keep their given order; for example (5,3), (2,none), (5,1) become (2,none),
    // (5,1), (5,3).
    std::stable_sort(movements.begin(), movements.end(), [](const Movement& a, const Movement& b) {
        return std::pair(a.productId, a.variantId.value_or(-1)) < std::pair(b.productId, b.variantId.value_or(-1));
    });
    for (const Movement& m : std::as_const(movements))
        move(db, m.productId, m.variantId, m.size, m.color, m.delta, whenGone);
}

} // namespace stock
