// The shop's file is one file however its path is spelled: a link, "..", a
// link to its folder or a hard link name the same file, its side files and
// its lock. A second copy through any of them finds the lock, and a backup or
// a restore never writes over or reads one of them (reading one through
// another descriptor would drop this process's locks on it).
#include "support/proc_locks.h"
#include "support/shop_builders.h"

#include "core/db/data_errors.h"
#include "core/db/database_files.h"
#include "core/db/database_lock.h"
#include "core/db/restore_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace shop;

namespace
{

// A documents folder with the shop's file and, beside it, the ways to spell
// it: "link.db" (a link to the file), "folder-link" (a link to the folder),
// "hard.db" (a hard link), an empty "sub" folder and "other/sorvan.db".
struct Spellings
{
    explicit Spellings(const QString& dbPath)
        : file(dbPath)
        , folder(QFileInfo(dbPath).absolutePath())
    {
        QDir().mkpath(folder + QStringLiteral("/sub"));
        QDir().mkpath(folder + QStringLiteral("/other"));
        QFile::link(file, at("link.db"));
        QFile::link(folder, folder + QStringLiteral("/../folder-link"));
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(at("hard.db")).constData());
    }
    QString at(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }
    QString throughFolderLink(const char* name) const
    {
        return QFileInfo(folder).absolutePath() + QStringLiteral("/folder-link/") + QLatin1String(name);
    }

    QString file;
    QString folder;
};

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(OwnFiles, EverySpellingOfTheShopsFilesIsRecognised)
{
    TestEnv env;
    const QString dbPath = env.documentsDir() + QStringLiteral("/sorvan.db");
    for (const char* suffix : {"", "-wal", "-shm"})
        touch(dbPath + QLatin1String(suffix));
    const Spellings spell(dbPath);
    touch(spell.at("other/sorvan.db"));

    struct Case
    {
        const char* name;
        QString candidate;
        bool own;
    };
    const Case cases[] = {
        {"the file", dbPath, true},
        {"a link to it", spell.at("link.db"), true},
        {"through a link to its folder", spell.throughFolderLink("sorvan.db"), true},
        {"through ..", spell.at("sub/../sorvan.db"), true},
        {"a hard link", spell.at("hard.db"), true},
        {"its -wal", dbPath + QStringLiteral("-wal"), true},
        {"its -shm through a link to its folder", spell.throughFolderLink("sorvan.db-shm"), true},
        {"a -journal not there yet", spell.at("sub/../sorvan.db-journal"), true},
        {"its lock", dbPath + QStringLiteral(".lock"), true},
        {"a backup beside it", spell.at("backup.db"), false},
        {"the same name in another folder", spell.at("other/sorvan.db"), false},
        {"a longer name beside it", spell.at("sorvan.db.pdf"), false},
        {"nothing", QString(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(databaseFiles::isOwnFile(c.candidate, dbPath), c.own) << c.name << ": " << c.candidate.toStdString();
        // The same answer when the shop's file is named through a link.
        EXPECT_EQ(databaseFiles::isOwnFile(c.candidate, spell.at("link.db")), c.own) << c.name << " (db via link)";
    }
}

TEST(OneCopyPerFile, EverySpellingOfThePathFindsTheSameLock)
{
    TestEnv env;
    const QString dbPath = env.documentsDir() + QStringLiteral("/sorvan.db");
    touch(dbPath);
    const Spellings spell(dbPath);
    const auto held = lockDatabaseFile(dbPath);
    ASSERT_TRUE(held);

    for (const QString& other : {spell.at("link.db"), spell.throughFolderLink("sorvan.db"),
                                 spell.at("sub/../sorvan.db"), spell.at("sub/../link.db")}) {
        EXPECT_THROW(lockDatabaseFile(other), DatabaseInUseError) << other.toStdString();
    }
    // A file of its own beside it has a lock of its own.
    EXPECT_TRUE(lockDatabaseFile(spell.at("other/sorvan.db")));
}

TEST(BackupAndRestore, TheShopsOwnFilesAreRefusedByAnySpelling)
{
    TempDatabase db;
    addCustomer("Sara");
    const Spellings spell(db.path());
    ASSERT_TRUE(QFileInfo::exists(db.path() + QStringLiteral("-wal")));

    const QString backups[] = {spell.at("link.db"),
                               spell.at("hard.db"),
                               db.path() + QStringLiteral("-wal"),
                               spell.throughFolderLink("sorvan.db-shm"),
                               spell.at("sub/../sorvan.db-journal"),
                               db.path() + QStringLiteral(".lock")};
    for (const QString& destination : backups)
        EXPECT_ANY_THROW(awaitResult(service().backupTo(destination))) << destination.toStdString();

    const QString sources[] = {spell.at("link.db"), spell.at("hard.db"), db.path() + QStringLiteral("-wal"),
                               spell.throughFolderLink("sorvan.db-shm")};
    for (const QString& source : sources) {
        try {
            awaitResult(service().restoreFrom(source));
            ADD_FAILURE() << "restored from " << source.toStdString();
        } catch (const RestoreError& e) {
            EXPECT_EQ(e.reason(), RestoreError::Reason::SameAsCurrent) << source.toStdString() << ": " << e.what();
        }
    }

    // Nothing was read or replaced: the connection still holds its locks and
    // the file and its journal are whole.
    if (procLocks::available()) {
        EXPECT_GT(procLocks::held(::getpid(), db.path()), 0);
        EXPECT_GT(procLocks::held(::getpid(), db.path() + QStringLiteral("-shm")), 0);
    }
    EXPECT_FALSE(QFileInfo(db.path() + QStringLiteral("-wal")).isSymLink());
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(count("customers"), 1);
    awaitResult(service().closeDb());
    EXPECT_EQ(count("customers"), 1);
}
