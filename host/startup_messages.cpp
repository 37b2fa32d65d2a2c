/*
 * While the QApplication is created, ordinary messages pass to the handler in place before, or to
 * standard error if there was none; a fatal one prints a short explanation with Qt's text and ends
 * the process with exit code 1.
 */
#include "startup_messages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace
{

QtMessageHandler previousHandler = nullptr;

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (previousHandler)
            previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    std::fprintf(stderr,
                 "sorvan: the user interface cannot start: no display could be opened.\n"
                 "sorvan: %s\n",
                 message.toLocal8Bit().constData());
    // Flushed by hand, since _Exit skips exit handlers and stream flushing.
    std::fflush(stderr);
    std::fflush(stdout);
    // Nothing has been built yet that needs tearing down.
    std::_Exit(1);
}

} // namespace

void installStartupMessageHandler()
{
    previousHandler = qInstallMessageHandler(startupMessageHandler);
}

void removeStartupMessageHandler()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}
