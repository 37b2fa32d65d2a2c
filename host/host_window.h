#pragma once
// The application's one top-level window. The application's entry fills it;
// closing it ends the program.
#include <QRect>
#include <QSize>
#include <QWidget>

class HostWindow : public QWidget
{
    Q_OBJECT

public:
    // Titled "Sorvan", 1400 x 900 logical units at (10, 10), not yet shown.
    explicit HostWindow(QWidget* parent = nullptr);

    // The size the window prefers where the screen has room for it.
    static constexpr QSize kPreferredSize{1400, 900};
    // Where the window opens on a screen whose free area (without task bars)
    // is `available`: its preferred size centred there when it fits, else
    // the whole free area, which `opensMaximised` then says.
    static QRect placementOn(const QRect& available);
    static bool opensMaximised(const QRect& available);
    // Places the window on the free area of the screen it is on and shows
    // it, maximised where the preferred size does not fit.
    void showOnScreen();

Q_SIGNALS:
    // The window has been closed by the user or the system.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
#ifdef Q_OS_WIN
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif
};

// Builds the window, lets the application's entry fill it, shows it and runs
// the event loop until the window is closed. Needs a QApplication. Returns 0
// after the window closes, 1 (after the entry printed why) when the
// application cannot start.
int runHost(const QStringList& arguments);
