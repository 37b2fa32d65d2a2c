/*
 * Keeps the database card's widgets in step with a DatabaseForm that holds all rules and state:
 * every field edit is written into m_form first, and the widgets then read problems, check text,
 * tone and state back from it. build creates every widget and must run before refresh, showCheck
 * or check, which use them. check runs the replaceable ServerChecker coroutine on a copy of the
 * address and hands the answer back with the number startCheck gave. At save time the settings
 * page calls chosenTarget, then confirmServer when the target changes.
 */
#include "ui/screens/settings/database_section.h"

#include "core/db/database_service.h"
#include "core/db/engine/db_error.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/form.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/settings/settings_column.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace
{

using Field = DatabaseForm::Field;
using Kind = DatabaseTarget::Kind;

// The database the preferences choose, with the password of the server in
// use when it is that one (the credential store is not asked again).
DatabaseTarget startingTarget(const AppContext& context)
{
    // Starts from the stored choice, but the file path is always that of the database now open.
    DatabaseTarget chosen = context.settings.databaseTarget();
    const DatabaseTarget inUse = context.db.target();
    chosen.filePath = inUse.filePath;
    PgAddress login = inUse.server;
    login.password = chosen.server.password;
    if (inUse.isServer() && login == chosen.server)
        chosen.server.password = inUse.server.password;
    return chosen;
}

} // namespace

// m_form starts from startingTarget; m_checker defaults to checkServerAsync until setServerChecker
// replaces it.
DatabaseSection::DatabaseSection(const AppContext& context, QWidget* owner)
    : QObject(owner)
    , m_context(context)
    , m_owner(owner)
    , m_form(startingTarget(context))
    , m_checker(checkServerAsync)
{ }

TextField* DatabaseSection::addField(KitForm* form, Card* card, Field which, const QString& label, const QString& icon,
                                     const char* name)
{
    auto* field = new TextField(label, icon, card);
    field->setObjectName(QString::fromLatin1(name));
    // Each field opens with the form's text, not with any stored setting of its own.
    field->setText(m_form.text(which));
    // The validator ignores the text passed in and asks m_form, which the textChanged handler has
    // already updated with that same text.
    field->setValidator([this, which](const QString&) { return m_form.problem(which); });
    connect(field, &TextField::textChanged, this, [this, field, which](const QString& text) {
        m_form.setText(which, text);
        // A refusal already shown goes as soon as the text is right.
        if (!field->validationMessage().isEmpty())
            field->setValidationMessage(m_form.problem(which));
        // The test's answer and busy button are redrawn from the form after every edit, so they
        // follow whatever the form now reports.
        showCheck();
    });
    form->addField(field);
    // m_fields maps each Field to its widget; check, chosenTarget and refresh look fields up here,
    // and all six Fields are added by build.
    m_fields.insert(which, field);
    return field;
}

