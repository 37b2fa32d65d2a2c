#pragma once
// The root of the view tree: applies the look chosen in the settings to the
// whole application and shows the splash, then the shell for the rest of the
// run.
#include <QString>
#include <QWidget>

class AppShell;
class QStackedLayout;
class SettingsService;
class SplashScreen;

class SorvanApp : public QWidget
{
    Q_OBJECT
public:
    // Reads and follows `settings` (the application's store when null).
    explicit SorvanApp(QWidget* parent = nullptr, SettingsService* settings = nullptr);
    ~SorvanApp() override;

    SettingsService& settings() const;
    // Null until start-up has completed.
    AppShell* shell() const;
    SplashScreen* splash() const;

    // Builds both looks from the stored accent colour, sets isDark() to the
    // stored mode and applies the chosen look to the application. Runs on
    // every change of the settings; does nothing when neither the accent
    // colour nor the mode has changed since the last time.
    void applyTheme();

    // The colour the accent text stands for; #1E88E5 when it cannot be read.
    static QColor accentColor(const QString& text);

Q_SIGNALS:
    // The shell has replaced the splash.
    void started();

private:
    void showShell();

    SettingsService* m_settings = nullptr;
    QStackedLayout* m_stack = nullptr;
    SplashScreen* m_splash = nullptr;
    AppShell* m_shell = nullptr;
    QString m_appliedKey;
};
