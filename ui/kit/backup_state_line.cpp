/*
 * Turns the backup service's record, health and running flag into this label's text and colour.
 * The constructor connects the service's stateChanged signal to refresh and then calls refresh
 * once, so the line is right before the first change arrives. refresh reads the health and running
 * state and lets the static describe build the words from lastGoodText and reasonText. It then
 * chooses the danger colour for a missed or failed copy and copies the text into the accessible
 * name.
 */
#include "ui/kit/backup_state_line.h"

#include "core/base/helpers.h"

namespace
{

const QString kLastGood = QStringLiteral("آخر نسخة احتياطية: ");
const QString kNoneYet = QStringLiteral("لا توجد بعد");
const QString kOff = QStringLiteral("النسخ التلقائي متوقف، اختر مجلداً لتشغيله");
const QString kRunning = QStringLiteral("جارٍ أخذ نسخة احتياطية…");
const QString kMissed = QStringLiteral("فاتت النسخة الاحتياطية المجدولة");
const QString kFailed = QStringLiteral("فشلت النسخة الاحتياطية: ");

} // namespace

BackupStateLine::BackupStateLine(BackupService& backups, QWidget* parent)
    : TextLabel(TextStyle::BodyMedium, TextColor::Role::TextSecondary, parent)
    , m_backups(backups)
{
    setObjectName(QStringLiteral("backupStateLine"));
    setWordWrap(true);
    // AlignAbsolute keeps AlignLeft meaning the left edge even under a right-to-left layout
    // direction.
    setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    connect(&m_backups, &BackupService::stateChanged, this, &BackupStateLine::refresh);
    refresh();
}

QString BackupStateLine::lastGoodText(const BackupRecord& record)
{
    // A record with no last good time shows the none-yet words after the same prefix.
    return kLastGood + (record.lastGood ? helpers::formatDateTime(*record.lastGood) : kNoneYet);
}

QString BackupStateLine::reasonText(BackupError::Reason reason)
{
    switch (reason) {
    case BackupError::Reason::NoFolder:
        return QStringLiteral("لم يتم اختيار مجلد للنسخ");
    case BackupError::Reason::FolderMissing:
        return QStringLiteral("مجلد النسخ غير موجود، تأكد من توصيل الذاكرة أو القرص");
    case BackupError::Reason::NotAFolder:
        return QStringLiteral("المسار المختار ملف وليس مجلداً");
    case BackupError::Reason::FolderNotWritable:
        return QStringLiteral("لا يمكن الكتابة في مجلد النسخ");
    case BackupError::Reason::DiskFull:
        return QStringLiteral("لا توجد مساحة كافية في مجلد النسخ");
    case BackupError::Reason::CopyDamaged:
        return QStringLiteral("النسخة لم تنجح في الفحص فحُذفت");
    case BackupError::Reason::CopyFailed:
        // CopyFailed breaks out to share the generic text below with any value the switch does not
        // list.
        break;
    case BackupError::Reason::Busy:
        return QStringLiteral("نسخة احتياطية قيد التنفيذ بالفعل");
    }
    return QStringLiteral("تعذرت كتابة النسخة");
}

QString BackupStateLine::describe(const BackupRecord& record, backups::Health health, bool running)
{
    // Running wins over every health, so a copy in progress hides an earlier miss or failure until
    // it ends.
    if (running)
        return kRunning;
    switch (health) {
    case backups::Health::Off:
        // Off adds the last-good line only when a good copy exists. Missed and Failed always add
        // it, with the none-yet words if there is none.
        return record.lastGood ? kOff + QLatin1Char('\n') + lastGoodText(record) : kOff;
    case backups::Health::Good:
        break;
    case backups::Health::Missed:
        return kMissed + QLatin1Char('\n') + lastGoodText(record);
    case backups::Health::Failed:
        return kFailed + reasonText(BackupError::fromWord(record.failure)) + QLatin1Char('\n') + lastGoodText(record);
    }
    // Good, and any health the switch does not list, shows only the last-good line.
    return lastGoodText(record);
}

void BackupStateLine::refresh()
{
    const backups::Health health = m_backups.health();
    const bool running = m_backups.isRunning();
    setText(describe(m_backups.record(), health, running));
    // Like describe, this ignores health while a copy runs, so the line is never in the danger
    // colour while it says a copy is being taken.
    const bool trouble = !running && (health == backups::Health::Missed || health == backups::Health::Failed);
    setTextColor(trouble ? TextColor::Role::Danger : TextColor::Role::TextSecondary);
    // The accessible name repeats the visible text, so assistive technology reads the new state
    // after each refresh.
    setAccessibleName(text());
}