void DatabaseSection::build(SettingsColumn& column)
{
    Card* card = column.section(QStringLiteral("قاعدة البيانات"));
    m_kind = new DropDown(QStringLiteral("مكان بيانات المتجر"), QStringLiteral("storage"), card);
    m_kind->setObjectName(QStringLiteral("databaseKindChoice"));
    m_kind->addItem(QStringLiteral("ملف على هذا الجهاز"), int(Kind::File));
    m_kind->addItem(QStringLiteral("خادم PostgreSQL"), int(Kind::Server));
    // The initial choice is set before the connect below, so it does not trigger setKind or
    // refresh during construction.
    m_kind->setCurrentData(int(m_form.texts().kind));
    card->contentLayout()->addWidget(m_kind);
    connect(m_kind, &DropDown::currentIndexChanged, this, [this] {
        // The drop-down's item data holds the Kind as an int, cast back here.
        m_form.setKind(Kind(m_kind->currentData().toInt()));
        refresh();
    });

    m_fileRow = new QWidget(card);
    auto* fileTexts = new QVBoxLayout(m_fileRow);
    fileTexts->setContentsMargins(0, 0, 0, 0);
    fileTexts->setSpacing(0);
    auto* fileTitle =
        new TextLabel(QStringLiteral("ملف البيانات"), TextStyle::TitleSmall, TextColor::Role::TextPrimary, m_fileRow);
    fileTitle->setAlignment(SettingsColumn::kLeadingEdge);
    fileTexts->addWidget(fileTitle);
    // The note shows the path the database service reports, with native separators; it is elided
    // in the middle, and the tooltip keeps the full path.
    const QString path = QDir::toNativeSeparators(m_context.db.getDbPath());
    m_fileNote = new TextLabel(path, TextStyle::BodySmall, TextColor::Role::TextMuted, m_fileRow);
    m_fileNote->setObjectName(QStringLiteral("databaseFileNote"));
    m_fileNote->setAlignment(SettingsColumn::kLeadingEdge);
    m_fileNote->setElided(true);
    m_fileNote->setElideMode(Qt::ElideMiddle);
    m_fileNote->setToolTip(path);
    fileTexts->addWidget(m_fileNote);
    card->contentLayout()->addWidget(m_fileRow);

    m_serverPart = new QWidget(card);
    auto* server = new QVBoxLayout(m_serverPart);
    server->setContentsMargins(0, 0, 0, 0);
    server->setSpacing(14);
    card->contentLayout()->addWidget(m_serverPart);
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(14);
    // Fields join the page's KitForm as well as m_fields, so the page's form sees them too.
    KitForm* form = column.form();
    TextField* host =
        addField(form, card, Field::Host, QStringLiteral("عنوان الخادم"), QStringLiteral("link"), "serverHostField");
    host->setHint(QStringLiteral("192.168.1.10"));
    // Host takes three shares of the row and port one.
    addressRow->addWidget(host, 3);
    TextField* port = addField(form, card, Field::Port, QStringLiteral("المنفذ"), QString(), "serverPortField");
    port->setKeyboard(TextField::Keyboard::Number);
    addressRow->addWidget(port, 1);
    server->addLayout(addressRow);
    server->addWidget(addField(form, card, Field::Database, QStringLiteral("اسم قاعدة البيانات"),
                               QStringLiteral("dataset"), "serverDatabaseField"));
    server->addWidget(
        addField(form, card, Field::User, QStringLiteral("اسم المستخدم"), QStringLiteral("person"), "serverUserField"));
    TextField* password = addField(form, card, Field::Password, QStringLiteral("كلمة المرور"), QStringLiteral("lock"),
                                   "serverPasswordField");
    password->lineEdit()->setEchoMode(QLineEdit::Password);
    auto* passwordPart = new QVBoxLayout;
    passwordPart->setSpacing(4);
    passwordPart->addWidget(password);
    server->addLayout(passwordPart);
    auto* passwordNote =
        new TextLabel(QStringLiteral("تُحفظ كلمة المرور في مخزن كلمات المرور في النظام، لا في ملف الإعدادات"),
                      TextStyle::BodySmall, TextColor::Role::TextMuted, m_serverPart);
    passwordNote->setAlignment(SettingsColumn::kLeadingEdge);
    passwordNote->setWordWrap(true);
    passwordPart->addWidget(passwordNote);
    TextField* till = addField(form, card, Field::TillCode, QStringLiteral("رمز نقطة البيع"),
                               QStringLiteral("point_of_sale"), "tillCodeField");
    till->setHint(QStringLiteral("A"));
    auto* tillPart = new QVBoxLayout;
    tillPart->setSpacing(4);
    tillPart->addWidget(till);
    server->addLayout(tillPart);
    auto* tillNote = new TextLabel(QStringLiteral("لكل جهاز رمز خاص به، ويبدأ به رقم كل فاتورة منه (A-000123)"),
                                   TextStyle::BodySmall, TextColor::Role::TextMuted, m_serverPart);
    tillNote->setAlignment(SettingsColumn::kLeadingEdge);
    tillNote->setWordWrap(true);
    tillPart->addWidget(tillNote);

    auto* checkRow = new QHBoxLayout;
    checkRow->setSpacing(14);
    m_checkButton = new KitButton(QStringLiteral("اختبار الاتصال"), QStringLiteral("sync"),
                                  KitButton::Variant::Outlined, m_serverPart);
    m_checkButton->setObjectName(QStringLiteral("checkServerButton"));
    checkRow->addWidget(m_checkButton);
    m_checkAnswer = new TextLabel(TextStyle::BodyMedium, TextColor::Role::TextSecondary, m_serverPart);
    m_checkAnswer->setObjectName(QStringLiteral("checkServerAnswer"));
    m_checkAnswer->setAlignment(SettingsColumn::kLeadingEdge);
    m_checkAnswer->setWordWrap(true);
    checkRow->addWidget(m_checkAnswer, 1);
    server->addLayout(checkRow);
    // The click starts check without awaiting it; the coroutine then runs on its own.
    connect(m_checkButton, &QAbstractButton::clicked, this, [this] { check(); });

    // Run last so the visible part matches the kind the form started with.
    refresh();
}

