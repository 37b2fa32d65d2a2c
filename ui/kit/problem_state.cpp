/*
 * A centred panel that a screen shows in place of its content when its data cannot be used. From
 * top to bottom it holds an icon, a title, a line of advice and a retry button, with stretches
 * above and below. setProblem() fills the texts from the static titleFor() and adviceFor() tables
 * and raises an accessibility alert. A click on the button is re-emitted as retryRequested(). The
 * icon takes the theme's danger colour, and applyTheme() runs again on every theme change.
 */
#include "ui/kit/problem_state.h"

#include <QAccessible>
#include <QVBoxLayout>

#include "ui/kit/buttons.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/text_label.h"

ProblemState::ProblemState(DataProblem problem, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("problemState"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    // The colour given here is overwritten by applyTheme() at the end of the constructor.
    m_icon = new IconView(QStringLiteral("error_outline"), 72, QColor(), this);
    m_title = new TextLabel(TextStyle::TitleMedium, TextColor::Role::TextPrimary, this);
    m_title->setObjectName(QStringLiteral("problemTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_advice = new TextLabel(TextStyle::BodyMedium, TextColor::Role::TextSecondary, this);
    m_advice->setObjectName(QStringLiteral("problemAdvice"));
    m_advice->setAlignment(Qt::AlignCenter);
    m_advice->setWordWrap(true);
    m_retry =
        new KitButton(QStringLiteral("إعادة المحاولة"), QStringLiteral("refresh"), KitButton::Variant::Filled, this);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    // Signal-to-signal connection, so the screen only listens to retryRequested() and never to the
    // button itself.
    connect(m_retry, &QAbstractButton::clicked, this, &ProblemState::retryRequested);
    // This stretch and its twin at the end share the spare height equally, which keeps the block
    // vertically centred.
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_advice);
    layout->addSpacing(6);
    layout->addWidget(m_retry, 0, Qt::AlignCenter);
    layout->addStretch(1);
    // This must come after the labels exist, because setProblem() writes into them; it also raises
    // the accessibility alert once at construction.
    setProblem(problem);
    applyTheme();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void ProblemState::setProblem(DataProblem problem)
{
    m_problem = problem;
    m_title->setText(titleFor(problem));
    const QString advice = adviceFor(problem);
    m_advice->setText(advice);
    // Only ReadOnly yields empty advice, so only that kind hides the advice line and leaves the
    // title alone over the button.
    m_advice->setVisible(!advice.isEmpty());
    // The accessible name and description mirror the visible title and advice, so assistive tools
    // read the same words.
    setAccessibleName(m_title->text());
    setAccessibleDescription(advice);
    // Fired on every call, even when the kind is unchanged, so a screen reader announces the
    // problem again after a retry fails.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

DataProblem ProblemState::problem() const
{
    return m_problem;
}

KitButton* ProblemState::retryButton() const
{
    return m_retry;
}

QString ProblemState::titleFor(DataProblem problem)
{
    switch (problem) {
    case DataProblem::NotADatabase:
        return QStringLiteral("ملف بيانات المتجر ليس قاعدة بيانات صالحة");
    case DataProblem::Damaged:
        return QStringLiteral("ملف بيانات المتجر تالف");
    case DataProblem::NoPermission:
        return QStringLiteral("لا توجد صلاحية لفتح ملف بيانات المتجر");
    case DataProblem::DiskFull:
        return QStringLiteral("لا توجد مساحة كافية على القرص");
    case DataProblem::InUse:
        return QStringLiteral("ملف بيانات المتجر مفتوح في نافذة أخرى");
    case DataProblem::ForeignFile:
        return QStringLiteral("ملف sorvan.db ليس ملف بيانات لهذا البرنامج");
    case DataProblem::ReadOnly:
        // ReadOnly reuses readOnlyNotice(), which keeps that message in one place for the panel
        // and for any other caller.
        return readOnlyNotice();
    case DataProblem::ServerUnreachable:
        return QStringLiteral("تعذّر الوصول إلى خادم قاعدة البيانات");
    case DataProblem::LoginRefused:
        return QStringLiteral("رفض الخادم اسم المستخدم أو كلمة المرور");
    case DataProblem::NoSuchDatabase:
        return QStringLiteral("لا توجد على الخادم قاعدة البيانات المختارة");
    case DataProblem::StoreBusy:
        return QStringLiteral("المخزن مشغول، أعد المحاولة");
    case DataProblem::Conflict:
        return QStringLiteral("غيّرت نقطة بيع أخرى البيانات نفسها في اللحظة نفسها؛ أعد المحاولة");
    case DataProblem::NoSchema:
        return QStringLiteral("قاعدة البيانات على الخادم ليست فيها بيانات المتجر");
    case DataProblem::SchemaNewer:
        return QStringLiteral("قاعدة البيانات من إصدار أحدث من البرنامج");
    case DataProblem::Cancelled:
        return QStringLiteral("أُلغيت العملية");
    // Other, and any value not listed above, leaves the switch and gets the generic title below.
    case DataProblem::Other:
        break;
    }
    return QStringLiteral("تعذر قراءة بيانات المتجر");
}

QString ProblemState::adviceFor(DataProblem problem)
{
    switch (problem) {
    case DataProblem::NotADatabase:
        return QStringLiteral("استرجع نسخة احتياطية من الإعدادات");
    case DataProblem::Damaged:
        return QStringLiteral("استرجع نسخة احتياطية من الإعدادات");
    case DataProblem::NoPermission:
        return QStringLiteral("تحقق من صلاحيات مجلد المستندات ثم أعد المحاولة");
    case DataProblem::DiskFull:
        return QStringLiteral("أفرغ مساحة على القرص ثم أعد المحاولة");
    case DataProblem::InUse:
        return QStringLiteral("أغلق النافذة الأخرى ثم أعد المحاولة");
    case DataProblem::ForeignFile:
        return QStringLiteral("انقله من مجلد المستندات أو استرجع نسخة احتياطية من الإعدادات");
    case DataProblem::ReadOnly:
        // Empty on purpose: setProblem() hides the advice label when this text is empty.
        return QString();
    case DataProblem::ServerUnreachable:
        return QStringLiteral("تحقق من الشبكة ومن تشغيل الخادم؛ يعود الاتصال وحده حين يجيب");
    case DataProblem::LoginRefused:
        return QStringLiteral("صحّحهما في الإعدادات، في قسم قاعدة البيانات");
    // NoSuchDatabase and NoSchema fall through to the same advice about the database name.
    case DataProblem::NoSuchDatabase:
    case DataProblem::NoSchema:
        return QStringLiteral("تحقق من اسم قاعدة البيانات في الإعدادات");
    case DataProblem::SchemaNewer:
        return QStringLiteral("حدّث البرنامج على هذا الجهاز");
    // These four kinds share the generic retry advice returned after the switch.
    case DataProblem::StoreBusy:
    case DataProblem::Conflict:
    case DataProblem::Cancelled:
    case DataProblem::Other:
        break;
    }
    return QStringLiteral("أعد المحاولة");
}

QString ProblemState::readOnlyNotice()
{
    return QStringLiteral("ملف البيانات للقراءة فقط؛ لا يمكن حفظ أي تغيير");
}

void ProblemState::applyTheme()
{
    m_icon->setColor(Kit::theme().danger());
}
