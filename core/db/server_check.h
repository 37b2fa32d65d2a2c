#pragma once
// "اختبار الاتصال": what a shop's server holds, read without changing it.
#include "core/db/pg/pg_address.h"

#include <QString>

#include <QCoro/QCoroTask>

struct ServerCheck
{
    enum class State
    {
        Ready, // the shop's tables at this program's version (or an older one it brings up to date)
        Empty, // no tables yet: the program sets the database up on first use
        Newer, // made by a newer version of the program: it refuses to write there
        Foreign, // tables of another program: left alone
    };

    State state = State::Empty;
    int schemaVersion = 0; // 0 when there is none
    QString serverVersion; // "15.18"
};

// Connects to `address`, reads what it holds and disconnects. A PgError
// (DbError) when the server cannot be reached, refuses the login or has no
// such database. Blocks: call it off the window's thread, or await
// checkServerAsync.
ServerCheck checkServer(const PgAddress& address);
QCoro::Task<ServerCheck> checkServerAsync(PgAddress address);