void DatabaseSection::refresh()
{
    const bool server = m_form.isServer();
    m_fileRow->setVisible(!server);
    m_serverPart->setVisible(server);
    // Switching to the file kind clears every field's refusal; switching to server kind leaves
    // messages as they are.
    for (TextField* field : std::as_const(m_fields)) {
        if (!server)
            field->setValidationMessage(QString());
    }
    showCheck();
}

void DatabaseSection::showCheck()
{
    m_checkAnswer->setText(m_form.checkText());
    // Neutral, Good and Bad tones map to secondary, available and danger colours.
    switch (m_form.checkTone()) {
    case DatabaseForm::Tone::Neutral:
        m_checkAnswer->setTextColor(TextColor::Role::TextSecondary);
        break;
    case DatabaseForm::Tone::Good:
        m_checkAnswer->setTextColor(TextColor::Role::Available);
        break;
    case DatabaseForm::Tone::Bad:
        m_checkAnswer->setTextColor(TextColor::Role::Danger);
        break;
    }
    m_checkAnswer->setAccessibleName(m_checkAnswer->text());
    const bool checking = m_form.checkState() == DatabaseForm::Check::Checking;
    // setBusy is only called when the busy state actually changes.
    if (m_checkButton->isBusy() != checking)
        m_checkButton->setBusy(checking);
}

QCoro::Task<void> DatabaseSection::check()
{
    // A second request while a test is running does nothing.
    if (m_form.checkState() == DatabaseForm::Check::Checking)
        co_return;
    if (!m_form.canCheck()) {
        // The address's first refused field says what is missing.
        for (const Field which : {Field::Host, Field::Port, Field::Database, Field::User}) {
            if (!m_fields.value(which)->validate()) {
                m_fields.value(which)->setFocus();
                break;
            }
        }
        co_return;
    }
    // The section may be destroyed while the test is awaited; self is checked before m_form is
    // touched again.
    QPointer<DatabaseSection> self(this);
    // The address is copied before the test starts, so edits made during the wait do not change
    // what is asked.
    const PgAddress asked = *m_form.address();
    // startCheck puts the form into Checking, which showCheck turns into the busy button and its
    // text.
    const int number = m_form.startCheck();
    showCheck();
    try {
        auto asking = m_checker(asked);
        const ServerCheck answer = co_await asking;
        if (!self)
            co_return;
        m_form.checkAnswered(number, answer);
    } catch (const std::exception& e) {
        // The failure is logged before the self check, so it is logged even if the section is
        // gone.
        failures::logFailure(e, "testing the server");
        if (!self)
            co_return;
        // A DbError passes its kind to the form; any other exception is reported as
        // DbErrorKind::Other.
        const auto* engine = dynamic_cast<const DbError*>(&e);
        m_form.checkFailed(number, engine ? engine->kind() : DbErrorKind::Other);
    }
    // Reached after an answer or a failure, and only while the section still exists.
    showCheck();
}

std::optional<DatabaseTarget> DatabaseSection::chosenTarget(bool focusProblem)
{
    // Every field is validated so each shows its reason, while only the form's first problem gets
    // focus.
    if (const std::optional<Field> wrong = m_form.firstProblem()) {
        for (TextField* field : std::as_const(m_fields))
            field->validate();
        if (focusProblem)
            m_fields.value(*wrong)->setFocus();
        return std::nullopt;
    }
    // No change also gives nullopt; callers tell this apart from a refusal by asking
    // form().firstProblem() again.
    if (!m_form.changesTarget())
        return std::nullopt;
    return m_form.target();
}

QCoro::Task<bool> DatabaseSection::confirmServer()
{
    // A file target needs no test and is always confirmed.
    if (!m_form.isServer())
        co_return true;
    QPointer<DatabaseSection> self(this);
    // A test that already passed is not run again; otherwise it is run and awaited here.
    if (!m_form.checkPassed()) {
        auto checking = check();
        co_await checking;
        if (!self)
            co_return false;
    }
    // Read again after the test, since check updated the form.
    if (m_form.checkPassed())
        co_return true;
    // A failed test with no text returns false without any message.
    if (!m_form.checkText().isEmpty())
        showMessage(m_owner, QStringLiteral("لم يُحفظ الخادم: ") + m_form.checkText());
    co_return false;
}
