/*
 * Chooses the shop file to open at start from three facts read by factsFor, and places the demo's
 * file beside the shop's.
 */
#include "core/rules/first_start.h"

#include <QDir>
#include <QFileInfo>

namespace firstStart
{

Opening decide(const Facts& facts)
{
    if (facts.demoOpen)
        return Opening::Demo;
    if (facts.shopFileExists || facts.setUpDone)
        return Opening::Shop;
    return Opening::SetUp;
}

Facts factsFor(const QString& shopPath, bool setUpDone, bool demoOpen)
{
    const QFileInfo file(shopPath);
    // isSymLink also counts a dangling link, for which exists() is false.
    return {.shopFileExists = file.exists() || file.isSymLink(), .setUpDone = setUpDone, .demoOpen = demoOpen};
}

QString demoPath(const QString& shopPath)
{
    return QDir::toNativeSeparators(QFileInfo(shopPath).dir().filePath(QStringLiteral("sorvan-demo.db")));
}

} // namespace firstStart
