#pragma once
// What the developer tools share: they draw offscreen unless told otherwise,
// read the program's preferences under the program's own name, and report a
// failure on standard error after their name.
#include "ui/app/sorvan_app.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>

namespace tool
{

// Before the application object: no screen is needed to lay out text and
// pictures.
inline void drawOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Before the application object, for a tool that runs the program's screens:
// preferences, documents folder and caches all go to `home` (a fresh
// temporary folder), never the user's. False when the folder cannot be made.
inline bool usePrivateHome(const QTemporaryDir& home)
{
    if (!home.isValid())
        return false;
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    return QDir().mkpath(home.path() + QStringLiteral("/Documents"));
}

// A window size written "WxH", each side 200 … 8000.
inline std::optional<QSize> parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    const int w = parts.value(0).toInt(&okW);
    const int h = parts.value(1).toInt(&okH);
    if (parts.size() != 2 || !okW || !okH || w < 200 || h < 200 || w > 8000 || h > 8000)
        return std::nullopt;
    return QSize(w, h);
}

// Runs the events for `milliseconds`, so that loads and paints settle, and
// deletes what was left for deletion (a section left behind) as the
// program's own event loop does; processEvents alone keeps it.
inline void settle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
}

// Shows `window`, which sorvanMain has filled, with the pointer kept off it
// (nothing renders in its hover look), and runs its events until the shell
// stands; nullptr when it has not within `timeoutMs`.
inline AppShell* showShell(QWidget& window, int timeoutMs)
{
    auto* root = window.findChild<SorvanApp*>();
    if (!root)
        return nullptr;
    QCursor::setPos(-1000, -1000);
    window.show();
    QDeadlineTimer deadline(timeoutMs);
    while (!root->shell() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return root->shell();
}

// After the application object: preferences and folders are the program's.
inline void nameAsTheProgram()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvan"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvan"));
}

inline void fail(const char* toolName, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", toolName, message.toLocal8Bit().constData());
}

// A parser with the tool's description and --help.
inline void describe(QCommandLineParser& parser, const QString& description)
{
    parser.setApplicationDescription(description);
    parser.addHelpOption();
}

// --db of a tool that reads a shop's file and never changes it.
inline QCommandLineOption readOnlyDatabaseOption()
{
    return {QStringLiteral("db"), QStringLiteral("Database file (opened read-only)."), QStringLiteral("PATH")};
}

// --currency, the word after amounts instead of the preferences' one.
inline QCommandLineOption currencyOption()
{
    return {QStringLiteral("currency"), QStringLiteral("The currency word."), QStringLiteral("TEXT")};
}

// True when a file stands at `path`; else says so after the tool's name.
inline bool databaseExists(const char* toolName, const QString& path)
{
    if (QFileInfo(path).isFile())
        return true;
    fail(toolName, QStringLiteral("no database at ") + path);
    return false;
}

} // namespace tool
