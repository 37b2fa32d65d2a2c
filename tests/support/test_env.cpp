#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

TestEnv::TestEnv()
{
    // The documents folder follows HOME on Linux; point it into the
    // temporary folder so pictures and databases land there.
    qputenv("HOME", m_dir.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("SorvanTest"));
    QCoreApplication::setApplicationName(QStringLiteral("SorvanTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/prefs"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/prefs"));
    QDir().mkpath(documentsDir());
}

QString TestEnv::documentsDir() const
{
    return m_dir.path() + QStringLiteral("/Documents");
}

QString TestEnv::path(const QString& name) const
{
    return m_dir.path() + QLatin1Char('/') + name;
}
