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
};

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
