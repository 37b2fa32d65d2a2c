// The program the user starts: one window that holds the application.
#include "host_arguments.h"
#include "host_window.h"
#include "startup_messages.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <cstdio>
#include <io.h>
#include <ios>

namespace
{

// Output goes to the console the program was started from; under a debugger
// without one, a new console is opened.
void attachConsole()
{
    bool haveConsole = AttachConsole(ATTACH_PARENT_PROCESS);
    if (!haveConsole && IsDebuggerPresent())
        haveConsole = AllocConsole();
    if (!haveConsole)
        return;
    FILE* stream = nullptr;
    if (_fileno(stdout) < 0 || _get_osfhandle(_fileno(stdout)) < 0)
        freopen_s(&stream, "CONOUT$", "w", stdout);
    if (_fileno(stderr) < 0 || _get_osfhandle(_fileno(stderr)) < 0) {
        if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
            _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
}

} // namespace
#endif

int main(int argc, char** argv)
{
#ifdef Q_OS_WIN
    attachConsole();
#elif defined(Q_OS_LINUX)
    // Without TZ, glibc looks at /etc/localtime again for every local-time
    // conversion; naming it once halves the time of reading long lists.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvan"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvan"));

    installStartupMessageHandler();
    QApplication app(argc, argv);
    removeStartupMessageHandler();

    return runHost(hostArguments(argc, argv));
}
