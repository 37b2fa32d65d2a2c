// Every screen of the registry walked with Tab over a small shop, in both
// looks: each stop is a control the user sees, named for assistive technology
// by the text it shows, and it shows that it has the keyboard.
#include "support/demo_customers.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/spinner.h"
#include "ui/screens/screen_registry.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <memory>

namespace
{

// More stops than any screen of a small shop has: a walk that has not come
// round by then is stuck in a list.
constexpr int kMaxStops = 120;

QString describe(const QWidget* widget)
{
    QStringList chain;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        chain << QStringLiteral("%1(%2)").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    return chain.join(QStringLiteral(" < "));
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// The control a stop belongs to: a kit field hands its focus to the editor
// inside it, and paints its ring around the editor.
QWidget* controlOf(QWidget* stop, const QWidget* screen)
{
    QWidget* control = stop;
    for (QWidget* w = stop->parentWidget(); w && w != screen; w = w->parentWidget()) {
        QWidget* proxy = w->focusProxy();
        while (proxy && proxy != control && proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy == stop)
            control = w;
    }
    return control;
}

// The window's picture around `control`, a little wider than it, for a ring
// drawn on its edge.
QImage pictureAround(QWidget* window, QWidget* control)
{
    const QRect area = QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-3, -3, 3, 3);
    return window->grab(area.intersected(window->rect())).toImage();
}

// What the window shows of `widget`: its rectangle cut by every widget
// around it (a row scrolled out of its list shows nothing).
QRect shownPart(QWidget* widget)
{
    QWidget* window = widget->window();
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (QWidget* around = widget->parentWidget(); around && around != window; around = around->parentWidget())
        shown &= QRect(around->mapTo(window, QPoint(0, 0)), around->size());
    return shown & window->rect();
}

bool settled(QWidget* screen)
{
    for (const Spinner* spinner : screen->findChildren<Spinner*>()) {
        if (spinner->isVisibleTo(screen))
            return false;
    }
    return true;
}

} // namespace

class TestTabStops : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStopIsAVisibleNamedControlWithItsRing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("dark");
        for (const ScreenRegistry::Entry& entry : ScreenRegistry::entries()) {
            QTest::newRow(qPrintable(entry.name + QStringLiteral(" light"))) << entry.name << false;
            QTest::newRow(qPrintable(entry.name + QStringLiteral(" dark"))) << entry.name << true;
        }
    }

    void everyStopIsAVisibleNamedControlWithItsRing()
    {
        QFETCH(QString, screen);
        QFETCH(bool, dark);

        ScreenHarness harness;
        demo::fillDemoCustomers();
        shop::addProduct(QStringLiteral("Shirt"), 100, 60, 12);
        shop::addProduct(QStringLiteral("Belt"), 50, 20, 2);
        shop::exec(
            QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES ('Delta', '2025-01-01T00:00:00.000')"));
        // A dialog a screen opens by itself (an alert) is closed: the walk is
        // over the screen.
        Dialogs::setOpenedHook([](QDialog* dialog) { dialog->reject(); });
        ScreenHarness::applyLook(dark);

        QWidget* page = ScreenRegistry::find(screen)->create(ScreenHarness::context(), nullptr);
        harness.show(page);
        QWidget* window = harness.window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(settled(page));
        QTest::qWait(50);

        QSet<QWidget*> seen;
        int stops = 0;
        for (; stops < kMaxStops; ++stops) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before ? before : window, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY2(stop, "Tab left every control");
            if (seen.contains(stop))
                break;
            seen.insert(stop);
            const QString where = describe(stop);

            QVERIFY2(stop->isVisible() && stop->width() > 2 && stop->height() > 2, qPrintable(where));
            QVERIFY2(!shownPart(stop).isEmpty(), qPrintable(QStringLiteral("out of sight: ") + where));
            const QString name = accessibleName(stop);
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("no name: ") + where));
            if (const auto* button = qobject_cast<QAbstractButton*>(stop); button && !button->text().isEmpty())
                QVERIFY2(name == button->text(), qPrintable(name + QStringLiteral(" for ") + button->text()));

            QWidget* control = controlOf(stop, page);
            const QImage focused = pictureAround(window, control);
            stop->clearFocus();
            const QImage unfocused = pictureAround(window, control);
            stop->setFocus(Qt::TabFocusReason);
            QVERIFY2(focused != unfocused, qPrintable(QStringLiteral("no ring: ") + where));
        }
        QVERIFY2(stops > 0, "no stop at all");
        QVERIFY2(stops < kMaxStops, "Tab never came round");
    }
};

QTEST_MAIN(TestTabStops)
#include "test_tab_stops.moc"
