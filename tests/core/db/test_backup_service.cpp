// Scheduled copies on real folders: a good copy is checked, named and
// counted, old scheduled copies beyond the count go and nothing else in the
// folder is touched; a folder that is gone, a file in its place, a folder
// that cannot be written or a full disk is a recorded failure that leaves no
// file under a copy's name; the schedule takes a missed copy at start-up.
#include "core/db/backup_service.h"

#include "core/db/database_service.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/db/sqlite/sqlite_statement.h"
#include "core/settings/settings_service.h"
#include "support/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

DatabaseService& service()
{
    return DatabaseService::instance();
}

QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class BackupServiceTest : public ::testing::Test
{
protected:
    BackupServiceTest()
        : m_backups(service(), m_settings)
    {
        m_db.exec(QStringLiteral(
            "INSERT INTO customers (name, phone, created_at) VALUES ('Mona', '0100', '2026-12-01T10:00:00')"));
        m_backups.setClock([this] { return m_now; });
    }

    QString folder() const { return m_db.env().path(QStringLiteral("stick")); }

    void planInto(const QString& path, int keep = 7)
    {
        BackupPlan plan;
        plan.folder = path;
        plan.timeOfDay = QTime(21, 0);
        plan.keep = keep;
        m_settings.save(SettingsChanges().setBackupPlan(plan));
    }

    TempDatabase m_db;
    SettingsService m_settings;
    BackupService m_backups;
    QDateTime m_now = at("2026-12-17T21:00:00");
};

TEST_F(BackupServiceTest, AGoodCopyIsCheckedNamedCountedAndRecorded)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Older scheduled copies (pruned by name, whatever they hold) and files
    // the program must never touch.
    const QStringList old = {
        QStringLiteral("sorvan_backup_2026-12-13_21-00-00.db"),
        QStringLiteral("sorvan_backup_2026-12-14_21-00-00.db"),
        QStringLiteral("sorvan_backup_2026-12-15_21-00-00.db"),
        QStringLiteral("sorvan_backup_2026-12-16_21-00-00.db"),
    };
    const QStringList others = {
        QStringLiteral("sorvan_backup_2026-12-01.db"),
        QStringLiteral("family photos.jpg"),
        QStringLiteral("sorvan_backup_2020-01-01_00-00-00.db.bak"),
    };
    for (const QString& name : old + others)
        writeFile(QDir(folder()).filePath(name), "not touched");
    planInto(folder(), 3);

    const QString path = awaitResult(m_backups.backupNow());

    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("sorvan_backup_2026-12-17_21-00-00.db"));
    QStringList expected = others;
    expected << old.mid(2) << QFileInfo(path).fileName();
    expected.sort();
    EXPECT_EQ(namesIn(folder()), expected);
    for (const QString& name : others) {
        QFile kept(QDir(folder()).filePath(name));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("not touched"));
    }
    // The copy is a sound database of the shop, with its data.
    EXPECT_NO_THROW(verifyDatabaseFile(path));
    {
        SqliteConnection copy(path, SQLITE_OPEN_READONLY);
        DbStatement names = copy.prepare(QStringLiteral("SELECT name FROM customers"));
        ASSERT_TRUE(names.step());
        EXPECT_EQ(names.columnText(0), QStringLiteral("Mona"));
    }

    const BackupRecord record = m_settings.backupRecord();
    ASSERT_TRUE(record.lastGood.has_value());
    EXPECT_EQ(*record.lastGood, m_now);
    EXPECT_FALSE(record.failedAt.has_value());
    EXPECT_EQ(m_backups.health(), backups::Health::Good);
    // The record is in the preferences, not only in memory.
    SettingsService reloaded;
    reloaded.load();
    EXPECT_EQ(reloaded.backupRecord(), record);
}

