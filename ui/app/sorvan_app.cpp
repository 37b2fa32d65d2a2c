#include "ui/app/sorvan_app.h"

#include "core/base/helpers.h"
#include "core/db/backup_service.h"
#include "core/settings/settings_service.h"
#include "core/theme/theme.h"
#include "ui/screens/screen_registry.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/splash_screen.h"

#include <QApplication>
#include <QStackedLayout>
#include <QTimer>
#include <QToolTip>

SorvanApp::SorvanApp(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("sorvan_app"));
    applyTheme();

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_splash = new SplashScreen(this);
    m_stack->addWidget(m_splash);

    connect(&m_context.settings, &SettingsService::changed, this, &SorvanApp::applyTheme);

    // Start-up is complete once the root exists; the shell is built on the
    // next turn of the event loop so the splash can show while it builds.
    QTimer::singleShot(0, this, &SorvanApp::showShell);
}

SorvanApp::~SorvanApp() = default;

SettingsService& SorvanApp::settings() const
{
    return m_context.settings;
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
    return AppTheme::defaultAccent();
}

void SorvanApp::applyTheme()
{
    const QString accentText = m_context.settings.get(settings::kPrimaryColor);
    const bool dark = m_context.settings.isDarkMode();
    const QString key = accentText + (dark ? QStringLiteral("/dark") : QStringLiteral("/light"));
    if (key == m_appliedKey)
        return;
    m_appliedKey = key;

    const AppTheme chosen = AppTheme::build(accentColor(accentText), dark);

    QFont font(QStringLiteral("Cairo"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    QApplication::setPalette(chosen.qpalette());
    QToolTip::setPalette(chosen.qpalette());
    // The sheet dresses the window that holds the application and all it owns
    // (pages, the message bar, menus, tool tips). Set on the application it
    // would also reach Qt's own dialogs, which keep the platform look.
    window()->setStyleSheet(chosen.styleSheet());
    setCurrentTheme(chosen);
}

void SorvanApp::showShell()
{
    if (m_shell)
        return;
    m_shell = new AppShell(m_context.settings, ScreenRegistry::shellSections(m_context), this);
    m_stack->addWidget(m_shell);
    m_stack->setCurrentWidget(m_shell);
    // The splash has done its part; its animations stop with it.
    m_stack->removeWidget(m_splash);
    m_splash->deleteLater();
    m_splash = nullptr;
    // Scheduled copies start with the shell; one missed while the program
    // was closed is taken now.
    m_context.backups.start();
    Q_EMIT started();
}
