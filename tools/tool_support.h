#pragma once
// What the developer tools share: they draw offscreen unless told otherwise,
// read the program's preferences under the program's own name, and report a
// failure on standard error after their name.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace tool
{

// Before the application object: no screen is needed to lay out text and
// pictures.
inline void drawOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
