/*
 * Runs the single top-level window: when shown it takes its place from the placement saved at the
 * last close and the free areas of the screens now present. Closing saves that place through the
 * settings and emits closed(), which runHost turns into leaving the event loop. On Windows the
 * title bar's dark or light mode follows the system apps theme on each show and on theme-related
 * messages.
 */
#include "host_window.h"

#include "core/settings/settings_service.h"
#include "ui/app/app_entry.h"
#include "ui/kit/failure_reason.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <qt_windows.h>
#endif

namespace
{

#ifdef Q_OS_WIN
// The title bar follows the Windows apps theme ("AppsUseLightTheme"), not the
// application's own light or dark setting. Without the value it stays as is.
void applyTitleBarTheme(HWND window)
{
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return;
    // A stored zero means the apps theme is dark; the attribute takes a BOOL, so TRUE turns the
    // dark title bar on and FALSE off.
    const BOOL dark = value == 0 ? TRUE : FALSE;
    constexpr DWORD kImmersiveDarkMode = 20;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark));
}
#endif

} // namespace

HostWindow::HostWindow(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Sorvan"));
    setGeometry(10, 10, 1400, 900);
    setMinimumSize(kMinimumSize);
}

bool HostWindow::opensMaximised(const QRect& available)
{
    // Example: a free area of 1366 x 728 is narrower than 1400, so the window opens maximised;
    // 1920 x 1040 holds 1400 x 900 and does not.
    return available.width() < kPreferredSize.width() || available.height() < kPreferredSize.height();
}

QRect HostWindow::placementOn(const QRect& available)
{
    // An invalid area, or one too small for the preferred size, comes back unchanged as the
    // window's normal geometry.
    if (!available.isValid() || opensMaximised(available))
        return available;
    QRect placed(QPoint(0, 0), kPreferredSize);
    // Example: on a free area at (0, 0) of 1920 x 1040 the window lands at (260, 70) with size
    // 1400 x 900.
    placed.moveCenter(available.center());
    return placed;
}

HostWindow::Placement HostWindow::placementFor(const std::optional<Placement>& kept, const QList<QRect>& screens,
                                               const QRect& available)
{
    // A kept geometry below the minimum size is ignored outright and the first-start placement is
    // used.
    if (kept && kept->geometry.width() >= kMinimumSize.width() && kept->geometry.height() >= kMinimumSize.height()) {
        for (const QRect& screen : screens) {
            if (screen.contains(kept->geometry))
                return *kept;
        }
        if (kept->maximised) {
            // Its normal place no longer fits there: maximised all the same,
            // with a normal place that does.
            for (const QRect& screen : screens) {
                // The screen holding the centre of the old normal place is chosen; the window
                // reopens maximised there even when it has room.
                if (screen.contains(kept->geometry.center()))
                    return {placementOn(screen), true};
            }
        }
    }
    return {placementOn(available), opensMaximised(available)};
}

namespace
{

std::optional<HostWindow::Placement> keptPlacement(const SettingsService& settings)
{
    const QRect geometry(settings.get(settings::kWindowLeft), settings.get(settings::kWindowTop),
                         settings.get(settings::kWindowWidth), settings.get(settings::kWindowHeight));
    if (geometry.width() <= 0 || geometry.height() <= 0)
        return std::nullopt;
    return HostWindow::Placement{geometry, settings.get(settings::kWindowMaximised)};
}

} // namespace

void HostWindow::showOnScreen()
{
    // Before the window has a screen the primary one is used; with no screen at all the free area
    // is an invalid rect.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = shown ? shown->availableGeometry() : QRect();
    QList<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens())
        screens.append(each->availableGeometry());
    // Without any screen area there is nothing to place against, so the window shows at its
    // constructed geometry.
    if (!available.isValid() && screens.isEmpty()) {
        show();
        return;
    }
    const Placement placement = placementFor(keptPlacement(SettingsService::instance()), screens, available);
    // Geometry is set before showMaximized so that restoring down returns to the placement's
    // normal rect.
    setGeometry(placement.geometry);
    if (placement.maximised)
        showMaximized();
    else
        show();
}

void HostWindow::keepPlacement()
{
    // The normal place of a maximised window, so that it comes back there
    // when it is restored down after the next start.
    const QRect geometry = isMaximized() || isFullScreen() ? normalGeometry() : this->geometry();
    if (!geometry.isValid())
        return;
    try {
        SettingsService::instance().save(SettingsChanges()
                                             .set(settings::kWindowLeft, geometry.x())
                                             .set(settings::kWindowTop, geometry.y())
                                             .set(settings::kWindowWidth, geometry.width())
                                             .set(settings::kWindowHeight, geometry.height())
                                             .set(settings::kWindowMaximised, isMaximized()));
    } catch (const std::exception& e) {
        // The program is ending: the next start opens as a first one does.
        failures::logFailure(e, "keeping the window's place");
    }
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    // The base handler runs first; if the close was ignored nothing is saved and closed() is not
    // emitted.
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // A hidden window saves nothing, leaving the earlier kept placement in the settings.
    if (isVisible())
        keepPlacement();
    Q_EMIT closed();
}

#ifdef Q_OS_WIN
void HostWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyTitleBarTheme(reinterpret_cast<HWND>(winId()));
}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED || msg->message == WM_SETTINGCHANGE)
        applyTitleBarTheme(msg->hwnd);
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

int runHost(const QStringList& arguments)
{
    HostWindow window;
    // When the entry fails the window is never shown and the event loop never runs.
    if (!sorvanMain(&window, arguments)) {
        std::fprintf(stderr, "sorvan: the application could not be started.\n");
        std::fflush(stderr);
        return 1;
    }
    // Queued so the loop exits after closeEvent has returned.
    QObject::connect(
        &window, &HostWindow::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The entry has built its content: the first frame shows it, within the
    // screen's free area.
    window.showOnScreen();
    return QApplication::exec();
}
