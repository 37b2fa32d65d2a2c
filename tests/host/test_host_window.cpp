/*
 * Checks the host window's placement rules and its part in a run. The static placement functions
 * are tested against plain screen rectangles, with no window involved. Real windows are then
 * created to check that a closed window's geometry is read back from settings and that a size
 * below the minimum is raised to it. runHost must return zero once its visible window is closed,
 * and that window must no longer exist afterwards.
 */
#include "core/settings/settings_service.h"
#include "host_window.h"
#include "support/test_env.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <algorithm>

class TestHostWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtItsPlaceAndSizeBeforeItIsShown();
    void closingTheWindowEndsTheRunWithCodeZero();
    void opensWithinTheScreensFreeArea();
    void comesBackWhereItWasWhileThatIsOnAScreen();
    void keepsItsPlaceForTheNextStart();
};

void TestHostWindow::opensWithinTheScreensFreeArea()
{
    // A preferred 1400 by 900 window is centred on the free area when it fits, e.g. 1920 by 1040
    // gives ((1920-1400)/2, (1040-900)/2) = (260, 70). When the area is narrower or shorter than
    // that, the window takes the whole area and opens maximised; an area of exactly that size is
    // filled without maximising.
    const struct
    {
        const char* screen;
        QRect available;
        QRect placed;
        bool maximised;
    } cases[] = {
        {"1366 x 768 with a task bar", QRect(0, 0, 1366, 728), QRect(0, 0, 1366, 728), true},
        {"1024 x 768", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), true},
        {"tall enough but too narrow", QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024), true},
        {"1920 x 1080 with a task bar", QRect(0, 0, 1920, 1040), QRect(260, 70, 1400, 900), false},
        {"exactly the preferred size", QRect(0, 0, 1400, 900), QRect(0, 0, 1400, 900), false},
        {"a second screen to the right", QRect(1920, 0, 2560, 1400), QRect(2500, 250, 1400, 900), false},
    };
    for (const auto& c : cases) {
        QCOMPARE(HostWindow::placementOn(c.available), c.placed);
        QCOMPARE(HostWindow::opensMaximised(c.available), c.maximised);
        // In every case the placement must lie inside the free area it was computed for.
        QVERIFY2(c.available.contains(HostWindow::placementOn(c.available)), c.screen);
    }
}

void TestHostWindow::comesBackWhereItWasWhileThatIsOnAScreen()
{
    using Placement = HostWindow::Placement;
    const QRect laptop(0, 0, 1366, 728);
    const QRect big(0, 0, 1920, 1040);
    // A second screen to the left of the main one, at negative x.
    const QRect leftOfMain(-1366, 0, 1366, 728);
    // What a first start gives on each main area, taken from the cases of
    // opensWithinTheScreensFreeArea.
    const Placement firstStartOnLaptop{laptop, true};
    const Placement firstStartOnBig{QRect(260, 70, 1400, 900), false};
    // A saved placement comes back only when it lies wholly on a current screen and is not below
    // the minimum size; otherwise the first-start placement is used. A maximised one whose normal
    // rect no longer fits keeps maximised with the whole free area.
    const struct
    {
        const char* kept;
        std::optional<Placement> saved;
        QList<QRect> screens;
        QRect available;
        Placement opens;
    } cases[] = {
        {"nothing kept", std::nullopt, {laptop}, laptop, firstStartOnLaptop},
        {"on the screen",
         Placement{QRect(100, 50, 1000, 650), false},
         {laptop},
         laptop,
         Placement{QRect(100, 50, 1000, 650), false}},
        {"on a second screen",
         Placement{QRect(-1200, 20, 1000, 650), false},
         {laptop, leftOfMain},
         laptop,
         Placement{QRect(-1200, 20, 1000, 650), false}},
        {"on a screen that is gone",
         Placement{QRect(-1200, 20, 1000, 650), false},
         {laptop},
         laptop,
         firstStartOnLaptop},
        {"partly off the screen", Placement{QRect(800, 300, 1000, 650), false}, {laptop}, laptop, firstStartOnLaptop},
        {"larger than the screen now", Placement{QRect(0, 0, 1800, 1000), false}, {laptop}, laptop, firstStartOnLaptop},
        {"below the minimum", Placement{QRect(10, 10, 400, 300), false}, {big}, big, firstStartOnBig},
        {"maximised",
         Placement{QRect(100, 50, 1000, 650), true},
         {laptop},
         laptop,
         Placement{QRect(100, 50, 1000, 650), true}},
        {"maximised, its normal place now too large",
         Placement{QRect(0, 0, 1800, 1000), true},
         {laptop},
         laptop,
         Placement{laptop, true}},
        {"maximised on a screen that is gone",
         Placement{QRect(-1300, 0, 1200, 700), true},
         {big},
         big,
         firstStartOnBig},
    };
    for (const auto& c : cases) {
        // Gets the saved placement, every screen, and the main screen's free area. Whatever it
        // returns must lie wholly within one of the screens.
        const Placement opens = HostWindow::placementFor(c.saved, c.screens, c.available);
        QVERIFY2(opens == c.opens, c.kept);
        const bool within = std::any_of(c.screens.begin(), c.screens.end(),
                                        [&](const QRect& screen) { return screen.contains(opens.geometry); });
        QVERIFY2(within, c.kept);
    }
}

void TestHostWindow::keepsItsPlaceForTheNextStart()
{
    TestEnv env;
    SettingsService& settings = SettingsService::instance();
    settings.load();
    {
        // The window is created, shown and closed within this scope, and the second load reads
        // back from storage what that wrote.
        HostWindow window;
        window.setGeometry(QRect(20, 30, 1000, 660));
        window.show();
        window.close();
    }
    settings.load();
    QCOMPARE(settings.get(settings::kWindowWidth), 1000);
    QCOMPARE(settings.get(settings::kWindowHeight), 660);
    QCOMPARE(settings.get(settings::kWindowMaximised), false);

    HostWindow small;
    small.resize(300, 200);
    // A resize below the minimum ends at kMinimumSize instead.
    QCOMPARE(small.size(), HostWindow::kMinimumSize);
}

void TestHostWindow::opensAtItsPlaceAndSizeBeforeItIsShown()
{
    HostWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Sorvan"));
    // The place and size are already set by the constructor, before show is called.
    QCOMPARE(window.geometry(), QRect(10, 10, 1400, 900));
    QVERIFY(!window.isVisible());
}

void TestHostWindow::closingTheWindowEndsTheRunWithCodeZero()
{
    TestEnv env;
    QPointer<HostWindow> seen;
    bool hadContent = false;
    int polls = 0;
    // runHost blocks in its own event loop, so a 20 ms timer started beforehand looks for the
    // window from inside that loop.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* host = qobject_cast<HostWindow*>(widget);
            if (host && host->isVisible()) {
                seen = host;
                // Counts as content when the window has any child widget at the moment it is first
                // seen visible.
                hadContent = !host->findChildren<QWidget*>().isEmpty();
                poll.stop();
                // Closing the window is what should end runHost's loop with code zero.
                host->close();
                return;
            }
        }
        // The window never showed: end the run with a code the check rejects.
        if (++polls > 500) {
            poll.stop();
            QCoreApplication::exit(2);
        }
    });
    poll.start();

    const int code = runHost({});
    QCOMPARE(code, 0);
    QVERIFY(hadContent);
    // The window belonged to the run and is gone with it.
    QVERIFY(seen.isNull());
}

QTEST_MAIN(TestHostWindow)
#include "test_host_window.moc"
