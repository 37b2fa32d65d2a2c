/*
 * Applies one stock movement as up to three UPDATEs: the product's quantity, then the named
 * variant, and, only when that id matched no row, the lowest-id variant of the same product, size
 * and colour.
 */
#include "services/stock_movement.h"

#include "services/sqlite/sqlite_connection.h"

namespace stock
{

void move(SqliteConnection& db, qint64 productId, std::optional<qint64> variantId, const QString& size,
          const QString& color, qint64 delta)
{
    SqliteStatement product = db.prepare(QStringLiteral("UPDATE products SET quantity = quantity + ? WHERE id = ?"));
    product.bindAll(delta, productId);
    product.execute();

    if (!variantId)
        return;
    SqliteStatement variant =
        db.prepare(QStringLiteral("UPDATE product_variants SET quantity = quantity + ? WHERE id = ?"));
    variant.bindAll(delta, *variantId);
    // A changed-row count above zero means the variant id still exists.
    if (variant.execute() > 0)
        return;

    SqliteStatement sameSize = db.prepare(QStringLiteral(
        "UPDATE product_variants SET quantity = quantity + ? WHERE id = "
        "(SELECT id FROM product_variants WHERE product_id = ? AND size = ? AND color = ? ORDER BY id LIMIT 1)"));
    sameSize.bindAll(delta, productId, size, color);
    sameSize.execute();
}

} // namespace stock
