#pragma once
// The shop server's password, kept in the system's credential store (the
// Secret Service, KWallet, the Windows credential manager, the macOS
// keychain) under the service "Sorvan" and the address's describe(), never
// in the preferences file. Where no store answers (no session bus, a
// minimal desktop, the offscreen tests) the password is held in memory for
// this run only, and the answer says so, so that the screen can tell the
// user to type it again after the next start. The password is never printed:
// a failure's line names the account and the store's words only.
#include "core/db/pg/pg_address.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class CredentialStore : public QObject
{
    Q_OBJECT
public:
    enum class Backend
    {
        System, // the system's store, memory where it does not answer
        Memory, // memory only (tests, tools)
    };
    // Where a password was kept or found.
    enum class Keeping
    {
        SystemStore,
        ThisSessionOnly,
    };
    struct Found
    {
        QString password; // empty when none is kept
        Keeping where = Keeping::SystemStore;
    };

    // The program's store over the system's (entry only).
    static CredentialStore& instance();

    explicit CredentialStore(Backend backend = Backend::System, QObject* parent = nullptr);

    // The password kept for `address`'s account (its password is ignored).
    QCoro::Task<Found> readPassword(PgAddress address);
    // Keeps `address.password` for its account.
    QCoro::Task<Keeping> writePassword(PgAddress address);
    // Forgets the account's password, wherever it is kept.
    QCoro::Task<void> deletePassword(PgAddress address);

    // The service the passwords are kept under.
    static QString serviceName() { return QStringLiteral("Sorvan"); }

private:
    Backend m_backend;
    // Passwords the system's store did not take, by account.
    QHash<QString, QString> m_session;
};
