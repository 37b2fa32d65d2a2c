// The scheduled copies on screen: the settings card stores the folder, the
// time and the count as they are chosen and takes a copy on demand; the
// dashboard's notice shows while a copy failed or was missed, with its
// reason, until one succeeds.
#include "core/base/helpers.h"
#include "core/db/backup_service.h"
#include "core/settings/settings_service.h"
#include "support/screen_harness.h"
#include "ui/kit/backup_state_line.h"
#include "ui/kit/buttons.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/file_dialogs.h"
#include "ui/screens/figures/dashboard_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/shell/backup_notice.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace
{

// The process-wide settings service: the tests store and read back the backup plan and record
// through it.
SettingsService& store()
{
    return SettingsService::instance();
}

// The process-wide backup service: the tests set its plan directly and poll whether a copy is
// still running.
BackupService& backupService()
{
    return BackupService::instance();
}

// The state line's lead-in before the time of the last good copy; the tests compare this prefix
// plus the formatted time with the line, or only check that the line contains the prefix.
const QString kLastGood = QStringLiteral("آخر نسخة احتياطية: ");

} // namespace

// Drives the settings card and the dashboard's notice over a fresh harness per test, with the plan
// and the record wiped before each.
class TestScheduledBackups : public QObject
{
    Q_OBJECT

private:
    // Made in init and dropped in cleanup, so each test gets its own harness, and the copy folder
    // lies under that harness's environment.
    std::unique_ptr<ScreenHarness> m_harness;

    // A path under the harness's environment standing for a removable drive. Nothing creates it
    // until a test calls mkpath, so a plan that points at it meets a missing folder.
    QString folder() const { return m_harness->db().env().path(QStringLiteral("stick")); }

    // Sets a plan holding only the folder, with every other field at its default, through the
    // service rather than through the settings card.
    void setPlanFolder(const QString& path)
    {
        BackupPlan plan;
        plan.folder = path;
        backupService().setPlan(plan);
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        // The plan and the record are both stored empty, so the card starts at its "stopped" state
        // and the notice at "never copied", whatever an earlier test left behind.
        store().save(SettingsChanges().setBackupPlan({}));
        store().save(SettingsChanges().setBackupRecord({}));
    }

    void cleanup() { m_harness.reset(); }

