#pragma once
// The settings' "قاعدة البيانات" card: the file on this PC (the default, its
// path shown) or a shop's PostgreSQL server (address, port, database, user,
// password) with this PC's till, and "اختبار الاتصال" with its answer beside
// it. The rules of what was typed are DatabaseForm's; this is their view.
// The settings page saves the section with the rest of its values.
#include "core/db/server_check.h"
#include "core/rules/database_form.h"
#include "ui/app/app_context.h"

#include <QMap>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Card;
class DropDown;
class KitButton;
class KitForm;
class SettingsColumn;
class TextField;
class TextLabel;
class QWidget;

class DatabaseSection : public QObject
{
    Q_OBJECT
public:
    // How the server is asked what it holds; the program's is checkServerAsync.
    using ServerChecker = std::function<QCoro::Task<ServerCheck>(PgAddress)>;

    // `owner` shows the section's messages; it parents this object. The
    // section starts from the database the preferences choose.
    DatabaseSection(const AppContext& context, QWidget* owner);

    // The card under its heading, its fields in `column`'s form.
    void build(SettingsColumn& column);

    // The target to save when it differs from the one in use; nothing when
    // it does not or when a field is refused (its reason shows under it,
    // and `focusProblem` puts the keyboard there).
    std::optional<DatabaseTarget> chosenTarget(bool focusProblem);
    // Tests the server unless the fields were already tested and passed;
    // true when it can be switched to. A refusal shows the test's answer.
    QCoro::Task<bool> confirmServer();
    // Runs the connection test for the fields as typed.
    QCoro::Task<void> check();
    void setServerChecker(ServerChecker checker) { m_checker = std::move(checker); }

    const DatabaseForm& form() const { return m_form; }
    DropDown* kindChoice() const { return m_kind; }
    TextField* field(DatabaseForm::Field field) const { return m_fields.value(field); }
    KitButton* checkButton() const { return m_checkButton; }
    TextLabel* checkAnswer() const { return m_checkAnswer; }
    TextLabel* fileNote() const { return m_fileNote; }

private:
    TextField* addField(KitForm* form, Card* card, DatabaseForm::Field which, const QString& label, const QString& icon,
                        const char* name);
    // Shows the fields of the chosen kind and the test's state.
    void refresh();
    void showCheck();

    AppContext m_context;
    QWidget* m_owner;
    DatabaseForm m_form;
    ServerChecker m_checker;
    DropDown* m_kind = nullptr;
    QWidget* m_fileRow = nullptr;
    TextLabel* m_fileNote = nullptr;
    QWidget* m_serverPart = nullptr;
    QMap<DatabaseForm::Field, TextField*> m_fields;
    KitButton* m_checkButton = nullptr;
    TextLabel* m_checkAnswer = nullptr;
};
