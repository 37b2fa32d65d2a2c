// Opens the program on a shop's file, offscreen, and visits every section of
// the sidebar and the settings page one after the other, as a user clicking
// down the sidebar would. After each screen has loaded it prints the process's
// resident memory (VmRSS) and its peak so far (VmHWM), from /proc/self/status.
// A dialog a screen opens on its own (the dashboard's low-stock alert) is
// measured open, then closed before the next screen.
//
// The program opens the file as it always does, and may write to it (its
// running figures): give it a copy.
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "ui/app/app_entry.h"
#include "ui/kit/page_stack.h"
#include "ui/screens/screen_registry.h"
#include "ui/shell/app_shell.h"

#include "tool_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <optional>

namespace
{

constexpr const char* kToolName = "screen-memory";

struct Memory
{
    qint64 residentKb = 0;
    qint64 peakKb = 0;
};

// VmRSS and VmHWM of this process, in kB; zeros where /proc is not there.
Memory readMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    Memory memory;
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto value = [&line] { return line.mid(6).trimmed().split(' ').value(0).toLongLong(); };
        if (line.startsWith("VmRSS:"))
            memory.residentKb = value();
        else if (line.startsWith("VmHWM:"))
            memory.peakKb = value();
    }
    return memory;
}

void report(const QString& what)
{
    const Memory memory = readMemory();
    std::printf("%-20s %8.1f MB %8.1f MB %8lld\n", qPrintable(what), memory.residentKb / 1024.0, memory.peakKb / 1024.0,
                static_cast<long long>(QApplication::allWidgets().size()));
    std::fflush(stdout);
}

// The dialogs standing open (a screen's own alert), inside the window or
// as windows of their own.
QList<QDialog*> openDialogs(QWidget* window)
{
    QList<QDialog*> open;
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible())
            open << dialog;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog && dialog->isVisible() && !open.contains(dialog))
            open << dialog;
    }
    return open;
}

} // namespace

int main(int argc, char** argv)
{
    // A private home: preferences, documents folder and caches all go there.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/screen-memory-XXXXXX"));
    if (!tool::usePrivateHome(home)) {
        tool::fail(kToolName, QStringLiteral("cannot create a temporary folder"));
        return 1;
    }
    tool::drawOffscreen();

    QApplication app(argc, argv);
    tool::nameAsTheProgram();

    QCommandLineParser parser;
    tool::describe(parser,
                   QStringLiteral("Visits every screen of Sorvan on a shop's file and prints the resident "
                                  "memory after each (a copy of the file: the program may write to it)."));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("The shop's file (a copy)."),
                                   QStringLiteral("path"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"),
                                     QStringLiteral("1366x768"));
    const QCommandLineOption waitOpt(QStringLiteral("wait"),
                                     QStringLiteral("Milliseconds each screen is given to load."), QStringLiteral("ms"),
                                     QStringLiteral("3000"));
    const QCommandLineOption roundsOpt(QStringLiteral("rounds"),
                                       QStringLiteral("Times the sidebar is walked down (memory that keeps growing "
                                                      "from one round to the next is held, not cached)."),
                                       QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({dbOpt, sizeOpt, waitOpt, roundsOpt});
    parser.process(app);

    const auto size = tool::parseSize(parser.value(sizeOpt));
    bool waitOk = false;
    const int wait = parser.value(waitOpt).toInt(&waitOk);
    bool roundsOk = false;
    const int rounds = parser.value(roundsOpt).toInt(&roundsOk);
    if (!parser.isSet(dbOpt) || !size || !waitOk || wait < 0 || !roundsOk || rounds < 1) {
        tool::fail(kToolName, QStringLiteral("bad arguments; see --help"));
        return 2;
    }
    const QString db = QFileInfo(parser.value(dbOpt)).absoluteFilePath();
    if (!tool::databaseExists(kToolName, db))
        return 1;

    const AppContext context = sharedAppContext();
    context.db.setDatabasePath(db);
    std::printf("%-20s %11s %11s %8s\n", "after", "VmRSS", "VmHWM", "widgets");
    report(QStringLiteral("start"));

    QWidget window;
    window.resize(*size);
    if (!sorvanMain(&window, {}))
        return 1;
    AppShell* shell = tool::showShell(window, 60000);
    if (!shell) {
        tool::fail(kToolName, QStringLiteral("the shell did not start"));
        return 1;
    }

    QStringList names;
    for (const ScreenRegistry::Entry& entry : ScreenRegistry::entries()) {
        if (entry.isSection())
            names << entry.name;
    }
    for (int round = 1; round <= rounds; ++round) {
        for (int index = 0; index < shell->sectionCount(); ++index) {
            shell->setCurrentIndex(index);
            tool::settle(wait);
            const QString what = names.value(index);
            const QList<QDialog*> dialogs = openDialogs(&window);
            if (dialogs.isEmpty()) {
                report(what);
                continue;
            }
            // Measured open, then closed as the user would before going on.
            report(what + QStringLiteral(" + alert"));
            for (QDialog* dialog : dialogs)
                dialog->reject();
            tool::settle(wait / 4);
            report(what + QStringLiteral(", closed"));
        }
        auto settings = shell->openSettings();
        tool::settle(wait);
        report(QStringLiteral("settings"));
        if (auto* page = qobject_cast<Page*>(PageStack::topPage(shell)))
            page->goBack();
        tool::settle(wait / 4);
        // The next round starts on the dashboard again.
        shell->setCurrentIndex(0);
    }
    QPixmapCache::clear();
    tool::settle(wait / 4);
    report(QStringLiteral("end"));
    return 0;
}
