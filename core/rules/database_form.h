#pragma once
// The settings' database section as typed: the file on this PC or a shop's
// server (its address, user and password) and this PC's till. The form
// checks what was typed, says what is wrong with each field in the words the
// section shows, builds the DatabaseTarget to switch to and says whether it
// differs from the one in use. It also holds the state of the connection
// test, which belongs to the address it was run for: typing into a field
// of the server drops the answer.
#include "core/db/database_target.h"
#include "core/db/engine/db_error.h"
#include "core/db/server_check.h"

#include <QString>

#include <optional>

class DatabaseForm
{
public:
    enum class Field
    {
        Host,
        Port,
        Database,
        User,
        Password,
        TillCode,
    };

    // The fields as typed; the port as text.
    struct Texts
    {
        DatabaseTarget::Kind kind = DatabaseTarget::Kind::File;
        QString host;
        QString port = QStringLiteral("5432");
        QString database;
        QString user;
        QString password;
        QString tillCode = QStringLiteral("A");
        bool operator==(const Texts&) const = default;
    };

    enum class Check
    {
        Idle, // not tested since the address was last typed
        Checking,
        Answered, // see checkAnswer()
        Failed, // see checkFailure()
    };

    // Starts from the target in use (with its password, where it is known).
    explicit DatabaseForm(DatabaseTarget current);

    const Texts& texts() const { return m_texts; }
    const DatabaseTarget& current() const { return m_current; }
    void setKind(DatabaseTarget::Kind kind);
    void setText(Field field, const QString& text);
    QString text(Field field) const;
    bool isServer() const { return m_texts.kind == DatabaseTarget::Kind::Server; }

    // Why the field cannot be used as typed; empty when it can or when the
    // file is chosen and the field is the server's.
    QString problem(Field field) const;
    // The first field, in the section's order, with a problem.
    std::optional<Field> firstProblem() const;
    // The target the fields give, once none has a problem. The file keeps
    // the current target's path; the server's fields are trimmed.
    std::optional<DatabaseTarget> target() const;
    // The server's address and login as typed, once the server is chosen and
    // its host, port, database and user have no problem (the till may).
    std::optional<PgAddress> address() const;
    // True when saving would switch to another database or till (a file
    // target with other server fields typed is the same file).
    bool changesTarget() const;

    // The connection test: whether it can run (an address()), and its state. Each answer is taken
    // only while the test it belongs to is the latest one.
    bool canCheck() const;
    // A number for this test; its answer comes with it.
    int startCheck();
    void checkAnswered(int check, const ServerCheck& answer);
    void checkFailed(int check, DbErrorKind kind);
    Check checkState() const { return m_check; }
    // Ready or Empty: the server can be switched to.
    bool checkPassed() const;
    const ServerCheck& checkAnswer() const { return m_answer; }
    DbErrorKind checkFailure() const { return m_failure; }
    // The sentence shown beside "اختبار الاتصال"; empty while idle.
    QString checkText() const;
    // Whether checkText() reports a good answer, a bad one or neither.
    enum class Tone
    {
        Neutral,
        Good,
        Bad,
    };
    Tone checkTone() const;

private:
    void dropCheck();

    DatabaseTarget m_current;
    Texts m_texts;
    Check m_check = Check::Idle;
    int m_checkNumber = 0;
    ServerCheck m_answer;
    DbErrorKind m_failure = DbErrorKind::Other;
};
