#pragma once
// What the developer tools share: they draw offscreen unless told otherwise,
// read the program's preferences under the program's own name, and report a
// failure on standard error after their name.
#include <QCoreApplication>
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

} // namespace tool
