#pragma once
// The root of the view tree: applies the look chosen in the settings to the
// whole application and shows the splash, then the shell for the rest of the
// run. Started as the program, it first decides which shop to open: a new
// shop's set-up (with the demo offered), the demo shop in its own file under
// a band that leaves it, or the shop's own file; or, chosen in the settings,
// a shop's server, under a band while it does not answer.
#include "core/rules/first_start.h"
#include "ui/app/app_context.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class AppShell;
class DemoBand;
class OfflineBand;
class QStackedLayout;
class SettingsService;
class ShopSetUpScreen;
class SplashScreen;

class SorvanApp : public QWidget
{
    Q_OBJECT
public:
    enum class Start
    {
        Shop, // the shell over the context's file (tests, tools)
        Guided, // the program: the first start's decision (core/rules/first_start.h)
    };

    // Reads and follows the context's settings; hands the context to the shell.
    explicit SorvanApp(const AppContext& context, QWidget* parent = nullptr, Start start = Start::Shop);
    ~SorvanApp() override;

    SettingsService& settings() const;
    // Null until start-up has completed.
    AppShell* shell() const;
    SplashScreen* splash() const;
    // The set-up while it shows; null otherwise.
    ShopSetUpScreen* setUp() const;
    // The band across the top of the window while the demo shop is open; null otherwise.
    DemoBand* demoBand() const;
    bool isDemoOpen() const { return m_demoOpen; }
    // The shop's own file; the demo's file lies beside it.
    QString shopPath() const { return m_shopPath; }

    // Opens the demo shop: a fresh file written unless `keepFile` and one is
    // there, then the shell over it. A failure is shown on the set-up.
    QCoro::Task<void> openDemo(bool keepFile);
    // Closes the demo, removes its file and opens the real shop (the set-up
    // when it was never done), on the database the settings choose.
    QCoro::Task<void> leaveDemo();
    // Closes the database in use and opens the one the settings now choose
    // (the demo is left first) under a new shell. Nothing changes while a
    // page may not be left (a sale being stored).
    QCoro::Task<void> switchDatabase();
    // The band across the top while the shop's server does not answer; null
    // before the first shell.
    OfflineBand* offlineBand() const { return m_offline; }

    // Builds the look of the stored mode from the stored accent colour and
    // applies it to the application. Runs on
    // every change of the settings; does nothing when neither the accent
    // colour nor the mode has changed since the last time.
    void applyTheme();

    // The colour the accent text stands for; the default accent when it
    // cannot be read.
    static QColor accentColor(const QString& text);

Q_SIGNALS:
    // The shell has replaced the splash (or the set-up).
    void started();
    // The set-up has replaced the splash.
    void setUpShown();
    // The demo shop could not be opened (the reason is on screen).
    void demoFailed();

private:
    void begin();
    // The database the settings choose: a shop's server with the password
    // from the credential store, or the shop's file by the first start's
    // decision.
    QCoro::Task<void> openChosen();
    void open(firstStart::Opening opening);
    // The pages and the shell go and the database is closed; false when a
    // page may not be left now.
    QCoro::Task<bool> dropShell(const char* closing);
    // The shell and the pages start below the bands across the top.
    void keepBandsClear();
    void showSetUp();
    void showShell();
    // Puts `view` on top and lets the splash, the set-up or an old shell go.
    void replaceView(QWidget* view);
    void markWindow();

    AppContext m_context;
    Start m_start;
    QString m_shopPath;
    QStackedLayout* m_stack = nullptr;
    SplashScreen* m_splash = nullptr;
    ShopSetUpScreen* m_setUp = nullptr;
    QWidget* m_shellHost = nullptr; // holds the shell
    DemoBand* m_band = nullptr;
    OfflineBand* m_offline = nullptr;
    AppShell* m_shell = nullptr;
    bool m_demoOpen = false;
    bool m_switching = false;
    QString m_appliedKey;
};
