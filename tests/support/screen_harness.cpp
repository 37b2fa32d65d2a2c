/*
 * Builds a window in which one screen can be shown and checked by a widget test. The constructor
 * creates the temporary database first, because HOME is pointed into its folder before the
 * preferences are cleared, the fonts loaded and the light look applied. The destructor resets the
 * dialog hooks and drops the window, then processes pending events before the database member is
 * destroyed. context() assembles an AppContext from the shared services but swaps in a printer
 * service that fails every job and a memory-only credential store, each created once per process
 * and kept until exit. screenshot() and wholeInSight() back checks on what the window actually
 * draws.
 */
#include "support/screen_harness.h"

#include "ui/app/app_entry.h"

#include "core/db/database_service.h"
#include "core/printing/printer_service.h"
#include "core/settings/credential_store.h"
#include "core/settings/settings_service.h"
#include "core/theme/fonts.h"
#include "core/theme/theme.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/message_bar.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

ScreenHarness::ScreenHarness()
{
    // The database must exist first: its environment's folder is where HOME is pointed next.
    m_db = std::make_unique<TempDatabase>();
    // The documents folder follows HOME; keep pictures and backups private.
    qputenv("HOME", QFile::encodeName(m_db->env().path(QString())));
    // Clears whatever preferences an earlier test left, so each harness starts from the defaults.
    QSettings().clear();
    Fonts::load();
    applyLook(false);
    // Hooks set by a previous test would otherwise answer this screen's dialogs.
    Dialogs::resetTestHooks();
    FileDialogs::resetTestHooks();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 820);
    // No margins, so a screen added by show() fills the whole 1200 x 820 window.
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
}

ScreenHarness::~ScreenHarness()
{
    // Resets the hooks the test may have set, so they do not carry into the next test.
    Dialogs::resetTestHooks();
    FileDialogs::resetTestHooks();
    m_window.reset();
    // Events posted while the window was torn down run here, while the database member still
    // exists.
    QApplication::processEvents();
}

void ScreenHarness::show(QWidget* screen)
{
    // The layout reparents the screen into the window, which then owns and deletes it.
    m_window->layout()->addWidget(screen);
    screen->show();
    m_window->show();
    // Fails the test rather than letting later checks run against a window that never appeared.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        QTest::qFail("the test window was never shown", __FILE__, __LINE__);
}

QString ScreenHarness::message() const
{
    // Only a bar currently shown in this window counts; with none the text is empty.
    MessageBar* bar = MessageBar::current(m_window.get());
    return bar ? bar->text() : QString();
}

AppContext ScreenHarness::context(SettingsService* settings, PrinterService* printer, FileDialogProvider* dialogs)
{
    const AppContext shared = sharedAppContext();
    // Lives until exit like the shared services; never the real printers.
    static PrinterService* const noPrinter =
        new PrinterService(nullptr, [](const PrinterConfig&) -> std::unique_ptr<PrinterTransport> {
            throw PrinterError(std::string("no printer in tests"));
        });
    // Never the system's credential store: passwords stay in memory.
    static CredentialStore* const sessionOnly = new CredentialStore(CredentialStore::Backend::Memory);
    // Settings, printer and dialogs fall back to the shared or test services when their pointers
    // are null; credentials are always the memory store.
    return {.db = shared.db,
            .catalogue = shared.catalogue,
            .sales = shared.sales,
            .ledger = shared.ledger,
            .purchases = shared.purchases,
            .reports = shared.reports,
            .settings = settings ? *settings : shared.settings,
            .images = shared.images,
            .pdf = shared.pdf,
            .excel = shared.excel,
            .printer = printer ? *printer : *noPrinter,
            .backups = shared.backups,
            .credentials = *sessionOnly,
            .dialogs = dialogs ? *dialogs : shared.dialogs};
}

void ScreenHarness::applyLook(bool dark)
{
    const AppTheme chosen = AppTheme::build(AppTheme::defaultAccent(), dark);
    // Cairo at 14 pixels becomes the application font before the palette and style sheet;
    // setCurrentTheme then records the chosen theme.
    QFont font(QStringLiteral("Cairo"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    QApplication::setPalette(chosen.qpalette());
    qApp->setStyleSheet(chosen.styleSheet());
    setCurrentTheme(chosen);
}

void ScreenHarness::screenshot(const QString& name) const
{
    const QString folder = qEnvironmentVariable("SORVAN_SCREENSHOTS");
    // Without the variable nothing is saved, and the settle and animation waits are skipped too.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The answers the screen still awaits, then the switches and bars that
    // glide into place: the picture shows where they end.
    settle();
    QWidget* window = m_window.get();
    // Polls until every animation under the window is stopped or the default timeout passes; with
    // no animations all_of is true at once.
    const bool ended = QTest::qWaitFor([window] {
        const QList<QAbstractAnimation*> animations = window->findChildren<QAbstractAnimation*>();
        return std::all_of(animations.begin(), animations.end(),
                           [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Stopped; });
    });
    if (!ended)
        QTest::qFail("an animation of the window never ended", __FILE__, __LINE__);
    // Saved as name plus .png inside the folder, overwriting an earlier picture of that name.
    m_window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    // The data behind the picture, for rendering the same screens elsewhere.
    const QString copy = QDir(folder).filePath(QStringLiteral("demo.db"));
    // The old copy is removed before backupTo writes it, so the folder keeps the data as of the
    // latest picture.
    QFile::remove(copy);
    awaitResult(DatabaseService::instance().backupTo(copy));
}

bool wholeInSight(QWidget* widget, QWidget* window, QString* why)
{
    QString reason;
    // The widget's own rectangle, mapped into each ancestor in turn.
    const QRect own = widget->rect();
    if (!widget->isVisibleTo(window)) {
        reason = QStringLiteral("hidden");
    } else {
        // The first ancestor whose rectangle does not fully contain the mapped one is named.
        // Example: a 100 x 30 button mapped to (0,800) in an 820-high window ends at row 829, past
        // row 819, giving "cut by QWidget (0,800 100x30 within 1200x820)" when the window has no
        // object name.
        for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
            const QRect within(widget->mapTo(outer, own.topLeft()), own.size());
            if (!outer->rect().contains(within)) {
                const QString name = outer->objectName().isEmpty()
                    ? QString::fromLatin1(outer->metaObject()->className())
                    : outer->objectName();
                reason = QStringLiteral("cut by %1 (%2,%3 %4x%5 within %6x%7)")
                             .arg(name)
                             .arg(within.x())
                             .arg(within.y())
                             .arg(within.width())
                             .arg(within.height())
                             .arg(outer->width())
                             .arg(outer->height());
                break;
            }
            // Tested after the containment check, so the window's own rectangle is checked too
            // before the widget counts as whole.
            if (outer == window)
                return true;
        }
        // The walk ran out of parents without meeting window, so the widget lies outside it.
        if (reason.isEmpty())
            reason = QStringLiteral("not in the window");
    }
    // Only written on failure; a true result leaves the caller's text untouched.
    if (why)
        *why = reason;
    return false;
}
