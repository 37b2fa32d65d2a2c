#pragma once
// Which database the program works on: the embedded file (the default) or a
// shop's server, and the till this PC is on that server.
#include "core/db/pg/pg_address.h"

#include <QString>

struct DatabaseTarget
{
    enum class Kind
    {
        File,
        Server,
    };

    Kind kind = Kind::File;
    // Kind::File: the database file; empty for the documents folder's
    // "sorvan.db".
    QString filePath;
    // Kind::Server: the server and the login.
    PgAddress server;
    // This PC's till: one to three capital Latin letters or digits ("A").
    // Receipt numbers run per till.
    QString tillCode = QStringLiteral("A");

    bool isServer() const { return kind == Kind::Server; }
    bool operator==(const DatabaseTarget&) const = default;
};

namespace tills
{
// True for a till code the program accepts: 1-3 of A-Z and 0-9, starting
// with a letter. (A receipt's label is Sale::receiptLabel.)
bool isValidCode(const QString& code);
} // namespace tills
