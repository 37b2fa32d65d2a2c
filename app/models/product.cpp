/*
 * Converts a product between its row map and the record. Name and price are required and throw
 * RecordTypeError when missing or of the wrong kind. Cost and quantity default to 0, and
 * description, category and barcode default to empty text. image_path stays optional, so toMap
 * writes an absent path back as NULL rather than as empty text.
 */
#include "models/product.h"

#include "models/record_support.h"

Product Product::fromMap(const QVariantMap& row)
{
    Product p;
    p.id = records::optionalInt(row, QStringLiteral("id"));
    p.name = records::requireText(row, QStringLiteral("name"));
    p.description = records::textOr(row, QStringLiteral("description"));
    p.price = records::requireReal(row, QStringLiteral("price"));
    p.cost = records::realOr(row, QStringLiteral("cost"), 0);
    p.quantity = records::intOr(row, QStringLiteral("quantity"), 0);
    p.imagePath = records::optionalText(row, QStringLiteral("image_path"));
    p.category = records::textOr(row, QStringLiteral("category"));
    p.barcode = records::textOr(row, QStringLiteral("barcode"));
    const auto stamp = records::parseTimestamp(row.value(QStringLiteral("created_at")));
    p.createdAt = stamp.at;
    p.createdAtMicros = stamp.micros;
    return p;
}

QVariantMap Product::toMap() const
{
    // quantity is wrapped in qlonglong so the map holds the 64-bit integer kind that the integer
    // readers accept when the map is read back.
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
