#include "sorvan_app.h"

#include "services/settings_service.h"
#include "utils/helpers.h"
#include "utils/theme.h"
#include "widgets/app_shell.h"
#include "widgets/splash_screen.h"

#include <QApplication>
#include <QStackedLayout>
#include <QTimer>

namespace
{

const QString kDefaultAccent = QStringLiteral("#1E88E5");

} // namespace

SorvanApp::SorvanApp(QWidget* parent, SettingsService* settings)
    : QWidget(parent)
    , m_settings(settings ? settings : &SettingsService::instance())
{
    setObjectName(QStringLiteral("sorvan_app"));
    applyTheme();

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_splash = new SplashScreen(this);
    m_stack->addWidget(m_splash);

    connect(m_settings, &SettingsService::changed, this, &SorvanApp::applyTheme);

    // Start-up is complete once the root exists; the shell is built on the
    // next turn of the event loop so the splash can show while it builds.
    QTimer::singleShot(0, this, &SorvanApp::showShell);
}

SorvanApp::~SorvanApp() = default;

SettingsService& SorvanApp::settings() const
{
    return *m_settings;
}

AppShell* SorvanApp::shell() const
{
    return m_shell;
}

SplashScreen* SorvanApp::splash() const
{
    return m_splash;
}

QColor SorvanApp::accentColor(const QString& text)
{
    if (const auto color = helpers::hexToColor(text))
        return *color;
    return *helpers::hexToColor(kDefaultAccent);
}

void SorvanApp::applyTheme()
{
    const QString accentText = m_settings->primaryColor();
    const bool dark = m_settings->isDarkMode();
    const QString key = accentText + (dark ? QStringLiteral("/dark") : QStringLiteral("/light"));
    if (key == m_appliedKey)
        return;
    m_appliedKey = key;

    // The builder sets isDark() for the look it builds; the stored mode is
    // assigned last, and that is what the screens read.
    const QColor accent = accentColor(accentText);
    const AppTheme light = AppTheme::build(accent, false);
    const AppTheme darkTheme = AppTheme::build(accent, true);
    setIsDark(dark);
    const AppTheme& chosen = dark ? darkTheme : light;

    QFont font(QStringLiteral("Cairo"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    QApplication::setPalette(chosen.qpalette());
    qApp->setStyleSheet(chosen.styleSheet());
    setCurrentTheme(chosen);
}

void SorvanApp::showShell()
{
    if (m_shell)
        return;
    m_shell = new AppShell(this, m_settings);
    m_stack->addWidget(m_shell);
    m_stack->setCurrentWidget(m_shell);
    // The splash has done its part; its animations stop with it.
    m_stack->removeWidget(m_splash);
    m_splash->deleteLater();
    m_splash = nullptr;
    Q_EMIT started();
}
