#pragma once
// The state of the scheduled copies in one line of text: when the last good
// copy was taken ("آخر نسخة احتياطية: …"), or that one is being taken, was
// missed or failed and why. The settings card and the dashboard's notice show
// it; it follows the backup service by itself.
#include "core/db/backup_service.h"
#include "core/rules/backup_schedule.h"
#include "ui/kit/text_label.h"

class BackupStateLine : public TextLabel
{
    Q_OBJECT
public:
    explicit BackupStateLine(BackupService& backups, QWidget* parent = nullptr);

    // The words for a state: the plan, what is known of the copies, their
    // health and whether one is being taken.
    static QString describe(const BackupRecord& record, backups::Health health, bool running);
    // Why a copy was not made, in the user's words.
    static QString reasonText(BackupError::Reason reason);
    // The line that says when the last good copy was taken.
    static QString lastGoodText(const BackupRecord& record);

    // Shows the service's state again (it also follows its changes).
    void refresh();

private:
    BackupService& m_backups;
};
