/*
 * A customer record: an id that may be absent, contact fields and notes, and a creation time
 * defaulting to now, which toMap() turns into a map.
 */
#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

struct Customer
{
    std::optional<qint64> id;
    QString name;
    QString phone;
    QString email;
    QString address;
    QString notes;
    QDateTime createdAt = QDateTime::currentDateTime();
    int createdAtMicros = 0;

    QVariantMap toMap() const;
};