TEST_F(BackupServiceTest, AFolderThatCannotTakeTheCopyIsARecordedFailureWithoutAFile)
{
    struct Case
    {
        const char* name;
        std::function<QString(const QString& base)> prepare; // gives the folder to copy into
        BackupError::Reason reason;
        std::function<void()> undo;
    };
    const QString copyName = QStringLiteral("sorvan_backup_2026-12-17_21-00-00.db");
    const Case cases[] = {
        {"removed before the copy (a stick pulled)",
         [](const QString& base) {
             QDir().mkpath(base);
             QDir(base).removeRecursively();
             return base;
         },
         BackupError::Reason::FolderMissing, [] {}},
        {"a file where the folder should be",
         [](const QString& base) {
             QFile file(base);
             file.open(QIODevice::WriteOnly);
             file.write("a file");
             return base;
         },
         BackupError::Reason::NotAFolder, [] {}},
        {"a folder that cannot be written",
         [](const QString& base) {
             QDir().mkpath(base);
             ::chmod(QFile::encodeName(base).constData(), 0555);
             // Permissions do not bind the superuser; /proc is closed to new
             // files for every user.
             QFile probe(base + QStringLiteral("/probe"));
             if (probe.open(QIODevice::WriteOnly)) {
                 probe.remove();
                 return QStringLiteral("/proc");
             }
             return base;
         },
         BackupError::Reason::FolderNotWritable, [] {}},
        // A file-size limit refuses the writes midway as a full stick would;
        // the file system itself still reports room, so the reason is the
        // general one.
        {"writes refused midway",
         [](const QString& base) {
             QDir().mkpath(base);
             // The shop's file holds more than this process may now write.
             ::signal(SIGXFSZ, SIG_IGN);
             struct rlimit limit = {64 * 1024, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return base;
         },
         BackupError::Reason::CopyFailed,
         [] {
             struct rlimit limit = {RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    m_db.exec(QStringLiteral("CREATE TABLE filler (bytes BLOB)"));
    m_db.exec(QStringLiteral("INSERT INTO filler VALUES (randomblob(400000))"));
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = folder() + QString::number(++round);
        const QString target = c.prepare(base);
        planInto(target);
        const BackupRecord before = m_settings.backupRecord();
        m_now = m_now.addSecs(3600);
        bool refused = false;
        try {
            awaitResult(m_backups.backupNow());
        } catch (const BackupError& e) {
            refused = true;
            EXPECT_EQ(e.reason(), c.reason) << e.what();
        }
        c.undo();
        EXPECT_TRUE(refused);
        // The folder is not made again on the local disk, and no copy or
        // partial copy is left in it.
        if (c.reason == BackupError::Reason::FolderMissing) {
            EXPECT_FALSE(QFileInfo::exists(base));
        }
        if (QFileInfo(target).isDir() && target != QLatin1String("/proc")) {
            EXPECT_EQ(namesIn(target), QStringList());
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(copyName)));
        const BackupRecord record = m_settings.backupRecord();
        EXPECT_EQ(record.lastGood, before.lastGood);
        EXPECT_EQ(record.failedAt, m_now);
        EXPECT_EQ(BackupError::fromWord(record.failure), c.reason);
        EXPECT_EQ(m_backups.health(), backups::Health::Failed);
        EXPECT_FALSE(m_backups.isRunning());
        ::chmod(QFile::encodeName(base).constData(), 0755);
    }

    // The stick comes back: the next copy succeeds and clears the failure.
    planInto(folder() + QStringLiteral("1"));
    QDir().mkpath(folder() + QStringLiteral("1"));
    awaitResult(m_backups.backupNow());
    EXPECT_EQ(m_backups.health(), backups::Health::Good);
    EXPECT_FALSE(m_settings.backupRecord().failedAt.has_value());
}

TEST_F(BackupServiceTest, AFolderPulledAfterItWasFoundFailsCleanly)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    planInto(folder());
    // The copy looks for the folder on the worker; the folder goes in the
    // next job, before the copy is written.
    auto copying = m_backups.backupNow();
    const QString gone = folder();
    auto pulling = service().run([gone](DbConnection& ) { QDir(gone).removeRecursively(); });
    try {
        awaitResult(std::move(copying));
        ADD_FAILURE() << "the copy was reported as made";
    } catch (const BackupError& e) {
        EXPECT_EQ(e.reason(), BackupError::Reason::FolderMissing) << e.what();
    }
    awaitResult(std::move(pulling));
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(m_backups.health(), backups::Health::Failed);
}

TEST_F(BackupServiceTest, TheScheduleTakesAMissedCopyAtStartUpAndNoOtherTime)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    planInto(folder());
    struct Case
    {
        const char* name;
        const char* lastGood;
        const char* now;
        bool copies;
    };
    const Case cases[] = {
        {"closed at the time yesterday", "2026-12-15T21:00:03", "2026-12-17T08:00:00", true},
        {"yesterday's copy made", "2026-12-16T21:00:03", "2026-12-17T08:00:00", false},
        {"today's time reached", "2026-12-16T21:00:03", "2026-12-17T21:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupRecord record;
        record.lastGood = at(c.lastGood);
        m_settings.save(SettingsChanges().setBackupRecord(record));
        m_now = at(c.now);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());

        BackupService schedule(service(), m_settings);
        schedule.setClock([this] { return m_now; });
        schedule.start();
        if (c.copies) {
            EXPECT_TRUE(schedule.isRunning());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !schedule.isRunning(); }, 20000));
            EXPECT_EQ(m_settings.backupRecord().lastGood, m_now);
            EXPECT_EQ(namesIn(folder()), QStringList{backups::copyName(m_now)});
        } else {
            EXPECT_FALSE(schedule.isRunning());
            EXPECT_EQ(namesIn(folder()), QStringList());
        }
    }
}

} // namespace
