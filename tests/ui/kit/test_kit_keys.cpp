// The kit under the keyboard and the wheel: Return and Enter press every kit
// button as Space does and leave a field's Enter to the field or the dialog's
// default button; the wheel over a drop-down without the keyboard scrolls the
// page; the date picker opens on the chosen day, in its month, with the
// weekdays in Arabic, whatever the local zone.
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "core/theme/fonts.h"
#include "support/clock_changes.h"
#include "support/test_env.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/chip.h"
#include "ui/kit/date_picker_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/floating_action_button.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"

namespace
{

using MakeButton = std::function<QAbstractButton*(QWidget* parent)>;

// A wheel turn (one notch towards the user) over the middle of `widget`, as
// the window system delivers it: a widget that ignores it hands it on to the
// widgets around it.
void turnWheel(QWidget* widget)
{
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

// The day the calendar's view shows highlighted: its selected cell.
int highlightedDay(QCalendarWidget* calendar)
{
    auto* view = calendar->findChild<QAbstractItemView*>();
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    if (selected.size() != 1)
        return -1;
    return selected.first().data().toInt();
}

} // namespace

Q_DECLARE_METATYPE(MakeButton)

class TestKitKeys : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;

private Q_SLOTS:
    void initTestCase() { Fonts::load(); }
    void cleanup() { Dialogs::resetTestHooks(); }

    void returnAndEnterPressEveryKitButton_data()
    {
        QTest::addColumn<MakeButton>("make");
        QTest::newRow("button") << MakeButton([](QWidget* p) {
            return new KitButton(QStringLiteral("متابعة إنهاء البيع"), KitButton::Variant::Filled, p);
        });
        QTest::newRow("outlined button") << MakeButton(
            [](QWidget* p) { return new KitButton(QStringLiteral("إلغاء"), KitButton::Variant::Outlined, p); });
        QTest::newRow("icon button") << MakeButton(
            [](QWidget* p) { return new IconButton(QStringLiteral("add"), QStringLiteral("زيادة"), p); });
        QTest::newRow("box to tick") << MakeButton(
            [](QWidget* p) { return new CheckButton(QStringLiteral("تحديد"), p); });
        QTest::newRow("chip") << MakeButton([](QWidget* p) { return new Chip(QStringLiteral("الكل"), p); });
        QTest::newRow("switch") << MakeButton([](QWidget* p) { return new Switch(QStringLiteral("تحديد"), p); });
        QTest::newRow("floating button") << MakeButton([](QWidget* p) {
            auto* button = new FloatingActionButton(QStringLiteral("add"), QStringLiteral("إضافة"));
            button->setParent(p);
            return button;
        });
    }

    // Outside a dialog (the till's "continue" on a page) as on one.
    void returnAndEnterPressEveryKitButton()
    {
        QFETCH(MakeButton, make);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        QAbstractButton* button = make(&page);
        layout->addWidget(button);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy clicks(button, &QAbstractButton::clicked);

        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks.count(), 2);

