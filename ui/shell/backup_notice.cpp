/*
 * Builds the dashboard card for failed or missed scheduled copies and keeps it in step with the
 * backup service. Each stateChanged from the service runs refresh, which rebuilds the accessible
 * name from the state line's text and shows the card only while isCalledFor holds. The button runs
 * backupNow, which marks the button busy for as long as the service's copy runs and clears it
 * afterwards, but only if the card has not been deleted in the meantime.
 */
#include "ui/shell/backup_notice.h"

#include "core/db/backup_service.h"
#include "ui/kit/backup_state_line.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/text_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>

namespace
{

const QString kTitle = QStringLiteral("النسخ الاحتياطي");
const QString kBackupNow = QStringLiteral("نسخ الآن");

} // namespace

BackupNotice::BackupNotice(BackupService& backups, QWidget* parent)
    : Card(parent)
    , m_backups(backups)
{
    setObjectName(QStringLiteral("backupNotice"));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    m_icon = new IconView(QStringLiteral("backup"), 26, Kit::theme().danger(), this);
    m_icon->setTile(48, 0.12, 14);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new TextLabel(kTitle, TextStyle::TitleMedium, TextColor::Role::TextPrimary, this);
    // Laid out as the dashboard's other cards: the Arabic texts start at the
    // right of their column.
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(title);
    m_line = new BackupStateLine(backups, this);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    m_button = new KitButton(kBackupNow, QStringLiteral("backup"), KitButton::Variant::Outlined, this);
    m_button->setObjectName(QStringLiteral("noticeBackupNowButton"));
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);

    connect(m_button, &QAbstractButton::clicked, this, [this] { backupNow(); });
    connect(&m_backups, &BackupService::stateChanged, this, &BackupNotice::refresh);
    Kit::onThemeChanged(this, [this] { m_icon->setColor(Kit::theme().danger()); });
    // Run once here so the card starts shown or hidden according to the service's present state,
    // before any stateChanged arrives.
    refresh();
}

bool BackupNotice::isCalledFor() const
{
    const backups::Health health = m_backups.health();
    // A copy in progress hides the notice whatever the health. Otherwise only Failed and Missed
    // show it, so any other health value hides it.
    return !m_backups.isRunning() && (health == backups::Health::Failed || health == backups::Health::Missed);
}

void BackupNotice::refresh()
{
    // The title is followed by the state line's current text, so the accessible name carries the
    // reason and time that the line shows.
    setAccessibleName(kTitle + QStringLiteral(": ") + m_line->text());
    setVisible(isCalledFor());
}

QCoro::Task<void> BackupNotice::backupNow()
{
    // The QPointer lets the code after co_await detect that the card was deleted while the copy
    // ran. The service is held in a local reference so that the call does not go through this.
    QPointer<BackupNotice> self(this);
    BackupService& backups = m_backups;
    m_button->setBusy(true);
    try {
        auto copying = backups.backupNow();
        co_await copying;
    } catch (const std::exception& e) {
        // The service recorded the failure; the line above shows its reason.
        std::fprintf(stderr, "sorvan: backup failed: %s\n", e.what());
    }
    // The catch falls through to here as well, so the button stops being busy after a failed copy
    // too.
    if (self)
        m_button->setBusy(false);
}
