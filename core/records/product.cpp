/*
 * Flattens a Product into a QVariantMap keyed by column names. The id and imagePath go through
 * records::nullable, and quantity is wrapped as qlonglong so the QVariant holds a 64-bit integer.
 * The creation time is joined with its microseconds by records::isoTimestamp.
 */
#include "core/records/product.h"

#include "core/records/record_support.h"

QVariantMap Product::toMap() const
{
    return {
        {QStringLiteral("id"), records::nullable(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("price"), price},
        {QStringLiteral("cost"), cost},
        {QStringLiteral("quantity"), qlonglong(quantity)},
        {QStringLiteral("image_path"), records::nullable(imagePath)},
        {QStringLiteral("category"), category},
        {QStringLiteral("barcode"), barcode},
        {QStringLiteral("created_at"), records::isoTimestamp(createdAt, createdAtMicros)},
    };
}
