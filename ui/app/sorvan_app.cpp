#include "ui/app/sorvan_app.h"

#include "core/base/helpers.h"
#include "core/db/backup_service.h"
#include "core/db/database_files.h"
#include "core/db/database_service.h"
#include "core/db/demo_shop.h"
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
    const SettingsService& stored = m_context.settings;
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
    m_shell = new AppShell(m_context.settings, ScreenRegistry::shellSections(m_context), m_shellHost);
    column->addWidget(m_shell, 1);
    if (m_demoOpen) {
        // Made after the shell, so that it comes last in the Tab order and
        // the window's first keyboard goes to the shell, not to leaving.
        // Over the top of the window, so that pages leave it in sight too.
        m_band = new DemoBand(window());
        m_band->show();
        // The shell starts below it. (The stack of views lays its current
        // view over its whole rect, margins or not.)
        column->setContentsMargins(0, m_band->height(), 0, 0);
        connect(m_band, &DemoBand::leaveRequested, this, [this] { leaveDemo(); });
    }
    replaceView(m_shellHost);
    markWindow();
    // Scheduled copies start with the real shop's shell; one missed while
    // the program was closed is taken now. The demo is never copied.
    if (!m_demoOpen && !m_context.backups.isStarted())
        m_context.backups.start();
    Q_EMIT started();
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

QCoro::Task<void> SorvanApp::leaveDemo()
{
    if (m_switching || !m_demoOpen)
        co_return;
    // The pages open over the demo close first; one that may not be left
    // now (a sale being stored) keeps the demo open.
    const QList<Page*> pages = window()->findChildren<Page*>(Qt::FindDirectChildrenOnly);
    for (auto it = pages.crbegin(); it != pages.crend(); ++it)
        (*it)->goBack();
    for (Page* page : pages) {
        if (!page->isFinished())
            co_return;
    }
    m_switching = true;
    QPointer<SorvanApp> self(this);
    DatabaseService& db = m_context.db;
    SettingsService& stored = m_context.settings;
    const QString demo = db.getDbPath();

    // The demo's screens go first, so that nothing they start reads the
    // file once it is closed; the reads they started before run first.
    QPointer<QWidget> old = m_shellHost;
    QPointer<DemoBand> band = m_band;
    m_shellHost = nullptr;
    m_shell = nullptr;
    m_band = nullptr;
    band->hide();
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->removeWidget(old);
    old->hide();
    // Out of the click on the band's button before its shell goes.
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    delete old.data();
    delete band.data();
    try {
        auto closing = db.closeDb();
        co_await closing;
    } catch (const std::exception& e) {
        failures::logFailure(e, "closing the demo shop");
    }
    if (!self)
        co_return;
    removeDemoFiles(demo);
    db.setDatabasePath(m_shopPath);
    m_demoOpen = false;
    m_switching = false;
    markWindow();
    try {
        stored.save(SettingsChanges().set(settings::kDemoShopOpen, false));
    } catch (const std::exception& e) {
        // The next start opens a new demo; the shop's file stays untouched.
        failures::logFailure(e, "leaving the demo shop");
    }
    open(
        firstStart::decide(firstStart::factsFor(m_shopPath, stored.get(settings::kShopSetUpDone), /*demoOpen=*/false)));
}
