#pragma once
// Where a shop's PostgreSQL server is and who the program logs in as. The
// password travels with it to the connection and nowhere else: describe()
// and every message leave it out.
#include <QString>

#include <optional>

struct PgAddress
{
    // A host name, an IP address, or the absolute folder of a Unix socket.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;

    // "user@host:port/database", for messages and logs.
    QString describe() const;
    // Reads "postgresql://user:password@host:port/database" (or postgres://),
    // percent-decoded; a socket folder as "?host=/path". Empty when the text
    // is not such an address.
    static std::optional<PgAddress> fromUrl(const QString& url);

    bool operator==(const PgAddress&) const = default;
};
