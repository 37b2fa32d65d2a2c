#pragma once
// Moving stock of a product and, when the line names one, of its size/colour
// variant by the same amount, so the product's quantity stays the sum of its
// variants'. Runs inside the caller's transaction.
#include <QString>

#include <optional>

class SqliteConnection;

namespace stock
{

// Adds `delta` pieces (negative to take them away) to the product and to the
// variant. Saving a product replaces its variant rows, so a line stored
// earlier may name a variant id that is gone; the product's variant of the
// same size and colour then takes the movement. A product or variant that no
// longer exists is left alone.
void move(SqliteConnection& db, qint64 productId, std::optional<qint64> variantId, const QString& size,
          const QString& color, qint64 delta);

} // namespace stock
