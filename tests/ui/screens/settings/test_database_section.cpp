// The settings' database section: the fields follow the choice of the file
// or a server, the connection test shows the server's answer, and a save
// tests the server, keeps its password out of the preferences file and asks
// the program to switch.
#include "core/db/database_service.h"
#include "core/db/engine/db_error.h"
#include "core/settings/credential_store.h"
#include "core/settings/settings_service.h"
#include "support/db_fixture.h"
#include "support/screen_harness.h"
#include "ui/kit/buttons.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/settings/database_section.h"
#include "ui/screens/settings/settings_screen.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace
{

using Field = DatabaseForm::Field;

// The section works on the shared settings instance, so init and cleanup reset the database
// target; otherwise a server saved in one test would be seen by the next.
SettingsService& store()
{
    return SettingsService::instance();
}

// This is the address that typeServer() should produce once the host is trimmed and the port
// converted from Arabic digits. Comparing a checked address to it therefore tests that parsing as
// well.
const PgAddress kShop{QStringLiteral("shop.local"), 5432, QStringLiteral("shop"), QStringLiteral("till"),
                      QStringLiteral("open sesame")};

} // namespace

class TestDatabaseSection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    SettingsScreen* m_screen = nullptr;
    DatabaseSection* m_section = nullptr;
    // What the fake server answers, and the addresses it was asked about.
    ServerCheck m_answer;
    // When this is set, the fake checker throws a DbError of this kind instead of answering.
    std::optional<DbErrorKind> m_failure;
    // Each address is recorded before any throw, so failed checks are counted too. An empty list
    // means the server was never contacted.
    QList<PgAddress> m_asked;

    void openScreen()
    {
        m_screen = new SettingsScreen(ScreenHarness::context());
        m_section = m_screen->databaseSection();
        // The checker is replaced before the screen is shown, so every check in these tests goes
        // to this coroutine.
        m_section->setServerChecker([this](PgAddress address) -> QCoro::Task<ServerCheck> {
            m_asked.append(address);
            if (m_failure)
                throw DbError(*m_failure, "refused by the test's server");
            co_return m_answer;
        });
        m_harness->show(m_screen);
    }

    // This sets the text directly, with no key events.
    void type(Field which, const QString& text) { m_section->field(which)->setText(text); }

    // The shop's server typed as a user would, the port in Arabic digits.
    void typeServer()
    {
        // setCurrentData reports whether the value was found among the choices, so a missing
        // Server entry fails here.
        QVERIFY(m_section->kindChoice()->setCurrentData(int(DatabaseTarget::Kind::Server)));
        type(Field::Host, QStringLiteral(" shop.local "));
        type(Field::Port, QStringLiteral("٥٤٣٢"));
        type(Field::Database, QStringLiteral("shop"));
        type(Field::User, QStringLiteral("till"));
        type(Field::Password, QStringLiteral("open sesame"));
        // The till code is typed in lower case; after a save, the stored target is expected to
        // hold "B".
        type(Field::TillCode, QStringLiteral("b"));
    }

    // The sentence the rules give for an answer.
    static QString sentenceFor(const ServerCheck& answer, std::optional<DbErrorKind> failure)
    {
        DatabaseTarget server;
        server.kind = DatabaseTarget::Kind::Server;
        server.server = kShop;
        DatabaseForm form(server);
        const int check = form.startCheck();
        if (failure)
            form.checkFailed(check, *failure);
        else
            form.checkAnswered(check, answer);
        return form.checkText();
    }

    static QByteArray preferencesFile()
    {
        // A default QSettings names the preferences file; the raw bytes are read so the password
        // can be searched for as stored. The result is empty if the file cannot be opened.
        QFile file(QSettings().fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        store().setDatabaseTarget(DatabaseTarget());
        m_answer = ServerCheck{ServerCheck::State::Ready, 7, QStringLiteral("15.18")};
        m_failure.reset();
        m_asked.clear();
    }

    void cleanup()
    {
        m_screen = nullptr;
        m_section = nullptr;
        m_harness.reset();
        store().setDatabaseTarget(DatabaseTarget());
    }

    void theFieldsFollowTheChoice()
    {
        openScreen();
        // With the default target from init, the form opens on the file choice, and its note shows
        // the current database path with native separators.
        QCOMPARE(m_section->kindChoice()->currentData().toInt(), int(DatabaseTarget::Kind::File));
        QVERIFY(m_section->fileNote()->isVisible());
        QCOMPARE(m_section->fileNote()->text(), QDir::toNativeSeparators(DatabaseService::instance().getDbPath()));
        const Field fields[] = {Field::Host, Field::Port,     Field::Database,
                                Field::User, Field::Password, Field::TillCode};
        for (const Field which : fields)
            QVERIFY(!m_section->field(which)->isVisible());
        QVERIFY(!m_section->checkButton()->isVisible());

        m_section->kindChoice()->setCurrentData(int(DatabaseTarget::Kind::Server));
        QVERIFY(!m_section->fileNote()->isVisible());
        for (const Field which : fields)
            QVERIFY(m_section->field(which)->isVisible());
        QVERIFY(m_section->checkButton()->isVisible());
        // Switching to a server fills in defaults: port 5432 and till code "A".
        QCOMPARE(m_section->field(Field::Port)->text(), QStringLiteral("5432"));
        QCOMPARE(m_section->field(Field::TillCode)->text(), QStringLiteral("A"));
        QCOMPARE(m_section->field(Field::Password)->lineEdit()->echoMode(), QLineEdit::Password);

        // Nothing chosen differs: a save stores the page and switches nothing.
        m_section->kindChoice()->setCurrentData(int(DatabaseTarget::Kind::File));
        QSignalSpy chosen(m_screen, &SettingsScreen::databaseChosen);
        m_screen->save();
        QCOMPARE(m_harness->message(), QStringLiteral("تم حفظ الإعدادات بنجاح"));
        settle();
        QCOMPARE(chosen.count(), 0);
        QVERIFY(m_asked.isEmpty());
    }

    // The server's fields are Tab stops in reading order, the test's button
    // last; Enter on the button runs the test.
    void theKeyboardWalksTheServersFields()
    {
        openScreen();
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        m_section->kindChoice()->setCurrentData(int(DatabaseTarget::Kind::Server));
        // Focus starts on the choice box, so the first Tab lands on the host editor, with one Tab
        // for each expected stop.
        m_section->kindChoice()->comboBox()->setFocus();
        const QList<QWidget*> expected = {
            m_section->field(Field::Host)->editor(),
            m_section->field(Field::Port)->editor(),
            m_section->field(Field::Database)->editor(),
            m_section->field(Field::User)->editor(),
            m_section->field(Field::Password)->editor(),
            m_section->field(Field::TillCode)->editor(),
            m_section->checkButton(),
        };
        QList<QWidget*> stops;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QCOMPARE(stops, expected);
        QCOMPARE(QAccessible::queryAccessibleInterface(m_section->checkButton())->text(QAccessible::Name),
                 QStringLiteral("اختبار الاتصال"));

        typeServer();
        m_section->checkButton()->setFocus();
        // QTRY waits because the check runs as a coroutine.
        QTest::keyClick(m_section->checkButton(), Qt::Key_Return);
        QTRY_COMPARE(m_asked.size(), 1);
    }

    void theTestShowsTheServersAnswer_data()
    {
        QTest::addColumn<int>("state");
        // When a failure is set the state column is 0 and unused, because the checker throws
        // before it answers. Only Ready and Empty count as good.
        QTest::addColumn<int>("failure"); // -1: none
        QTest::addColumn<bool>("good");
        using State = ServerCheck::State;
        QTest::newRow("ready") << int(State::Ready) << -1 << true;
        QTest::newRow("empty") << int(State::Empty) << -1 << true;
        QTest::newRow("newer") << int(State::Newer) << -1 << false;
        QTest::newRow("foreign") << int(State::Foreign) << -1 << false;
        QTest::newRow("unreachable") << 0 << int(DbErrorKind::Unreachable) << false;
        QTest::newRow("login refused") << 0 << int(DbErrorKind::AuthFailed) << false;
        QTest::newRow("no such database") << 0 << int(DbErrorKind::CantOpen) << false;
    }

    void theTestShowsTheServersAnswer()
    {
        QFETCH(int, state);
        QFETCH(int, failure);
        QFETCH(bool, good);
        m_answer.state = ServerCheck::State(state);
        if (failure >= 0)
            m_failure = DbErrorKind(failure);
        openScreen();
        typeServer();
        QVERIFY(m_section->checkAnswer()->text().isEmpty());
        QTest::mouseClick(m_section->checkButton(), Qt::LeftButton);
        QTRY_COMPARE(m_section->checkAnswer()->text(), sentenceFor(m_answer, m_failure));
        // The button leaves its busy state once the answer is in.
        QVERIFY(!m_section->checkButton()->isBusy());
        // The accessible name mirrors the shown sentence, so assistive tools announce the answer.
        QCOMPARE(m_section->checkAnswer()->accessibleName(), m_section->checkAnswer()->text());
        QCOMPARE(m_section->checkAnswer()->shownColor(), good ? Kit::theme().available() : Kit::theme().danger());
        // The address as typed, trimmed, its port read from Arabic digits.
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.front(), kShop);

        // The answer belongs to the address it was given for.
        type(Field::Host, QStringLiteral("other.local"));
        QVERIFY(m_section->checkAnswer()->text().isEmpty());
    }

    void savingAServerKeepsThePasswordOutOfThePreferences()
    {
        openScreen();
        typeServer();
        QSignalSpy chosen(m_screen, &SettingsScreen::databaseChosen);
        QPointer<SettingsScreen> page = m_screen;
        m_screen->save();
        // The save runs the server check first, then emits databaseChosen once.
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(m_asked.size(), 1); // tested before it was saved

        DatabaseTarget expected;
        expected.kind = DatabaseTarget::Kind::Server;
        expected.server = kShop;
        // The stored target is kShop without its password, and with the till code upper-cased.
        expected.server.password.clear();
        expected.tillCode = QStringLiteral("B");
        QCOMPARE(store().databaseTarget(), expected);
        // The file is required to be non-empty, so the absence of the password proves something.
        QVERIFY(!preferencesFile().isEmpty());
        QVERIFY(!preferencesFile().contains("open sesame"));
        // The tests' store answers from memory only, as where no system
        // store answers: the password lasts this run, and the owner is told.
        CredentialStore& credentials = ScreenHarness::context().credentials;
        const CredentialStore::Found found = awaitResult(credentials.readPassword(kShop));
        QCOMPARE(found.password, kShop.password);
        QCOMPARE(found.where, CredentialStore::Keeping::ThisSessionOnly);
        QVERIFY(m_harness->message().contains(QStringLiteral("حتى إغلاق البرنامج")));
        // The QPointer lets this pass whether the screen is deleted or only hidden after the
        // switch.
        QTRY_VERIFY(!page || !page->isVisible());
    }

    void aServerThatFailsItsTestIsNotSaved()
    {
        // The login is refused, so the save's own check fails.
        m_failure = DbErrorKind::AuthFailed;
        openScreen();
        typeServer();
        QSignalSpy chosen(m_screen, &SettingsScreen::databaseChosen);
        m_screen->save();
        // The message bar ends with the same sentence the check would show for this failure.
        QTRY_VERIFY(m_harness->message().endsWith(sentenceFor(m_answer, m_failure)));
        settle();
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(store().databaseTarget().kind, DatabaseTarget::Kind::File);
        QVERIFY(m_screen->isVisible());
        // The save button must leave its busy state even though the save stopped.
        QVERIFY(!m_screen->findChild<KitButton*>(QStringLiteral("saveSettingsButton"))->isBusy());
        // What was typed stays to be mended.
        QCOMPARE(m_section->field(Field::Password)->text(), kShop.password);
    }

    void aRefusedFieldStopsTheSave_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mended");
        QTest::newRow("no host") << int(Field::Host) << QString() << QStringLiteral("shop.local");
        // 70000 is above the largest TCP port, 65535, while 5433 is within range. A single space
        // counts as no user, and a till code made of a digit is refused while a letter is
        // accepted.
        QTest::newRow("port out of range") << int(Field::Port) << QStringLiteral("70000") << QStringLiteral("5433");
        QTest::newRow("no user") << int(Field::User) << QStringLiteral(" ") << QStringLiteral("till");
        QTest::newRow("till from a digit") << int(Field::TillCode) << QStringLiteral("7") << QStringLiteral("C");
    }

    void aRefusedFieldStopsTheSave()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, mended);
        openScreen();
        typeServer();
        // One valid field from typeServer() is overwritten with the refused value.
        type(Field(field), typed);
        QSignalSpy chosen(m_screen, &SettingsScreen::databaseChosen);
        m_screen->save();
        settle();
        TextField* refused = m_section->field(Field(field));
        QVERIFY(!refused->validationMessage().isEmpty());
        // Focus moves into the refused field, so the user lands where the fix is needed.
        QVERIFY(refused->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(chosen.count(), 0);
        // Validation stops the save before any server contact.
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(store().databaseTarget().kind, DatabaseTarget::Kind::File);
        // Mended, the message goes as it is typed.
        type(Field(field), mended);
        QVERIFY(refused->validationMessage().isEmpty());
    }
};

QTEST_MAIN(TestDatabaseSection)
#include "test_database_section.moc"
