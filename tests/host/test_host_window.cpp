#include "host_window.h"
#include "support/test_env.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

class TestHostWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtItsPlaceAndSizeBeforeItIsShown();
    void closingTheWindowEndsTheRunWithCodeZero();
    void opensWithinTheScreensFreeArea();
};

void TestHostWindow::opensWithinTheScreensFreeArea()
{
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
        QVERIFY2(c.available.contains(HostWindow::placementOn(c.available)), c.screen);
    }
}

void TestHostWindow::opensAtItsPlaceAndSizeBeforeItIsShown()
{
    HostWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Sorvan"));
    QCOMPARE(window.geometry(), QRect(10, 10, 1400, 900));
    QVERIFY(!window.isVisible());
}

void TestHostWindow::closingTheWindowEndsTheRunWithCodeZero()
{
    TestEnv env;
    QPointer<HostWindow> seen;
    bool hadContent = false;
    int polls = 0;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* host = qobject_cast<HostWindow*>(widget);
            if (host && host->isVisible()) {
                seen = host;
                hadContent = !host->findChildren<QWidget*>().isEmpty();
                poll.stop();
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
