// The kit as a shop reads it: controls on an accent fill stay legible in both
// looks, cut Arabic text ends in its ellipsis, messages keep clear of the pressed button, problems with the shop's
// file read as states, and Qt's own texts are Arabic without turning the layout.
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "core/theme/fonts.h"
#include "core/theme/theme.h"
#include "support/test_env.h"
#include "ui/app/app_entry.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/floating_action_button.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_label.h"

// Each slot checks one way the kit stays readable. All of them run under the fonts loaded once in
// initTestCase, and cleanup resets shared state between them.
class TestKitReadability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void accentFillsReadInBothLooks_data();
    void accentFillsReadInBothLooks();
    void elidedTextEndsWithItsEllipsis_data();
    void elidedTextEndsWithItsEllipsis();
    void messageKeepsClearOfThePressedButton();
    void messageCanStayUntilDismissed();
    void problemStateShowsItsKind();
    void qtArabicKeepsTheLayoutLeftToRight();

private:
    TestEnv m_env;
};

void TestKitReadability::initTestCase()
{
    QString error;
    // Fonts::load reports its failure through `error`, so the test case stops with the reason the
    // fonts could not be loaded.
    QVERIFY2(Fonts::load(&error), qPrintable(error));
}

void TestKitReadability::cleanup()
{
    Dialogs::resetTestHooks();
    // accentFillsReadInBothLooks installs a new theme for every row, so putting back the default
    // accent in the light look keeps later tests from running under the last row's theme, "#00acc1
    // dark".
    setCurrentTheme(AppTheme::build(AppTheme::defaultAccent(), false));
    // The windows are taken into a local list first, so the loop walks a fixed set while they
    // close.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        w->close();
}

void TestKitReadability::accentFillsReadInBothLooks_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<bool>("dark");
    // Each of the six seeds gives two rows, one light and one dark, named like "#1E88E5 light":
    // twelve rows in all.
    for (const char* seed : {"#1E88E5", "#e53935", "#43a047", "#fdd835", "#8e24aa", "#00acc1"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 light").arg(QLatin1String(seed))))
            << QString::fromLatin1(seed) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 dark").arg(QLatin1String(seed))))
            << QString::fromLatin1(seed) << true;
    }
}

void TestKitReadability::accentFillsReadInBothLooks()
{
    QFETCH(QString, seed);
    QFETCH(bool, dark);
    // The theme is built from this row's seed and look, and made current before the widgets below
    // exist, so the colours read from them belong to this row.
    const AppTheme theme = AppTheme::build(QColor(seed), dark);
    setCurrentTheme(theme);

    KitButton filled(QStringLiteral("حفظ"));
    Chip chip(QStringLiteral("نقدي"));
    chip.setCheckable(true);
    chip.setChecked(true);
    Switch toggle;
    QWidget host;
    FloatingActionButton fab(QStringLiteral("add"), QStringLiteral("إضافة"), &host);
    // The application palette supplies the highlight pair used for selected text.
    const QPalette qp = theme.qpalette();

    struct Pair
    {
        const char* what;
        QColor fore, fill;
    };
    // Each entry is a text colour and the fill it is drawn on. The entries cover kit widgets, the
    // palette's highlight and the style sheet's primary role.
    const Pair pairs[] = {
        {"filled button", filled.contentColor(), filled.color()},
        {"selected chip", chip.selectedLabelColor(), chip.selectedColor()},
        {"switch thumb", toggle.thumbColor(), toggle.trackColor()},
        {"selected text", qp.color(QPalette::Active, QPalette::HighlightedText),
         qp.color(QPalette::Active, QPalette::Highlight)},
        {"style-sheet filled button", theme.scheme().onPrimary, theme.scheme().primary},
    };
    for (const Pair& pair : pairs) {
        // When a pair fails, the message names it, gives both colours as hex names and shows the
        // ratio with two decimals.
        const double ratio = contrastRatio(pair.fore, pair.fill);
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3 is %4 : 1")
                                .arg(QLatin1String(pair.what), pair.fore.name(), pair.fill.name())
                                .arg(ratio, 0, 'f', 2)));
    }
    // The fixed fills of the house look (selling purple, danger red) are not
    // the shop's colour: they keep their white text.
    QCOMPARE(fab.contentColor(), QColor(Qt::white));
    // The danger fill goes through onFill like any other fill, and still comes out white whatever
    // the seed.
    QCOMPARE(theme.onFill(theme.danger()), QColor(Qt::white));
    // The style sheet's filled button uses the on-primary role, not white.
    QVERIFY(theme.styleSheet().contains(QStringLiteral("color: %1;").arg(theme.scheme().onPrimary.name())));
}

void TestKitReadability::elidedTextEndsWithItsEllipsis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    // The Arabic row must be detected as right to left and the Latin row as left to right, with no
    // direction set by hand.
    QTest::newRow("arabic") << QStringLiteral("محل الأناقة للملابس الجاهزة والأقمشة الفاخرة") << Qt::RightToLeft;
    QTest::newRow("latin") << QStringLiteral("Elegance garments and fine fabrics shop") << Qt::LeftToRight;
}

