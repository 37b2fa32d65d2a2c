#pragma once
// The application's one top-level window. The application's entry fills it;
// closing it ends the program.
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

class HostWindow : public QWidget
{
    Q_OBJECT

public:
    // Titled "Sorvan", 1400 x 900 logical units at (10, 10), not yet shown;
    // never smaller than kMinimumSize.
    explicit HostWindow(QWidget* parent = nullptr);

    // The size the window prefers where the screen has room for it.
    static constexpr QSize kPreferredSize{1400, 900};
    // The smallest the window gets: every screen keeps the controls of its
    // main task in sight at this size, and it fits a 1024 x 768 screen with
    // a task bar and a title bar.
    static constexpr QSize kMinimumSize{960, 640};
    // Where the window opens on a screen whose free area (without task bars)
    // is `available`: its preferred size centred there when it fits, else
    // the whole free area, which `opensMaximised` then says.
    static QRect placementOn(const QRect& available);
    static bool opensMaximised(const QRect& available);

    // A place and size of the window, kept when it closes.
    struct Placement
    {
        QRect geometry;
        bool maximised = false;
        bool operator==(const Placement&) const = default;
    };
    // Where the window opens given the placement kept last time (if any), the
    // free areas of the screens there are now and the free area of the screen
    // it opens on. The kept placement comes back only where it lies wholly
    // within one screen's free area and is no smaller than the minimum; a
    // maximised window comes back maximised on the screen its normal place
    // was on. Anything else opens as a first start does (`placementOn`).
    static Placement placementFor(const std::optional<Placement>& kept, const QList<QRect>& screens,
                                  const QRect& available);

    // Places the window where it was last closed, or else on the free area
    // of the screen it is on, and shows it.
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

private:
    // Saves the place and size the window closes at for the next start.
    void keepPlacement();
};

// Builds the window, lets the application's entry fill it, shows it and runs
// the event loop until the window is closed. Needs a QApplication. Returns 0
// after the window closes, 1 (after the entry printed why) when the
// application cannot start.
int runHost(const QStringList& arguments);
