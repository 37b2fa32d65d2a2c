#include "host_window.h"

#include "ui/app/app_entry.h"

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
}

bool HostWindow::opensMaximised(const QRect& available)
{
    return available.width() < kPreferredSize.width() || available.height() < kPreferredSize.height();
}

QRect HostWindow::placementOn(const QRect& available)
{
    if (!available.isValid() || opensMaximised(available))
        return available;
    QRect placed(QPoint(0, 0), kPreferredSize);
    placed.moveCenter(available.center());
    return placed;
}

void HostWindow::showOnScreen()
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = shown ? shown->availableGeometry() : QRect();
    if (available.isValid())
        setGeometry(placementOn(available));
    if (available.isValid() && opensMaximised(available))
        showMaximized();
    else
        show();
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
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
    if (!sorvanMain(&window, arguments)) {
        std::fprintf(stderr, "sorvan: the application could not be started.\n");
        std::fflush(stderr);
        return 1;
    }
    QObject::connect(
        &window, &HostWindow::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The entry has built its content: the first frame shows it, within the
    // screen's free area.
    window.showOnScreen();
    return QApplication::exec();
}
