/*
 * Holds the database section's typed texts beside the target in use, checks them field by field,
 * and builds the DatabaseTarget or PgAddress they give. problem() returns the message shown for a
 * field, and only while the server kind is chosen. firstProblem, address and target all rely on
 * it. For the connection test, startCheck hands out numbers from m_checkNumber, checkAnswered and
 * checkFailed accept only the latest number while Checking, and dropCheck moves the number on
 * whenever the kind or a server field changes. checkText and checkTone turn the test state into
 * the shown sentence and its tone.
 */
#include "core/rules/database_form.h"

#include "core/base/number_input.h"

namespace
{

// Ports are accepted in 1..65535, the TCP port range.
constexpr qint64 kLowestPort = 1;
constexpr qint64 kHighestPort = 65535;

bool hasSpace(const QString& text)
{
    // QChar::isSpace counts any Unicode space, not just the ASCII one.
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

std::optional<int> portOf(const QString& text)
{
    const std::optional<qint64> port = numbers::parseInteger(text);
    // "5432" gives 5432, while "0", "70000" or text that is no integer give none.
    if (!port || *port < kLowestPort || *port > kHighestPort)
        return std::nullopt;
    return int(*port);
}

// Small Latin letters are taken as capitals: "b" is till "B".
QString tillOf(const QString& text)
{
    // Only trimming and upper-casing happen here; tills::isValidCode decides whether the result is
    // a till.
    return text.trimmed().toUpper();
}

// Password is listed though problem() never reports one for it, so it only keeps the section's
// order.
constexpr DatabaseForm::Field kOrder[] = {
    DatabaseForm::Field::Host, DatabaseForm::Field::Port,     DatabaseForm::Field::Database,
    DatabaseForm::Field::User, DatabaseForm::Field::Password, DatabaseForm::Field::TillCode,
};

} // namespace

DatabaseForm::DatabaseForm(DatabaseTarget current)
    : m_current(std::move(current))
{
    // The port is shown as the decimal text of the stored number.
    m_texts.kind = m_current.kind;
    m_texts.host = m_current.server.host;
    m_texts.port = QString::number(m_current.server.port);
    m_texts.database = m_current.server.database;
    m_texts.user = m_current.server.user;
    m_texts.password = m_current.server.password;
    m_texts.tillCode = m_current.tillCode;
}

void DatabaseForm::setKind(DatabaseTarget::Kind kind)
{
    // An unchanged kind returns early, so a test answer is not dropped for nothing.
    if (kind == m_texts.kind)
        return;
    m_texts.kind = kind;
    dropCheck();
}

QString DatabaseForm::text(Field field) const
{
    switch (field) {
    case Field::Host:
        return m_texts.host;
    case Field::Port:
        return m_texts.port;
    case Field::Database:
        return m_texts.database;
    case Field::User:
        return m_texts.user;
    case Field::Password:
        return m_texts.password;
    case Field::TillCode:
        return m_texts.tillCode;
    }
    return QString();
}

void DatabaseForm::setText(Field field, const QString& text)
{
    // The same text returns early, keeping the test state.
    if (text == this->text(field))
        return;
    switch (field) {
    case Field::Host:
        m_texts.host = text;
        break;
    case Field::Port:
        m_texts.port = text;
        break;
    case Field::Database:
        m_texts.database = text;
        break;
    case Field::User:
        m_texts.user = text;
        break;
    case Field::Password:
        m_texts.password = text;
        break;
    case Field::TillCode:
        // Receipts, not the connection: the test's answer still holds.
        m_texts.tillCode = text;
        return;
    }
    dropCheck();
}

QString DatabaseForm::problem(Field field) const
{
    // With the file chosen, no field has a problem, so firstProblem is none and target() can be
    // built.
    if (!isServer())
        return QString();
    switch (field) {
    case Field::Host: {
        const QString host = m_texts.host.trimmed();
        if (host.isEmpty())
            return QStringLiteral("اكتب عنوان الخادم");
        // Only emptiness and inner spaces are checked; "192.168 .1.10" is refused, any other text
        // passes.
        if (hasSpace(host))
            return QStringLiteral("عنوان غير صالح؛ مثال: 192.168.1.10");
        return QString();
    }
    case Field::Port:
        if (!portOf(m_texts.port))
            return QStringLiteral("المنفذ رقم من 1 إلى 65535، وهو عادةً 5432");
        return QString();
    case Field::Database:
        if (m_texts.database.trimmed().isEmpty())
            return QStringLiteral("اكتب اسم قاعدة البيانات");
        return QString();
    case Field::User:
        if (m_texts.user.trimmed().isEmpty())
            return QStringLiteral("اكتب اسم المستخدم");
        return QString();
    case Field::Password:
        // A server may let a user in without one (a local socket).
        return QString();
    case Field::TillCode:
        // tillOf is applied first, so lower-case letters pass as their capitals.
        if (!tills::isValidCode(tillOf(m_texts.tillCode)))
            return QStringLiteral("حرف لاتيني يليه حتى حرفان أو رقمان؛ مثال: B");
        return QString();
    }
    return QString();
}

std::optional<DatabaseForm::Field> DatabaseForm::firstProblem() const
{
    // Example: with both host and port wrong, Host is returned.
    for (const Field field : kOrder) {
        if (!problem(field).isEmpty())
            return field;
    }
    return std::nullopt;
}

std::optional<DatabaseTarget> DatabaseForm::target() const
{
    if (firstProblem())
        return std::nullopt;
    // Copying m_current keeps the file path and, for the file kind, the current server fields
    // untouched.
    DatabaseTarget target = m_current;
    target.kind = m_texts.kind;
    if (!isServer())
        return target;
    // Cannot be none here: the server is chosen and firstProblem already cleared the four fields
    // address() checks.
    target.server = *address();
    target.tillCode = tillOf(m_texts.tillCode);
    return target;
}

std::optional<PgAddress> DatabaseForm::address() const
{
    if (!isServer())
        return std::nullopt;
    // TillCode is left out, so a test can run while the till is still wrong.
    for (const Field field : {Field::Host, Field::Port, Field::Database, Field::User}) {
        if (!problem(field).isEmpty())
            return std::nullopt;
    }
    PgAddress address;
    address.host = m_texts.host.trimmed();
    // problem(Port) passed, so portOf has a value.
    address.port = *portOf(m_texts.port);
    address.database = m_texts.database.trimmed();
    address.user = m_texts.user.trimmed();
    // Spaces may be part of a password.
    address.password = m_texts.password;
    return address;
}

bool DatabaseForm::changesTarget() const
{
    const std::optional<DatabaseTarget> chosen = target();
    // A form with any problem reports false.
    return chosen && *chosen != m_current;
}

bool DatabaseForm::canCheck() const
{
    return address().has_value();
}

int DatabaseForm::startCheck()
{
    m_check = Check::Checking;
    // Pre-increment: the caller must pass this number back to checkAnswered or checkFailed.
    return ++m_checkNumber;
}

void DatabaseForm::checkAnswered(int check, const ServerCheck& answer)
{
    // A late answer after dropCheck or a newer startCheck carries an old number and is ignored, as
    // is a second answer once the state left Checking.
    if (check != m_checkNumber || m_check != Check::Checking)
        return;
    m_check = Check::Answered;
    m_answer = answer;
}

void DatabaseForm::checkFailed(int check, DbErrorKind kind)
{
    if (check != m_checkNumber || m_check != Check::Checking)
        return;
    m_check = Check::Failed;
    m_failure = kind;
}

bool DatabaseForm::checkPassed() const
{
    // Newer and Foreign answers, and any failure, do not pass.
    return m_check == Check::Answered
        && (m_answer.state == ServerCheck::State::Ready || m_answer.state == ServerCheck::State::Empty);
}

void DatabaseForm::dropCheck()
{
    // An answer on its way belongs to the address as it was.
    ++m_checkNumber;
    // Idle makes checkText empty and checkTone neutral.
    m_check = Check::Idle;
}

QString DatabaseForm::checkText() const
{
    switch (m_check) {
    case Check::Idle:
        return QString();
    case Check::Checking:
        return QStringLiteral("جارٍ الاتصال بالخادم…");
    case Check::Answered:
        switch (m_answer.state) {
        case ServerCheck::State::Ready:
            return QStringLiteral("تم الاتصال، وبيانات المتجر جاهزة");
        case ServerCheck::State::Empty:
            return QStringLiteral("تم الاتصال؛ قاعدة البيانات فارغة وتُجهَّز عند أول استخدام");
        case ServerCheck::State::Newer:
            return QStringLiteral("قاعدة البيانات من إصدار أحدث من البرنامج؛ حدّث البرنامج على هذا الجهاز");
        case ServerCheck::State::Foreign:
            return QStringLiteral("قاعدة البيانات فيها جداول برنامج آخر؛ اختر قاعدة بيانات غيرها");
        }
        // A state outside the four cases leaves the outer switch and gets an empty text.
        break;
    case Check::Failed:
        switch (m_failure) {
        case DbErrorKind::Unreachable:
            return QStringLiteral("تعذّر الوصول إلى الخادم؛ تحقق من العنوان والمنفذ والشبكة");
        case DbErrorKind::AuthFailed:
            return QStringLiteral("رفض الخادم اسم المستخدم أو كلمة المرور");
        case DbErrorKind::CantOpen:
            return QStringLiteral("لا توجد على الخادم قاعدة بيانات بهذا الاسم");
        // Other error kinds fall through to the general message below.
        default:
            break;
        }
        return QStringLiteral("تعذّر الاتصال بالخادم");
    }
    return QString();
}

DatabaseForm::Tone DatabaseForm::checkTone() const
{
    switch (m_check) {
    case Check::Idle:
    case Check::Checking:
        return Tone::Neutral;
    case Check::Answered:
        // Answered with Newer or Foreign is shown as Bad.
        return checkPassed() ? Tone::Good : Tone::Bad;
    case Check::Failed:
        return Tone::Bad;
    }
    return Tone::Neutral;
}