    void settingsCardStoresTheChoicesAndCopiesOnDemand()
    {
        auto* screen = new SettingsScreen(ScreenHarness::context());
        m_harness->show(screen);
        // With no folder in the plan, the copy button stays disabled.
        QVERIFY(!screen->backupNowButton()->isEnabled());
        QVERIFY(screen->backupStateLine()->text().startsWith(QStringLiteral("النسخ التلقائي متوقف")));

        // The folder exists before it is chosen, so the copy taken on demand below lands there.
        QDir().mkpath(folder());
        // The next folder dialog answers with this path instead of waiting for a user, so the
        // click below stores it.
        FileDialogs::setNextAnswer(folder());
        QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("chooseBackupFolderButton")),
                          Qt::LeftButton);
        // QTRY is used because the plan may be stored only after the click's events have run.
        QTRY_COMPARE(store().backupPlan().folder, folder());
        auto* note = screen->findChild<TextLabel*>(QStringLiteral("backupFolderNote"));
        // The note shows the folder with the platform's own separators, not the stored form.
        QCOMPARE(note->text(), QDir::toNativeSeparators(folder()));
        QVERIFY(screen->backupNowButton()->isEnabled());

        // The time and the count are stored as soon as they are chosen.
        screen->backupTimeChoice()->setCurrentData(QTime(23, 30));
        screen->backupKeepChoice()->setCurrentData(30);
        // Each choice is stored without pressing save; the folder check after them shows that
        // storing them keeps the folder.
        QTRY_COMPARE(store().backupPlan().timeOfDay, QTime(23, 30));
        QTRY_COMPARE(store().backupPlan().keep, 30);
        QCOMPARE(store().backupPlan().folder, folder());

        QTest::mouseClick(screen->backupNowButton(), Qt::LeftButton);
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تم إنشاء النسخة الاحتياطية بنجاح"));
        // Exactly one file is expected, and it must carry the name scheduled copies get.
        const QStringList copies = QDir(folder()).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY(backups::isScheduledCopyName(copies.first()));
        QCOMPARE(screen->backupStateLine()->text(),
                 kLastGood + helpers::formatDateTime(*store().backupRecord().lastGood));

        // The stick is pulled: the reason, and the state line keeps saying so.
        QDir(folder()).removeRecursively();
        // The folder is gone now, so this copy fails with the folder-missing reason.
        QTest::mouseClick(screen->backupNowButton(), Qt::LeftButton);
        const QString reason = BackupStateLine::reasonText(BackupError::Reason::FolderMissing);
        QTRY_COMPARE(m_harness->message(), QStringLiteral("فشل النسخ الاحتياطي: ") + reason);
        QVERIFY(screen->backupStateLine()->text().contains(reason));
        // After a failure the line still names the last good copy alongside the reason.
        QVERIFY(screen->backupStateLine()->text().contains(kLastGood));

        // Turning the schedule off forgets the folder only.
        QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("stopBackupsButton")), Qt::LeftButton);
        // Stopping clears only the folder: the keep count chosen above stays at 30 and the copy
        // button turns off.
        QTRY_COMPARE(store().backupPlan().folder, QString());
        QCOMPARE(store().backupPlan().keep, 30);
        QVERIFY(!screen->backupNowButton()->isEnabled());
        m_harness->screenshot(QStringLiteral("settings_backups"));
    }

    void keyboardReachesEveryControlOfTheCard()
    {
        QDir().mkpath(folder());
        setPlanFolder(folder());
        auto* screen = new SettingsScreen(ScreenHarness::context());
        m_harness->show(screen);
        auto* first = screen->findChild<QWidget*>(QStringLiteral("stopBackupsButton"));
        first->setFocus(Qt::TabFocusReason);
        // The expected Tab order starting from the stop button: folder chooser, the two combo
        // boxes inside the drop-downs, copy button, save.
        const QList<QWidget*> expected = {
            screen->findChild<QWidget*>(QStringLiteral("chooseBackupFolderButton")),
            screen->backupTimeChoice()->comboBox(),
            screen->backupKeepChoice()->comboBox(),
            screen->backupNowButton(),
            screen->findChild<QWidget*>(QStringLiteral("saveSettingsButton")),
        };
        QList<QWidget*> stops;
        // One Tab per expected control, so any extra stop between them shifts the list and fails
        // the compare.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QCOMPARE(stops, expected);
        // Space on the focused button takes the copy.
        screen->backupNowButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->backupNowButton(), Qt::Key_Space);
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تم إنشاء النسخة الاحتياطية بنجاح"));
        // The first four are the card's own controls; each must carry a non-empty accessible name.
        for (QWidget* control : expected.mid(0, 4)) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }

    void dashboardNoticeFollowsTheState_data()
    {
        QTest::addColumn<bool>("folderChosen");
        QTest::addColumn<int>("goodDaysAgo"); // -1: never
        QTest::addColumn<int>("failedDaysAgo"); // -1: no failure
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("says");
        const QString missed = QStringLiteral("فاتت النسخة الاحتياطية المجدولة");
        const QString failed = QStringLiteral("فشلت النسخة الاحتياطية: ")
            + BackupStateLine::reasonText(BackupError::Reason::FolderMissing);
        // Rows trace the record's times. For example, "failed after the last good one" has a good
        // copy two days back and a failure today, so the notice shows and begins with the failure
        // text and its reason.
        QTest::newRow("a copy just made") << true << 0 << -1 << false << QString();
        QTest::newRow("no folder chosen") << false << -1 << -1 << false << QString();
        QTest::newRow("never copied") << true << -1 << -1 << true << missed;
        QTest::newRow("missed while closed") << true << 3 << -1 << true << missed;
        QTest::newRow("failed after the last good one") << true << 2 << 0 << true << failed;
        QTest::newRow("a good one after the failure") << true << 0 << 1 << false << QString();
    }

    void dashboardNoticeFollowsTheState()
    {
        QFETCH(bool, folderChosen);
        QFETCH(int, goodDaysAgo);
        QFETCH(int, failedDaysAgo);
        QFETCH(bool, shown);
        QFETCH(QString, says);
        const QDateTime now = QDateTime::currentDateTime();
        BackupRecord record;
        // The one- and two-second offsets keep every time in the past. Where good and failed are
        // the same number of days back, the failure falls a second before the good copy.
        if (goodDaysAgo >= 0)
            record.lastGood = now.addDays(-goodDaysAgo).addSecs(-1);
        if (failedDaysAgo >= 0) {
            record.failedAt = now.addDays(-failedDaysAgo).addSecs(-2);
            record.failure = BackupError::word(BackupError::Reason::FolderMissing);
        }
        // The record and the plan are stored before the dashboard is built, so the notice reads
        // them when it is made.
        store().save(SettingsChanges().setBackupRecord(record));
        if (folderChosen)
            setPlanFolder(folder());
        auto* dashboard = new DashboardScreen(ScreenHarness::context());
        m_harness->show(dashboard);
        auto* notice = dashboard->findChild<BackupNotice*>(QStringLiteral("backupNotice"));
        QVERIFY(notice);
        // Compared at once, without QTRY: the notice must already be right when the dashboard is
        // first shown.
        QCOMPARE(notice->isVisible(), shown);
        if (shown) {
            QVERIFY2(notice->stateLine()->text().startsWith(says), qPrintable(notice->stateLine()->text()));
            QVERIFY(notice->stateLine()->text().contains(kLastGood));
            // The notice's accessible name carries the state line's text, so assistive technology
            // reads the same reason.
            QVERIFY(notice->accessibleName().contains(notice->stateLine()->text()));
        }
    }

    void dashboardNoticeGoesOnceACopySucceeds()
    {
        // The folder is never created here, so the first copy fails.
        setPlanFolder(folder()); // not there yet: the stick is out
        auto* dashboard = new DashboardScreen(ScreenHarness::context());
        m_harness->show(dashboard);
        auto* notice = dashboard->findChild<BackupNotice*>(QStringLiteral("backupNotice"));
        QTest::mouseClick(notice->backupNowButton(), Qt::LeftButton);
        // The copy runs in the background. Waiting for it to end before checking the notice keeps
        // a still-running copy from being read as a failure.
        QTRY_VERIFY(!backupService().isRunning());
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(notice->stateLine()->text().contains(BackupStateLine::reasonText(BackupError::Reason::FolderMissing)));
        m_harness->screenshot(QStringLiteral("dashboard_backup_notice"));

        QDir().mkpath(folder()); // the stick is back
        QTest::mouseClick(notice->backupNowButton(), Qt::LeftButton);
        // Checked straight after the click: the copy starts and the click returns while it is
        // still running.
        QVERIFY(backupService().isRunning());
        QTRY_VERIFY(!backupService().isRunning());
        QCOMPARE(backupService().health(), backups::Health::Good);
        // Once a copy succeeds the notice hides and exactly one file is in the folder.
        QVERIFY(!notice->isVisible());
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 1);
    }
};

QTEST_MAIN(TestScheduledBackups)
#include "test_scheduled_backups.moc"
