#include "ui/app/sorvan_app.h"

#include "core/base/helpers.h"
#include "core/db/backup_service.h"
#include "core/db/database_files.h"
#include "core/db/database_service.h"
#include "core/db/demo_shop.h"
#include "core/settings/credential_store.h"
#include "core/settings/settings_service.h"
#include "core/theme/theme.h"
#include "ui/kit/buttons.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/page_stack.h"
#include "ui/screens/screen_registry.h"
#include "ui/screens/settings/shop_set_up_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/demo_band.h"
#include "ui/shell/offline_band.h"
#include "ui/shell/splash_screen.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <exception>

namespace
{

// After the window's title while the demo shop is open.
const QString kDemoMark = QStringLiteral(" — متجر تجريبي");
const QString kDemoFailed = QStringLiteral("تعذّر فتح المتجر التجريبي: ");

// The same made-up shop every time it is written.
constexpr quint64 kDemoSeed = 1;

// The demo's file and what SQLite and the program keep beside it.
void removeDemoFiles(const QString& path)
{
    for (const QString& file : databaseFiles::ownFiles(path))
        QFile::remove(file);
}

} // namespace

SorvanApp::SorvanApp(const AppContext& context, QWidget* parent, Start start)
    : QWidget(parent)
    , m_context(context)
    , m_start(start)
    , m_shopPath(context.db.getDbPath())
{
    setObjectName(QStringLiteral("sorvan_app"));
    applyTheme();

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_splash = new SplashScreen(this);
    m_stack->addWidget(m_splash);

    connect(&m_context.settings, &SettingsService::changed, this, &SorvanApp::applyTheme);

    // Start-up is complete once the root exists; what follows the splash is
    // built on the next turn of the event loop so the splash can show while
    // it builds.
    QTimer::singleShot(0, this, &SorvanApp::begin);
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

ShopSetUpScreen* SorvanApp::setUp() const
{
    return m_setUp;
}

DemoBand* SorvanApp::demoBand() const
{
    return m_band;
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

void SorvanApp::begin()
{
    if (m_start == Start::Shop) {
        showShell();
        return;
    }
    openChosen();
}

QCoro::Task<void> SorvanApp::openChosen()
{
    QPointer<SorvanApp> self(this);
    DatabaseService& db = m_context.db;
    const SettingsService& stored = m_context.settings;
    DatabaseTarget target = stored.databaseTarget();
    if (target.isServer()) {
        // A shop's server has no set-up or demo of this PC's own.
        auto reading = m_context.credentials.readPassword(target.server);
        const CredentialStore::Found found = co_await reading;
        if (!self)
            co_return;
        target.server.password = found.password;
        db.setTarget(target);
        showShell();
        co_return;
    }
    // The shop's file is till "A" whatever till this PC is on a server.
    DatabaseTarget file;
    file.filePath = m_shopPath;
    db.setTarget(file);
    open(firstStart::decide(
        firstStart::factsFor(m_shopPath, stored.get(settings::kShopSetUpDone), stored.get(settings::kDemoShopOpen))));
}

void SorvanApp::open(firstStart::Opening opening)
{
    switch (opening) {
    case firstStart::Opening::SetUp:
        showSetUp();
        break;
    case firstStart::Opening::Demo:
        openDemo(true);
        break;
    case firstStart::Opening::Shop:
        showShell();
        break;
    }
}

void SorvanApp::showSetUp()
{
    m_setUp = new ShopSetUpScreen(m_context, this);
    connect(m_setUp, &ShopSetUpScreen::shopReady, this, &SorvanApp::showShell);
    connect(m_setUp, &ShopSetUpScreen::demoChosen, this, [this] { openDemo(false); });
    replaceView(m_setUp);
    Q_EMIT setUpShown();
}

void SorvanApp::showShell()
{
    m_shellHost = new QWidget(this);
    m_shellHost->setObjectName(QStringLiteral("shellHost"));
    auto* column = new QVBoxLayout(m_shellHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_shell = new AppShell(m_context.settings, ScreenRegistry::shellSections(m_context, [this] { switchDatabase(); }),
                           m_shellHost);
    column->addWidget(m_shell, 1);
    if (m_demoOpen) {
        // Made after the shell, so that it comes last in the Tab order and
        // the window's first keyboard goes to the shell, not to leaving.
        // Over the top of the window, so that pages leave it in sight too.
        m_band = new DemoBand(window());
        m_band->show();
        connect(m_band, &DemoBand::leaveRequested, this, [this] { leaveDemo(); });
    }
    if (!m_offline) {
        // One for the run, over every shell: it follows the database.
        m_offline = new OfflineBand(window(), m_context.db);
        connect(m_offline, &OfflineBand::offlineChanged, this, &SorvanApp::keepBandsClear);
    }
    keepBandsClear();
    replaceView(m_shellHost);
    markWindow();
    // Scheduled copies start with the real shop's shell; one missed while
    // the program was closed is taken now. The demo is never copied.
    if (!m_demoOpen && !m_context.backups.isStarted())
        m_context.backups.start();
    Q_EMIT started();
}

void SorvanApp::keepBandsClear()
{
    int top = m_band ? m_band->height() : 0;
    if (m_offline) {
        m_offline->setTop(top);
        if (m_offline->isOffline())
            top += m_offline->height();
    }
    // The shell starts below them. (The stack of views lays its current
    // view over its whole rect, margins or not.)
    if (m_shellHost)
        m_shellHost->layout()->setContentsMargins(0, top, 0, 0);
    PageStack::keepTopClear(window(), top);
}

void SorvanApp::replaceView(QWidget* view)
{
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
    // What showed before has done its part; the splash's animations stop
    // with it. Deleted later: the set-up may be the sender.
    for (int i = m_stack->count() - 1; i >= 0; --i) {
        QWidget* old = m_stack->widget(i);
        if (old == view)
            continue;
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (view != m_splash)
        m_splash = nullptr;
    if (view != m_setUp)
        m_setUp = nullptr;
}

void SorvanApp::markWindow()
{
    QWidget* frame = window();
    QString title = frame->windowTitle();
    if (title.endsWith(kDemoMark))
        title.chop(kDemoMark.size());
    frame->setWindowTitle(m_demoOpen ? title + kDemoMark : title);
}

QCoro::Task<void> SorvanApp::openDemo(bool keepFile)
{
    if (m_switching || m_demoOpen)
        co_return;
    m_switching = true;
    QPointer<SorvanApp> self(this);
    QPointer<KitButton> button = m_setUp ? m_setUp->demoButton() : nullptr;
    if (button)
        button->setBusy(true);
    const QString demo = firstStart::demoPath(m_shopPath);
    SettingsService& stored = m_context.settings;
    try {
        if (!keepFile || !QFileInfo::exists(demo)) {
            // Written off the window's thread; the failure comes back whole.
            QFuture<std::exception_ptr> writing = QtConcurrent::run([demo]() -> std::exception_ptr {
                try {
                    demoShop::write(demo, demoShop::small(), demoShop::small().days, kDemoSeed);
                } catch (...) {
                    return std::current_exception();
                }
                return nullptr;
            });
            const std::exception_ptr failure = co_await writing;
            if (failure)
                std::rethrow_exception(failure);
        }
        stored.save(SettingsChanges().set(settings::kDemoShopOpen, true));
    } catch (const std::exception& e) {
        failures::logFailure(e, "opening the demo shop");
        if (!self)
            co_return;
        m_switching = false;
        if (button)
            button->setBusy(false);
        if (!m_setUp)
            showSetUp();
        showMessage(m_setUp, kDemoFailed + failures::reasonInArabic(e, "opening the demo shop"));
        Q_EMIT demoFailed();
        co_return;
    }
    if (!self)
        co_return;
    // The real file is neither opened nor created while the demo runs.
    m_context.db.setDatabasePath(demo);
    m_demoOpen = true;
    m_switching = false;
    showShell();
}

QCoro::Task<bool> SorvanApp::dropShell(const char* closing)
{
    // The pages open over the shell close first; one that may not be left
    // now (a sale being stored) keeps everything as it is.
    const QList<Page*> pages = window()->findChildren<Page*>(Qt::FindDirectChildrenOnly);
    for (auto it = pages.crbegin(); it != pages.crend(); ++it)
        (*it)->goBack();
    for (Page* page : pages) {
        if (!page->isFinished())
            co_return false;
    }
    m_switching = true;
    QPointer<SorvanApp> self(this);
    DatabaseService& db = m_context.db;

    // The screens go first, so that nothing they start reads the database
    // once it is closed; the reads they started before run first.
    QPointer<QWidget> old = m_shellHost;
    QPointer<DemoBand> band = m_band;
    m_shellHost = nullptr;
    m_shell = nullptr;
    m_band = nullptr;
    if (band)
        band->hide();
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->removeWidget(old);
    old->hide();
    // Out of the click (the band's button, the settings' save) before its
    // shell goes.
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    delete old.data();
    delete band.data();
    try {
        auto closingDb = db.closeDb();
        co_await closingDb;
    } catch (const std::exception& e) {
        failures::logFailure(e, closing);
    }
    if (!self)
        co_return false;
    keepBandsClear();
    co_return true;
}

QCoro::Task<void> SorvanApp::leaveDemo()
{
    if (m_switching || !m_demoOpen)
        co_return;
    QPointer<SorvanApp> self(this);
    SettingsService& stored = m_context.settings;
    const QString demo = m_context.db.getDbPath();
    auto dropping = dropShell("closing the demo shop");
    const bool dropped = co_await dropping;
    if (!self || !dropped)
        co_return;
    removeDemoFiles(demo);
    m_demoOpen = false;
    m_switching = false;
    markWindow();
    try {
        stored.save(SettingsChanges().set(settings::kDemoShopOpen, false));
    } catch (const std::exception& e) {
        // The next start opens a new demo; the shop's file stays untouched.
        failures::logFailure(e, "leaving the demo shop");
    }
    openChosen();
}

QCoro::Task<void> SorvanApp::switchDatabase()
{
    if (m_switching)
        co_return;
    if (m_demoOpen) {
        leaveDemo();
        co_return;
    }
    QPointer<SorvanApp> self(this);
    auto dropping = dropShell("closing the database");
    const bool dropped = co_await dropping;
    if (!self || !dropped)
        co_return;
    m_switching = false;
    openChosen();
}
