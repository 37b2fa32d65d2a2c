#pragma once
// The root of the view tree: applies the look chosen in the settings to the
// whole application and shows the splash, then the shell for the rest of the
// run.
#include "ui/app/app_context.h"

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
    // Reads and follows the context's settings; hands the context to the shell.
    explicit SorvanApp(const AppContext& context, QWidget* parent = nullptr);
    ~SorvanApp() override;

    SettingsService& settings() const;
    // Null until start-up has completed.
    AppShell* shell() const;
    SplashScreen* splash() const;

    // Builds the look of the stored mode from the stored accent colour and
    // applies it to the application. Runs on
    // every change of the settings; does nothing when neither the accent
    // colour nor the mode has changed since the last time.
    void applyTheme();

    // The colour the accent text stands for; the default accent when it
    // cannot be read.
    static QColor accentColor(const QString& text);

Q_SIGNALS:
    // The shell has replaced the splash.
    void started();

private:
    void showShell();

    AppContext m_context;
    QStackedLayout* m_stack = nullptr;
    SplashScreen* m_splash = nullptr;
    AppShell* m_shell = nullptr;
    QString m_appliedKey;
};
