// The file dialogs never take SQLite's locks away from the shop's file. On
// POSIX systems closing any descriptor of a file drops every lock the process
// holds on it, so a dialog that opens "sorvan.db", its -wal or its -shm to
// guess their type leaves the file unguarded: another SQLite program then
// folds and deletes the journal the program is still writing into, and the
// next sale is lost.
//
// The test starts this same program as a child that holds the shop's file
// like the program does, opens every file dialog of the program over the
// documents folder, waits until the folder is listed and cancels. The parent
// checks /proc/locks, tries a second copy through other spellings of the
// path, lets the sqlite3 shell read the file, has the child store a sale,
// kills it with SIGKILL and looks for the sale on disk.
#include "support/proc_locks.h"
#include "support/shop_builders.h"
#include "support/stored.h"
#include "ui/screens/settings/settings_screen.h"

#include "core/db/data_errors.h"
#include "core/documents/image_service.h"
#include "ui/app/kit_dialog_provider.h"
#include "ui/kit/file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace shop;

namespace
{

const char* const kChildVariable = "SORVAN_DIALOG_LOCKS_DB";

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QFileDialog* openFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// True once the dialog's list has a type for each of `files`: the dialog has
// then done with them whatever it does to tell their type.
bool typed(QFileSystemModel* model, const QStringList& files)
{
    for (const QString& file : files) {
        const QModelIndex index = model->index(file);
        if (!index.isValid() || model->type(index).isEmpty())
            return false;
    }
    return true;
}

// Waits for the dialog `asking` opened, until it has listed the shop's files,
// and cancels it.
template <typename T>
void listAndCancel(QCoro::Task<T> asking, const QString& dbPath)
{
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = openFileDialog()) != nullptr, 10000);
    QCOMPARE(dialog->directory().canonicalPath(), QDir(QFileInfo(dbPath).absolutePath()).canonicalPath());
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model);
    const QStringList files = {dbPath, dbPath + QStringLiteral("-wal"), dbPath + QStringLiteral("-shm")};
    QTRY_VERIFY_WITH_TIMEOUT(typed(model, files), 30000);
    dialog->reject();
    QCoro::waitFor(asking);
}

// Lines the child printed, read until `wanted` is among them.
QByteArray waitForLine(QProcess& child, const QByteArray& wanted)
{
    QByteArray output;
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && child.state() == QProcess::Running) {
        output += child.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith(wanted))
                return line;
        }
        child.waitForReadyRead(500);
    }
    return {};
}

} // namespace

class FileDialogLocksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The child's side: runs only when the parent names the database.
    void childHoldsTheFile()
    {
        const QString path = qEnvironmentVariable(kChildVariable);
        if (path.isEmpty())
            QSKIP("started by locksSurviveEveryDialog");
        DatabaseService& db = service();
        db.setDatabasePath(path);
        FileDialogs::protectDatabase([&db] { return db.getDbPath(); });
        ImageService& images = ImageService::instance();
        images.setDialogProvider(kitDialogProvider());
        const qint64 product = scalar(QStringLiteral("SELECT id FROM products")).toLongLong();
        say("open");

        QTextStream input(stdin);
        for (QString command; input.readLineInto(&command);) {
            if (command == QLatin1String("dialogs")) {
                QWidget window;
                window.show();
                // Every file dialog of the program: the backup, the restore,
                // the logo and product pictures, the receipt's and the
                // labels' PDF, the report's workbook.
                listAndCancel(kitDialogProvider()->saveFile(SettingsScreen::backupSaveRequest(QDate::currentDate())),
                              path);
                listAndCancel(kitDialogProvider()->openFile(SettingsScreen::restoreOpenRequest()), path);
                listAndCancel(images.pickAndCopyImage(), path);
                listAndCancel(FileDialogs::saveFile(&window, QStringLiteral("PDF"), QStringLiteral("receipt.pdf"),
                                                    QStringLiteral("PDF (*.pdf)")),
                              path);
                listAndCancel(FileDialogs::saveFile(&window, QStringLiteral("Excel"), QStringLiteral("report.xlsx"),
                                                    QStringLiteral("Excel (*.xlsx)")),
                              path);
                if (QTest::currentTestFailed())
                    return;
                say("dialogs done");
            } else if (command == QLatin1String("sale")) {
                const qint64 id = sell(sale(100), {line(product, 1, 100)});
                say("sale " + QByteArray::number(id));
            }
        }
    }

    void locksSurviveEveryDialog()
    {
        if (!procLocks::available())
            QSKIP("no /proc/locks to read the locks from");
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        QVERIFY2(!sqlite3.isEmpty(), "the sqlite3 shell is needed (tools/setup-debian.sh installs it)");
        TempDatabase db;
        addProduct("shirt", 100, 60, 50);
        sell(sale(100), {line(scalar(QStringLiteral("SELECT id FROM products")).toLongLong(), 1, 100)});
        awaitResult(service().closeDb());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), db.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childHoldsTheFile")});
        QVERIFY(child.waitForStarted(30000));
        struct Kill
        {
            QProcess& child;
            ~Kill()
            {
                child.kill();
                child.waitForFinished(30000);
            }
        } killAtEnd{child};
        const auto failure = [&child] { return child.readAllStandardError() + child.readAllStandardOutput(); };
        QVERIFY2(!waitForLine(child, "open").isEmpty(), failure().constData());
        const qint64 pid = child.processId();
        const QString shm = db.path() + QStringLiteral("-shm");
        QVERIFY(procLocks::held(pid, db.path()) > 0);
        QVERIFY(procLocks::held(pid, shm) > 0);

        child.write("dialogs\n");
        QVERIFY2(!waitForLine(child, "dialogs done").isEmpty(), failure().constData());
        QVERIFY2(procLocks::held(pid, db.path()) > 0, "the dialogs dropped the locks on sorvan.db");
        QVERIFY2(procLocks::held(pid, shm) > 0, "the dialogs dropped the locks on sorvan.db-shm");

        // A second copy through another spelling of the path is refused.
        const QString folder = QFileInfo(db.path()).absolutePath();
        QVERIFY(QFile::link(db.path(), folder + QStringLiteral("/link.db")));
        for (const QString& other :
             {folder + QStringLiteral("/link.db"), folder + QStringLiteral("/../Documents/sorvan.db")}) {
            service().setDatabasePath(other);
            QVERIFY_THROWS_EXCEPTION(DatabaseInUseError, awaitResult(stored::productCount()));
        }
        service().setDatabasePath(db.path());

        // Another SQLite program reads the file and closes it.
        QProcess reader;
        reader.start(sqlite3, {db.path(), QStringLiteral("SELECT COUNT(*) FROM sales;")});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("1"));

        child.write("sale\n");
        const QByteArray stored = waitForLine(child, "sale ");
        QVERIFY2(!stored.isEmpty(), failure().constData());
        const qint64 id = stored.mid(5).toLongLong();
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(30000));

        QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ?"), {id}).toInt(), 1);
        QCOMPARE(count("sales"), 2);
    }

    // A file of the shop's database chosen in a dialog is refused
    // there: the dialog says why and stays open for another choice.
    void refusesTheShopsOwnFiles_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::newRow("save over the file") << true << QStringLiteral("sorvan.db");
        QTest::newRow("save over its -wal") << true << QStringLiteral("sorvan.db-wal");
        QTest::newRow("open a link to it") << false << QStringLiteral("link.db");
        QTest::newRow("open its -shm") << false << QStringLiteral("sorvan.db-shm");
    }

    void refusesTheShopsOwnFiles()
    {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        TempDatabase db;
        addProduct("shirt", 100, 60, 50);
        const QString folder = QFileInfo(db.path()).absolutePath();
        QFile::link(db.path(), folder + QStringLiteral("/link.db"));
        // Another file: one to open, a new name to save under.
        if (!save)
            QFile(folder + QStringLiteral("/copy.db")).open(QIODevice::WriteOnly);
        FileDialogs::protectDatabase([path = db.path()] { return path; });

        QWidget window;
        window.show();
        auto asking = save ? FileDialogs::saveFile(&window, QStringLiteral("t"), QStringLiteral("backup.db"),
                                                   QStringLiteral("Files (*.db)"))
                           : FileDialogs::openFile(&window, QStringLiteral("t"), QStringLiteral("Files (*.db)"));
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()) != nullptr);
        dialog->selectFile(typed);
        QMetaObject::invokeMethod(dialog, "accept");
        auto* note = dialog->findChild<QMessageBox*>(QStringLiteral("protectedFileNote"));
        QVERIFY(note);
        QTRY_VERIFY(note->isVisible());
        QVERIFY(dialog->isVisible());
        note->accept();

        dialog->selectFile(QStringLiteral("copy.db"));
        QMetaObject::invokeMethod(dialog, "accept");
        QCOMPARE(QCoro::waitFor(asking), folder + QStringLiteral("/copy.db"));
        FileDialogs::protectDatabase({});
    }
};

QTEST_MAIN(FileDialogLocksTest)
#include "test_file_dialog_locks.moc"