void TestKitReadability::elidedTextEndsWithItsEllipsis()
{
    QFETCH(QString, text);
    QFETCH(Qt::LayoutDirection, direction);
    TextLabel label(text);
    // At 120 pixels wide, either text is too long to fit, so shownText must be the cut form.
    label.setElided(true);
    label.resize(120, 30);
    const QString shown = label.shownText();
    // U+2026 is the single horizontal-ellipsis character, not three dots.
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(shown.size() < text.size());
    // section(' ', 0, 0) is the first word, "Elegance" in the Latin row. The cut keeps the text's
    // start and drops from its end.
    QVERIFY(shown.startsWith(text.section(QLatin1Char(' '), 0, 0)));
    QCOMPARE(label.textDirection(), direction);

    // Drawn in its own direction, the ellipsis of an Arabic text is its left-most glyph.
    QTextLayout layout(shown, label.font());
    // The shown string is laid out again on its own, in the row's direction and the label's font,
    // to find where each end is drawn.
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // cursorToX(size - 1) is the x position just before the last character, the ellipsis, while
    // cursorToX(0) is where the text starts. In right-to-left text the start lies on the right, so
    // the ellipsis comes out with the smaller x.
    const qreal ellipsisX = line.cursorToX(shown.size() - 1);
    const qreal startX = line.cursorToX(0);
    QCOMPARE(ellipsisX < startX, direction == Qt::RightToLeft);
}

void TestKitReadability::messageKeepsClearOfThePressedButton()
{
    QWidget window;
    window.resize(800, 600);
    auto* button = new KitButton(QStringLiteral("حفظ الإعدادات"), KitButton::Variant::Filled, &window);
    button->setGeometry(300, 520, 200, 52); // where the bar would stand
    window.show();
    // The message is raised from the button, but MessageBar::current looks it up on the window, so
    // the bar belongs to the button's window.
    showMessage(button, QStringLiteral("تم الحفظ"));
    MessageBar* bar = MessageBar::current(&window);
    QVERIFY(bar);
    QVERIFY(!bar->geometry().intersects(button->geometry()));
    QVERIFY(window.rect().contains(bar->geometry()));
}

void TestKitReadability::messageCanStayUntilDismissed()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    showMessage(&window, QStringLiteral("رسالة"), MessageLife::UntilDismissed);
    // QPointer becomes null when the bar is deleted, and QTRY_VERIFY(!bar) waits on that after the
    // dismiss click.
    QPointer<MessageBar> bar = MessageBar::current(&window);
    QVERIFY(bar && bar->isSticky() && bar->dismissButton());
    // A value of -1 means no countdown is running.
    QCOMPARE(bar->remainingMs(), -1);
    QVERIFY(bar->isVisible());
    QTest::mouseClick(bar->dismissButton(), Qt::LeftButton);
    QTRY_VERIFY(!bar);

    // A timed message replacing a sticky one leaves on time again.
    showMessage(&window, QStringLiteral("أولى"), MessageLife::UntilDismissed);
    // With no life given, the second message replaces the sticky bar, and current() returns a bar
    // that is not sticky.
    showMessage(&window, QStringLiteral("ثانية"));
    bar = MessageBar::current(&window);
    QVERIFY(bar && !bar->isSticky());
    // The wait allows DurationMs plus one second for the timed bar to be deleted.
    QTRY_VERIFY_WITH_TIMEOUT(!bar, MessageBar::DurationMs + 1000);
}

void TestKitReadability::problemStateShowsItsKind()
{
    // The accessible name and description must be the same strings that titleFor and adviceFor
    // return for the kind.
    ProblemState state(DataProblem::DiskFull);
    QCOMPARE(state.accessibleName(), ProblemState::titleFor(DataProblem::DiskFull));
    QCOMPARE(state.accessibleDescription(), ProblemState::adviceFor(DataProblem::DiskFull));
    QVERIFY(ProblemState::titleFor(DataProblem::DiskFull) != ProblemState::titleFor(DataProblem::Other));
    QSignalSpy retry(&state, &ProblemState::retryRequested);
    state.show();
    // One click on retry must emit retryRequested exactly once.
    QTest::mouseClick(state.retryButton(), Qt::LeftButton);
    QCOMPARE(retry.count(), 1);
    // setProblem changes the kind in place, and the title label follows it without a new widget.
    state.setProblem(DataProblem::InUse);
    QCOMPARE(state.findChild<TextLabel*>(QStringLiteral("problemTitle"))->text(),
             ProblemState::titleFor(DataProblem::InUse));
    // Every kind has its own title.
    QSet<QString> titles;
    // Only the kinds listed here are checked. A new kind counts only once it is added to this list
    // and the 16 is raised.
    for (DataProblem kind :
         {DataProblem::NotADatabase, DataProblem::Damaged, DataProblem::NoPermission, DataProblem::DiskFull,
          DataProblem::InUse, DataProblem::ForeignFile, DataProblem::ReadOnly, DataProblem::ServerUnreachable,
          DataProblem::LoginRefused, DataProblem::NoSuchDatabase, DataProblem::StoreBusy, DataProblem::Conflict,
          DataProblem::NoSchema, DataProblem::SchemaNewer, DataProblem::Cancelled, DataProblem::Other})
        titles.insert(ProblemState::titleFor(kind));
    // Sixteen distinct titles for sixteen kinds means no two kinds share a title.
    QCOMPARE(titles.size(), 16);
}

void TestKitReadability::qtArabicKeepsTheLayoutLeftToRight()
{
    QVERIFY(installQtArabic());
    // Installing a translator posts a language change, on which Qt can detect the layout direction
    // again. Running events first lets that happen before the direction is read.
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    // A translated "Cancel" in QPlatformTheme's context shows that Qt's own strings now come in
    // Arabic.
    QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"));
    QWidget widget;
    // A new widget takes the application's direction, so it must also be left to right.
    QCOMPARE(widget.layoutDirection(), Qt::LeftToRight);
}

QTEST_MAIN(TestKitReadability)
#include "test_kit_readability.moc"
