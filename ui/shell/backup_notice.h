#pragma once
// The dashboard's notice about the scheduled copies: shown while the last one
// failed or was missed, until one succeeds, with the reason, when the last
// good copy was taken and a button to take one now. Hidden otherwise.
#include <QCoro/QCoroTask>

#include "ui/kit/card.h"

class BackupService;
class BackupStateLine;
class IconView;
class KitButton;

class BackupNotice : public Card
{
    Q_OBJECT
public:
    explicit BackupNotice(BackupService& backups, QWidget* parent = nullptr);

    // Whether the service's state calls for the notice.
    bool isCalledFor() const;
    BackupStateLine* stateLine() const { return m_line; }
    KitButton* backupNowButton() const { return m_button; }

    QCoro::Task<void> backupNow();

private:
    void refresh();

    BackupService& m_backups;
    IconView* m_icon = nullptr;
    BackupStateLine* m_line = nullptr;
    KitButton* m_button = nullptr;
};
