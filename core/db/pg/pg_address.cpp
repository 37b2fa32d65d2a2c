#include "core/db/pg/pg_address.h"

#include <QByteArray>
#include <QStringList>

namespace
{

// Percent-decodes `text` as UTF-8; empty when a '%' is not followed by two
// hexadecimal digits.
std::optional<QString> decoded(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            out += bytes[i];
            continue;
        }
        if (i + 2 >= bytes.size())
            return std::nullopt;
        bool ok = false;
        const int value = bytes.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return QString::fromUtf8(out);
}

std::optional<int> portOf(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

QString PgAddress::describe() const
{
    const QString where = host.isEmpty() ? QStringLiteral("(local socket)") : host;
    return QStringLiteral("%1@%2:%3/%4").arg(user, where).arg(port).arg(database);
}

std::optional<PgAddress> PgAddress::fromUrl(const QString& url)
{
    QString rest;
    for (const QLatin1String scheme : {QLatin1String("postgresql://"), QLatin1String("postgres://")}) {
        if (url.startsWith(scheme, Qt::CaseInsensitive)) {
            rest = url.mid(scheme.size());
            break;
        }
    }
    if (rest.isNull())
        return std::nullopt;

    PgAddress address;
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    QString path;
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        path = rest.mid(slash + 1);
        rest.truncate(slash);
    }
    // The password may hold '@' only percent-encoded, so the last '@' ends it.
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        const auto user = decoded(colon >= 0 ? userInfo.left(colon) : userInfo);
        const auto password = decoded(colon >= 0 ? userInfo.mid(colon + 1) : QString());
        if (!user || !password)
            return std::nullopt;
        address.user = *user;
        address.password = *password;
    }
    // "host", "host:port", "[::1]:port" or ":port".
    QString hostText = rest;
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        hostText = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return std::nullopt;
            portText = after.mid(1);
        }
    } else if (const qsizetype colon = rest.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        hostText = rest.left(colon);
        portText = rest.mid(colon + 1);
    }
    const auto host = decoded(hostText);
    if (!host)
        return std::nullopt;
    address.host = *host;
    if (!portText.isEmpty()) {
        const auto port = portOf(portText);
        if (!port)
            return std::nullopt;
        address.port = *port;
    }
    const auto database = decoded(path);
    if (!database)
        return std::nullopt;
    address.database = *database;

    // The query form names a socket folder ("?host=/run/postgresql") or
    // gives any part again; something else is not understood and refused.
    if (!query.isEmpty()) {
        for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            if (equals < 0)
                return std::nullopt;
            const QString key = pair.left(equals);
            const auto value = decoded(pair.mid(equals + 1));
            if (!value)
                return std::nullopt;
            if (key == QLatin1String("host")) {
                address.host = *value;
            } else if (key == QLatin1String("port")) {
                const auto port = portOf(*value);
                if (!port)
                    return std::nullopt;
                address.port = *port;
            } else if (key == QLatin1String("dbname")) {
                address.database = *value;
            } else if (key == QLatin1String("user")) {
                address.user = *value;
            } else if (key == QLatin1String("password")) {
                address.password = *value;
            } else {
                return std::nullopt;
            }
        }
    }
    // Without a database there is nothing for the program to work on.
    if (address.database.isEmpty())
        return std::nullopt;
    return address;
}
