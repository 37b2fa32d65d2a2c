// The settings' database section as typed: the fields' problems, the target
// they give, whether it changes the one in use, and the connection test.
#include "core/rules/database_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{

using Field = DatabaseForm::Field;
using Kind = DatabaseTarget::Kind;

// Every server field here is acceptable, so each naming case starts with no problem and breaks
// exactly one field.
DatabaseTarget shopServer()
{
    DatabaseTarget target;
    target.kind = Kind::Server;
    target.server = {QStringLiteral("192.168.1.10"), 5432, QStringLiteral("shop"), QStringLiteral("till"),
                     QStringLiteral("pw")};
    target.tillCode = QStringLiteral("B");
    return target;
}

// Only the path is set. kind keeps DatabaseTarget's default, and the form's target after
// setKind(File) equals this target, so that default is File.
DatabaseTarget shopFile()
{
    DatabaseTarget target;
    target.filePath = QStringLiteral("/home/shop/Documents/sorvan.db");
    return target;
}

// Ports are accepted from 1 to 65535, in Western, Arabic-Indic or Extended Arabic-Indic digits.
// Till codes are refused when empty, when starting with a digit, or at four characters. A small
// letter is accepted.
TEST(DatabaseForm, NamesTheFieldsThatCannotBeUsed)
{
    struct Case
    {
        const char* name;
        Field field;
        QString typed;
        bool refused;
    };
    const Case cases[] = {
        {"host empty", Field::Host, QStringLiteral("  "), true},
        {"host with a space", Field::Host, QStringLiteral("shop server"), true},
        {"host name", Field::Host, QStringLiteral("shop.local"), false},
        {"socket folder", Field::Host, QStringLiteral("/var/run/postgresql"), false},
        {"port in Arabic-Indic digits", Field::Port, QStringLiteral("٥٤٣٢"), false},
        {"port in Extended Arabic-Indic digits", Field::Port, QStringLiteral("۶۵۴۳"), false},
        {"highest port", Field::Port, QStringLiteral("65535"), false},
        {"port 0", Field::Port, QStringLiteral("0"), true},
        {"port past the range", Field::Port, QStringLiteral("65536"), true},
        {"port with a fraction", Field::Port, QStringLiteral("5432.5"), true},
        {"port empty", Field::Port, QString(), true},
        {"port in letters", Field::Port, QStringLiteral("pg"), true},
        {"database empty", Field::Database, QStringLiteral(" "), true},
        {"user empty", Field::User, QString(), true},
        {"no password", Field::Password, QString(), false},
        {"small till letter", Field::TillCode, QStringLiteral("c"), false},
        {"till from a digit", Field::TillCode, QStringLiteral("1A"), true},
        {"till too long", Field::TillCode, QStringLiteral("ABCD"), true},
        {"till empty", Field::TillCode, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseForm form(shopServer());
        ASSERT_FALSE(form.firstProblem());
        form.setText(c.field, c.typed);
        // A refused field carries a non-empty problem text, firstProblem names it, and no target
        // is built.
        EXPECT_EQ(!form.problem(c.field).isEmpty(), c.refused);
        EXPECT_EQ(form.firstProblem(), c.refused ? std::optional<Field>(c.field) : std::nullopt);
        EXPECT_EQ(form.target().has_value(), !c.refused);

        // The file needs none of the server's fields.
        form.setKind(Kind::File);
        EXPECT_TRUE(form.problem(c.field).isEmpty());
        EXPECT_TRUE(form.target().has_value());
    }
}

TEST(DatabaseForm, TheFirstProblemFollowsTheSectionsOrder)
{
    // Built from the file target, so every server field starts at the form's own defaults and the
    // host starts empty.
    DatabaseForm form(shopFile());
    form.setKind(Kind::Server);
    EXPECT_EQ(form.firstProblem(), Field::Host);
    form.setText(Field::Host, QStringLiteral("shop.local"));
    form.setText(Field::TillCode, QStringLiteral("9"));
    // Host is fixed and the till is set to "9", a digit. Database and User are still empty, and
    // Database comes first, so the order is the section's and not the order of typing.
    EXPECT_EQ(form.firstProblem(), Field::Database);
    form.setText(Field::Database, QStringLiteral("shop"));
    form.setText(Field::User, QStringLiteral("till"));
    EXPECT_EQ(form.firstProblem(), Field::TillCode);
}

TEST(DatabaseForm, BuildsTheTargetFromTheTypedFields)
{
    DatabaseForm form(shopFile());
    // From a file target the port text starts at 5432 and the till code at A.
    EXPECT_EQ(form.texts().port, QStringLiteral("5432"));
    EXPECT_EQ(form.texts().tillCode, QStringLiteral("A"));
    form.setKind(Kind::Server);
    form.setText(Field::Host, QStringLiteral(" shop.local "));
    form.setText(Field::Port, QStringLiteral("٦٥٤٣"));
    form.setText(Field::Database, QStringLiteral(" shop "));
    form.setText(Field::User, QStringLiteral(" till "));
    form.setText(Field::Password, QStringLiteral(" two words "));
    form.setText(Field::TillCode, QStringLiteral("b2"));

    DatabaseTarget expected;
    expected.kind = Kind::Server;
    expected.filePath = shopFile().filePath;
    expected.server = {QStringLiteral("shop.local"), 6543, QStringLiteral("shop"), QStringLiteral("till"),
                       QStringLiteral(" two words ")};
    expected.tillCode = QStringLiteral("B2");
    EXPECT_EQ(form.target(), expected);

    form.setKind(Kind::File);
    EXPECT_EQ(form.target(), shopFile());
}

// changesTarget compares the target built from the form with the one in use. It is false when the
// form builds no target, so a refused field never asks to switch.
TEST(DatabaseForm, SaysWhenSavingWouldSwitch)
{
    struct Case
    {
        const char* name;
        DatabaseTarget current;
        std::function<void(DatabaseForm&)> edit;
        bool changes;
    };
    const Case cases[] = {
        {"nothing typed", shopServer(), [](DatabaseForm&) {}, false},
        {"the same host retyped", shopServer(),
         [](DatabaseForm& f) { f.setText(Field::Host, QStringLiteral(" 192.168.1.10 ")); }, false},
        {"the same port in Arabic digits", shopServer(),
         [](DatabaseForm& f) { f.setText(Field::Port, QStringLiteral("٥٤٣٢")); }, false},
        {"another password", shopServer(), [](DatabaseForm& f) { f.setText(Field::Password, QStringLiteral("new")); },
         true},
        {"another till", shopServer(), [](DatabaseForm& f) { f.setText(Field::TillCode, QStringLiteral("C")); }, true},
        {"server to file", shopServer(), [](DatabaseForm& f) { f.setKind(Kind::File); }, true},
        {"file to server", shopFile(),
         [](DatabaseForm& f) {
             f.setKind(Kind::Server);
             f.setText(Field::Host, QStringLiteral("h"));
             f.setText(Field::Database, QStringLiteral("d"));
             f.setText(Field::User, QStringLiteral("u"));
         },
         true},
        {"file with server fields typed", shopFile(),
         [](DatabaseForm& f) {
             f.setText(Field::Host, QStringLiteral("h"));
             // Server fields typed while the kind stays File do not enter the file target, so
             // saving would not switch.
             f.setText(Field::TillCode, QStringLiteral("C"));
         },
         false},
        {"a refused field", shopServer(), [](DatabaseForm& f) { f.setText(Field::User, QString()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseForm form(c.current);
        c.edit(form);
        EXPECT_EQ(form.changesTarget(), c.changes);
    }
}

// Only the fields that reach the server count for the test. An empty till code still allows it,
// while port 0 blocks it.
TEST(DatabaseForm, TheConnectionTestNeedsTheServersAddress)
{
    DatabaseForm file(shopFile());
    EXPECT_FALSE(file.canCheck());
    DatabaseForm server(shopServer());
    EXPECT_TRUE(server.canCheck());
    server.setText(Field::TillCode, QString()); // not part of the address
    EXPECT_TRUE(server.canCheck());
    server.setText(Field::Port, QStringLiteral("0"));
    EXPECT_FALSE(server.canCheck());
}

TEST(DatabaseForm, EachAnswerOfTheTestHasItsOwnSentence)
{
    using State = ServerCheck::State;
    using Tone = DatabaseForm::Tone;
    struct Case
    {
        const char* name;
        std::function<void(DatabaseForm&, int)> answer;
        Tone tone;
        bool passed;
    };
    // Every state gets the same number and version text, so only the state can make the sentences
    // differ.
    auto answered = [](State state) {
        return [state](DatabaseForm& f, int check) { f.checkAnswered(check, ServerCheck{state, 7, "15.18"}); };
    };
    auto failed = [](DbErrorKind kind) { return [kind](DatabaseForm& f, int check) { f.checkFailed(check, kind); }; };
    const Case cases[] = {
        {"ready", answered(State::Ready), Tone::Good, true},
        {"empty", answered(State::Empty), Tone::Good, true},
        {"newer", answered(State::Newer), Tone::Bad, false},
        {"foreign", answered(State::Foreign), Tone::Bad, false},
        {"unreachable", failed(DbErrorKind::Unreachable), Tone::Bad, false},
        {"refused login", failed(DbErrorKind::AuthFailed), Tone::Bad, false},
        {"no such database", failed(DbErrorKind::CantOpen), Tone::Bad, false},
        {"anything else", failed(DbErrorKind::Other), Tone::Bad, false},
    };
    std::set<QString> sentences;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseForm form(shopServer());
        EXPECT_EQ(form.checkState(), DatabaseForm::Check::Idle);
        EXPECT_TRUE(form.checkText().isEmpty());
        const int check = form.startCheck();
        EXPECT_EQ(form.checkState(), DatabaseForm::Check::Checking);
        EXPECT_EQ(form.checkTone(), Tone::Neutral);
        const QString checking = form.checkText();
        EXPECT_FALSE(checking.isEmpty());
        c.answer(form, check);
        EXPECT_EQ(form.checkTone(), c.tone);
        EXPECT_EQ(form.checkPassed(), c.passed);
        EXPECT_NE(form.checkText(), checking);
        // insert returns false in second when an earlier answer already produced this exact
        // sentence.
        EXPECT_TRUE(sentences.insert(form.checkText()).second) << "the same words as another answer";
    }
    // Failures the test cannot tell apart share the plain sentence.
    DatabaseForm form(shopServer());
    // Corrupt is not in the cases, yet its sentence must already be in the set, shared with one of
    // the listed failures.
    form.checkFailed(form.startCheck(), DbErrorKind::Corrupt);
    EXPECT_TRUE(sentences.count(form.checkText()));
}

TEST(DatabaseForm, AnAnswerBelongsToTheAddressItWasAskedFor)
{
    // Changing the till code or retyping the same host leaves the address as it was, so an answer
    // stays valid. A new host or password, or choosing the file, changes the address.
    const ServerCheck ready{ServerCheck::State::Ready, 7, QStringLiteral("15.18")};
    struct Case
    {
        const char* name;
        std::function<void(DatabaseForm&)> meanwhile;
        bool kept;
    };
    const Case cases[] = {
        {"nothing typed", [](DatabaseForm&) {}, true},
        {"the till typed", [](DatabaseForm& f) { f.setText(Field::TillCode, QStringLiteral("C")); }, true},
        {"the same host retyped", [](DatabaseForm& f) { f.setText(Field::Host, f.text(Field::Host)); }, true},
        {"the host typed", [](DatabaseForm& f) { f.setText(Field::Host, QStringLiteral("other")); }, false},
        {"the password typed", [](DatabaseForm& f) { f.setText(Field::Password, QStringLiteral("x")); }, false},
        {"the file chosen", [](DatabaseForm& f) { f.setKind(Kind::File); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Typed while the answer is on its way: it is dropped.
        DatabaseForm waiting(shopServer());
        // startCheck returns a number that each answer must bring back. An answer carrying a
        // number that is no longer the latest is ignored.
        const int check = waiting.startCheck();
        c.meanwhile(waiting);
        waiting.checkAnswered(check, ready);
        EXPECT_EQ(waiting.checkPassed(), c.kept);

        // Typed after it came: it goes.
        DatabaseForm answered(shopServer());
        answered.checkAnswered(answered.startCheck(), ready);
        c.meanwhile(answered);
        EXPECT_EQ(answered.checkPassed(), c.kept);
        // Typing that changes the address after an answer clears both the pass and its sentence.
        // An unchanged address keeps them.
        EXPECT_EQ(answered.checkText().isEmpty(), !c.kept);
    }

    // A test started again: the first one's answer is not this one's.
    DatabaseForm form(shopServer());
    const int first = form.startCheck();
    const int second = form.startCheck();
    form.checkFailed(first, DbErrorKind::Unreachable);
    // The failure carries the first number, which the second start replaced, so the form is still
    // waiting for the second answer.
    EXPECT_EQ(form.checkState(), DatabaseForm::Check::Checking);
    form.checkAnswered(second, ready);
    EXPECT_TRUE(form.checkPassed());
}

} // namespace