        // A held key presses once; with another modifier it is not a press.
        QTest::keyPress(button, Qt::Key_Return);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &repeat);
        QTest::keyRelease(button, Qt::Key_Return);
        QCOMPARE(clicks.count(), 3);
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(clicks.count(), 3);
    }

    // A dialog keeps its default button for the Enter typed in a field; a
    // focused button is pressed itself.
    void dialogKeepsItsDefaultButtonForTheFieldsEnter()
    {
        // The kit's dialog makes its buttons without Qt's "auto default", so
        // that a field's Enter is not taken by whichever button was last
        // focused; a focused one is still pressed by Enter.
        KitDialog dialog(QStringLiteral("سداد الدين"));
        auto* field = new TextField(QStringLiteral("المبلغ المسدد"));
        dialog.contentLayout()->addWidget(field);
        KitButton* other = dialog.addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, -1);
        KitButton* main = dialog.addButton(QStringLiteral("حفظ"), KitButton::Variant::Filled, -1);
        main->setDefault(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy otherClicks(other, &QAbstractButton::clicked);
        QSignalSpy mainClicks(main, &QAbstractButton::clicked);
        QSignalSpy fieldEnters(field, &TextField::returnPressed);

        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(fieldEnters.count(), 1);
        QCOMPARE(mainClicks.count(), 1);
        QCOMPARE(otherClicks.count(), 0);

        other->setFocus();
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(otherClicks.count(), 1);
        QCOMPARE(mainClicks.count(), 1);
    }

    // Scrolling the settings over "طابعة الإيصالات" changed the printer.
    void wheelOverADropDownWithoutTheKeyboardScrollsThePage()
    {
        QScrollArea page;
        page.resize(400, 300);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* before = new TextField(QStringLiteral("عنوان الطابعة"));
        layout->addWidget(before);
        auto* printer = new DropDown(QStringLiteral("طابعة الإيصالات"));
        printer->addItem(QStringLiteral("لا توجد طابعة"));
        printer->addItem(QStringLiteral("طابعة شبكة"));
        printer->addItem(QStringLiteral("منفذ جهاز"));
        layout->addWidget(printer);
        layout->addSpacing(1200);
        page.setWidget(content);
        page.setWidgetResizable(true);
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        before->setFocus();
        QScrollBar* bar = page.verticalScrollBar();
        QCOMPARE(bar->value(), 0);

        turnWheel(printer->comboBox());
        QCOMPARE(printer->currentIndex(), 0);
        QVERIFY(bar->value() > 0);
        QVERIFY(!printer->comboBox()->hasFocus());

        // Once the user is on it, the wheel goes through its items.
        const int scrolled = bar->value();
        printer->setFocus();
        QVERIFY(printer->comboBox()->hasFocus());
        turnWheel(printer->comboBox());
        QCOMPARE(printer->currentIndex(), 1);
        QCOMPARE(bar->value(), scrolled);
    }

    void datePickerOpensOnTheChosenDay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("chosen");
        for (const char* zone : {"Africa/Cairo", "Asia/Beirut"}) {
            const QByteArray name(zone);
            const QDate today = QDate::currentDate();
            // The first and a later day of this month, a day of another month
            // than today's, and the days the clocks change in these zones.
            const QList<std::pair<const char*, QDate>> days = {
                {"first of the month", QDate(today.year(), today.month(), 1)},
                {"end of a range", QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1)},
                {"another month", today.addMonths(-3)},
                {"a year back", today.addYears(-1)},
                {"clocks forward in Beirut", QDate(2026, 3, 29)},
                {"clocks forward in Cairo", QDate(2026, 4, 24)},
                {"clocks back in Cairo", QDate(2026, 10, 30)},
            };
            for (const auto& [label, day] : days)
                QTest::newRow(qPrintable(name + ' ' + label)) << name << day;
        }
    }

    void datePickerOpensOnTheChosenDay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, chosen);
        ZoneScope local(zone);

        // The window's locale starts its weeks on Monday: the picker's own
        // week, from Saturday, must hold once the picker stands inside it.
        QWidget window;
        window.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        window.resize(800, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDate shownSelected;
        int shownMonth = 0;
        int shownYear = 0;
        int highlighted = -1;
        Qt::DayOfWeek firstColumn = Qt::Monday;
        bool chevronsPointTheirWay = false;
        QString monthTitle;
        QStringList weekdays;
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
            shownSelected = calendar->selectedDate();
            shownMonth = calendar->monthShown();
            shownYear = calendar->yearShown();
            highlighted = highlightedDay(calendar);
            firstColumn = calendar->firstDayOfWeek();
            auto* previous = dialog->findChild<IconButton*>(QStringLiteral("previousMonth"));
            auto* next = dialog->findChild<IconButton*>(QStringLiteral("nextMonth"));
            chevronsPointTheirWay = previous->mapTo(dialog, QPoint()).x() < next->mapTo(dialog, QPoint()).x()
                && previous->iconName() == QStringLiteral("chevron_left")
                && next->iconName() == QStringLiteral("chevron_right");
            monthTitle = dialog->findChild<TextLabel*>(QStringLiteral("shownMonth"))->text();
            for (const TextLabel* name : dialog->findChildren<TextLabel*>(QStringLiteral("weekday")))
                weekdays << name->text();
            dialog->reject();
        });
        QCoro::waitFor(pickDate(&window, QStringLiteral("من"), chosen, QDate(2020, 1, 1), QDate(2030, 12, 31)));

        QCOMPARE(shownSelected, chosen);
        QCOMPARE(shownYear, chosen.year());
        QCOMPARE(shownMonth, chosen.month());
        QCOMPARE(highlighted, chosen.day());
        QCOMPARE(firstColumn, Qt::Saturday);
        QVERIFY(chevronsPointTheirWay);
        QCOMPARE(monthTitle, arabicMonthName(chosen.month()) + QLatin1Char(' ') + QString::number(chosen.year()));
        QCOMPARE(weekdays,
                 (QStringList{QStringLiteral("السبت"), QStringLiteral("الأحد"), QStringLiteral("الاثنين"),
                              QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
                              QStringLiteral("الجمعة")}));
    }
};

QTEST_MAIN(TestKitKeys)
#include "test_kit_keys.moc"
