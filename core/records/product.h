#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One article of the catalogue. When the product has size/colour variants,
// quantity is the sum of its variants' quantities.
struct Product
{
    std::optional<qint64> id;
    QString name;
    QString description;
    double price = 0; // selling price per piece
    double cost = 0; // purchase cost per piece
    qint64 quantity = 0; // pieces in stock
    std::optional<QString> imagePath;
    QString category;
    QString barcode;
    QDateTime createdAt = QDateTime::currentDateTime();
    int createdAtMicros = 0; // microseconds below the millisecond

    QVariantMap toMap() const;
};
