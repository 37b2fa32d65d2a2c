// The shell: sections built afresh when chosen, hover on the entry under the
// pointer alone, the collapsed sidebar, the logo block following the settings,
// the settings page, every entry pressed through accessibility and the
// keyboard, and the root's look: themed tool tips, Qt's own dialogs left in
// the platform look.
#include "core/settings/settings_service.h"
#include "core/theme/fonts.h"
#include "core/theme/theme.h"
#include "support/screen_harness.h"
#include "support/test_env.h"
#include "ui/app/sorvan_app.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/page_stack.h"
#include "ui/screens/screen_registry.h"
#include "ui/shell/app_shell.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <QCoro/QCoroTask>

namespace
{

// The sidebar's fill and an entry's hover fill as painted; pixels are matched against them with
// near() rather than compared exactly.
const QColor kSidebarBackground(0xFF0E1116);
const QColor kHoverBackground(0xFF1A1F29);

// Sidebar entries are found by object name: "nav_<index>" for sections, plus "nav_settings" and
// "collapse_button".
QAbstractButton* entry(QWidget* shell, const QString& name)
{
    return shell->findChild<QAbstractButton*>(name);
}

QWidget* sidebar(QWidget* shell)
{
    return shell->findChild<QWidget*>(QStringLiteral("sidebar"));
}

// Colour painted at `pos` of `child`, as the whole shell shows it.
QColor colourAt(QWidget* shell, QWidget* child, QPoint pos)
{
    // The whole shell is grabbed, so whatever any widget paints over the child counts.
    const QImage image = shell->grab().toImage();
    // The grabbed image is in device pixels. For example, pos (10, 5) in a child at (0, 100) with
    // a ratio of 2 reads pixel (20, 210).
    const QPoint p = child->mapTo(shell, pos) * image.devicePixelRatio();
    return image.pixelColor(p);
}

// A spot of an entry's background that neither the icon, the label nor the
// selection marker covers.
QPoint backgroundSpot(QWidget* item)
{
    // The spot is 24 px in from the right edge and 5 px down; an entry 200 px wide is sampled at
    // (176, 5).
    return {item->width() - 24, 5};
}

// Compares red, green and blue each within the tolerance and ignores alpha; for example 0x0E
// against 0x14 differs by 6 and still counts as near.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A depth-first search that returns the first match in child order. Invisible nodes are passed
// over, but their children are still searched.
QAccessibleInterface* findAccessible(QAccessibleInterface* iface, const QString& name, QAccessible::Role role)
{
    if (!iface)
        return nullptr;
    if (iface->role() == role && iface->text(QAccessible::Name) == name && !iface->state().invisible)
        return iface;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (auto* found = findAccessible(iface->child(i), name, role))
            return found;
    }
    return nullptr;
}

// Writes the bytes to the path, replacing any file already there.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The root of a started application showing the stored look.
std::unique_ptr<SorvanApp> startRoot(SettingsService& settings, bool dark)
{
    // The mode is stored before the root is made, so the root starts in that look.
    settings.set(settings::kThemeMode, dark ? QStringLiteral("dark") : QStringLiteral("light"));
    auto root = std::make_unique<SorvanApp>(ScreenHarness::context(&settings));
    // The spy exists before show, so a start signalled while showing is still counted.
    QSignalSpy started(root.get(), &SorvanApp::started);
    root->resize(1000, 700);
    root->show();
    // QSignalSpy::wait gives up after its default five seconds; the caller then gets null and
    // fails on QVERIFY(root).
    if (!started.wait())
        return nullptr;
    return root;
}

// What a style sheet changes on push buttons: the style drawing them, their
// size and font.
QStringList buttonLooks(QWidget* widget)
{
    // Lists one entry per push button, in findChildren order. Two lists are equal only if the
    // count, the order and every style, size hint and font match.
    QStringList looks;
    const auto buttons = widget->findChildren<QPushButton*>();
    for (const QPushButton* button : buttons) {
        looks << QStringLiteral("%1 %2x%3 %4")
                     .arg(QString::fromLatin1(button->style()->metaObject()->className()))
                     .arg(button->sizeHint().width())
                     .arg(button->sizeHint().height())
                     .arg(button->font().toString());
    }
    return looks;
}

// Returns the first visible top-level window of type T, or null.
template <typename T>
T* shownTopLevel()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Tool tips show in a top-level window of Qt's internal class QTipLabel, matched by name with
// inherits().
QWidget* shownToolTip()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->inherits("QTipLabel") && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

// Except for the root tests, each test gets fresh settings and a 1200 x 800 shell built from the
// registry's sections.
class TestShell : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    SettingsService* m_settings = nullptr;
    AppShell* m_shell = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Fonts::load(&error), qPrintable(error));
    }

    void init()
    {
        // The root tests build their own application root, so no shell is made here; cleanup then
        // deletes two null pointers.
        if (QByteArray(QTest::currentTestFunction()).startsWith("root"))
            return;
        m_settings = new SettingsService(this);
        m_settings->load();
        m_shell = new AppShell(*m_settings, ScreenRegistry::shellSections(ScreenHarness::context(m_settings)));
        m_shell->resize(1200, 800);
        m_shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_shell));
    }

    void cleanup()
    {
        delete m_shell;
        m_shell = nullptr;
        delete m_settings;
        m_settings = nullptr;
        // Stored values are wiped so the next test loads defaults. The application's sheet is
        // cleared as well, since the root tests may leave one set.
        QSettings().clear();
        qApp->setStyleSheet(QString());
    }

    void choosingASectionBuildsItAfresh()
    {
        QCOMPARE(m_shell->currentIndex(), 0);
        // QPointer turns null once the screen is deleted; QTRY waits because the deletion can come
        // after the click.
        QPointer<QWidget> dashboard = m_shell->currentScreen();
        QVERIFY(dashboard);

        entry(m_shell, QStringLiteral("nav_5"))->click();
        QCOMPARE(m_shell->currentIndex(), 5);
        QPointer<QWidget> sales = m_shell->currentScreen();
        QTRY_VERIFY(dashboard.isNull());

        // Hover, collapse and a change of settings keep the screen on show.
        QTest::mouseMove(entry(m_shell, QStringLiteral("nav_2")));
        m_shell->setCollapsed(true);
        m_settings->set(settings::kStoreName, QStringLiteral("Renamed"));
        QCoreApplication::processEvents();
        QCOMPARE(m_shell->currentScreen(), sales.data());

        // Choosing the section on show keeps it as well.
        entry(m_shell, QStringLiteral("nav_5"))->click();
        QCOMPARE(m_shell->currentScreen(), sales.data());

        // Leaving for section 6 and coming back builds section 5 anew, and the old screen object
        // is deleted.
        entry(m_shell, QStringLiteral("nav_6"))->click();
        entry(m_shell, QStringLiteral("nav_5"))->click();
        QTRY_VERIFY(sales.isNull());
        QVERIFY(m_shell->currentScreen());
        QVERIFY(m_shell->currentScreen()->isVisible());
        QCOMPARE(m_shell->currentIndex(), 5);
    }

    void hoverMarksOnlyTheEntryUnderThePointer_data()
    {
        QTest::addColumn<QString>("hovered");
        QTest::addColumn<int>("index");
        // The settings entry reports AppShell::kSettingsIndex as its hovered index; sections
        // report their own index.
        QTest::newRow("settings") << QStringLiteral("nav_settings") << int(AppShell::kSettingsIndex);
        QTest::newRow("sales") << QStringLiteral("nav_5") << 5;
        QTest::newRow("first section") << QStringLiteral("nav_0") << 0;
    }

    void hoverMarksOnlyTheEntryUnderThePointer()
    {
        QFETCH(QString, hovered);
        QFETCH(int, index);

        QAbstractButton* target = entry(m_shell, hovered);
        QTest::mouseMove(target, target->rect().center());
        QTRY_COMPARE(m_shell->hoveredIndex(), index);

        // The selected entry keeps its own look even under the pointer; every
        // other entry shows the hover look only while it is the one hovered.
        const bool targetSelected = index == m_shell->currentIndex();
        // Every section entry plus settings. nav_0 is skipped inside the check because it is the
        // selected entry at start.
        QList<QAbstractButton*> entries;
        for (int i = 0; i < m_shell->sectionCount(); ++i)
            entries << entry(m_shell, QStringLiteral("nav_%1").arg(i));
        entries << entry(m_shell, QStringLiteral("nav_settings"));
        const auto lookIsRight = [&](bool hoverExpected) {
            for (QAbstractButton* item : entries) {
                if (item == entry(m_shell, QStringLiteral("nav_0")))
                    continue; // selected
                const QColor expected = hoverExpected && item == target ? kHoverBackground : kSidebarBackground;
                if (!near(colourAt(m_shell, item, backgroundSpot(item)), expected))
                    return false;
            }
            return true;
        };
        // When the hovered entry is the selected one, no entry may show the hover fill.
        QTRY_VERIFY(lookIsRight(!targetSelected));

        // Leaving the entry clears the hover.
        QTest::mouseMove(m_shell->currentScreen(), m_shell->currentScreen()->rect().center());
        QTRY_COMPARE(m_shell->hoveredIndex(), -1);
        QTRY_VERIFY(lookIsRight(false));
    }

    void selectedEntryShowsTheAccent()
    {
        QWidget* selected = entry(m_shell, QStringLiteral("nav_0"));
        // The selected entry's fill differs from the sidebar's; once another section is chosen it
        // goes back to the plain fill.
        QTRY_VERIFY(!near(colourAt(m_shell, selected, backgroundSpot(selected)), kSidebarBackground));
        entry(m_shell, QStringLiteral("nav_3"))->click();
        QTRY_VERIFY(near(colourAt(m_shell, selected, backgroundSpot(selected)), kSidebarBackground));
    }

    void collapseShowsIconsOnly()
    {
        auto* name = m_shell->findChild<QLabel*>(QStringLiteral("store_name"));
        auto* heading = m_shell->findChild<QLabel*>(QStringLiteral("nav_heading"));
        QCOMPARE(sidebar(m_shell)->width(), AppShell::kExpandedWidth);
        QVERIFY(name->isVisible());

        entry(m_shell, QStringLiteral("collapse_button"))->click();
        QVERIFY(m_shell->isCollapsed());
        QVERIFY(!name->isVisible());
        QVERIFY(!heading->isVisible());
        QTRY_COMPARE(sidebar(m_shell)->width(), AppShell::kCollapsedWidth);
        // Entries fit the narrow bar and still carry their labels for
        // assistive technology.
        QAbstractButton* sales = entry(m_shell, QStringLiteral("nav_5"));
        // A collapsed entry is at least 24 px narrower than the bar, and its text keeps the
        // section's full label.
        QVERIFY(sales->width() <= AppShell::kCollapsedWidth - 24);
        QCOMPARE(sales->text(), m_shell->section(5).label);

        entry(m_shell, QStringLiteral("collapse_button"))->click();
        QTRY_COMPARE(sidebar(m_shell)->width(), AppShell::kExpandedWidth);
        QVERIFY(name->isVisible());
        QVERIFY(heading->isVisible());
    }

    void logoBlockFollowsTheSettings_data()
    {
        QTest::addColumn<QByteArray>("fileKind");
        QTest::addColumn<bool>("showsPicture");
        // An empty kind sets no logo. "missing" sets a path whose file is never written; "junk"
        // writes a file that is not a picture.
        QTest::newRow("no logo") << QByteArray() << false;
        QTest::newRow("picture") << QByteArray("png") << true;
        QTest::newRow("unreadable picture") << QByteArray("junk") << false;
        QTest::newRow("missing file") << QByteArray("missing") << false;
    }

    void logoBlockFollowsTheSettings()
    {
        QFETCH(QByteArray, fileKind);
        QFETCH(bool, showsPicture);

        auto* name = m_shell->findChild<QLabel*>(QStringLiteral("store_name"));
        QCOMPARE(name->text(), m_settings->get(settings::kStoreName));
        m_settings->set(settings::kStoreName, QStringLiteral("Boutique Nour"));
        QCOMPARE(name->text(), QStringLiteral("Boutique Nour"));

        const QString path = m_env.path(QStringLiteral("logo_%1.png").arg(QString::fromLatin1(fileKind)));
        if (fileKind == "png") {
            QImage red(120, 60, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(path));
        } else if (fileKind == "junk") {
            writeFile(path, "not a picture");
        }
        if (!fileKind.isEmpty())
            m_settings->set(settings::kStoreLogo, path);

        // Top middle of the badge: clear of the shop-front icon.
        QWidget* block = m_shell->findChild<QWidget*>(QStringLiteral("logo_block"));
        const QPoint spot(16 + 21, 24 + 4);
        const QColor colour = colourAt(m_shell, block, spot);
        // Only a readable picture paints red at the spot. In every case something is painted there
        // other than the sidebar's fill.
        QCOMPARE(near(colour, Qt::red, 10), showsPicture);
        QVERIFY2(colour != kSidebarBackground, qPrintable(colour.name()));

        if (showsPicture) {
            // Once the picture is gone from disk the next rebuild shows the
            // gradient badge again.
            QVERIFY(QFile::remove(path));
            // Collapsing and expanding rebuilds the logo block, which reads the file from disk
            // again.
            m_shell->setCollapsed(true);
            m_shell->setCollapsed(false);
            QVERIFY(!near(colourAt(m_shell, block, spot), Qt::red, 10));
        }
    }

    void longStoreNameNeverWidensTheSidebar()
    {
        m_settings->set(settings::kStoreName, QString(200, QLatin1Char('W')));
        QCoreApplication::processEvents();
        QCOMPARE(sidebar(m_shell)->width(), AppShell::kExpandedWidth);
        auto* name = m_shell->findChild<QLabel*>(QStringLiteral("store_name"));
        // The label is cut to fit inside the expanded width, but its accessible name keeps all 200
        // characters.
        QVERIFY(name->geometry().right() < AppShell::kExpandedWidth);
        QCOMPARE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name), QString(200, QLatin1Char('W')));
    }

    void settingsEntryOpensThePageOverTheShell()
    {
        entry(m_shell, QStringLiteral("nav_3"))->click();
        QPointer<QWidget> screen = m_shell->currentScreen();

        entry(m_shell, QStringLiteral("nav_settings"))->click();
        auto* page = qobject_cast<Page*>(PageStack::topPage(m_shell));
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("الإعدادات"));
        // The settings page covers the whole shell. Going back leaves section 3 current with the
        // very same screen object.
        QCOMPARE(page->geometry(), m_shell->rect());

        page->goBack();
        QTRY_COMPARE(PageStack::topPage(m_shell), nullptr);
        QCOMPARE(m_shell->currentIndex(), 3);
        QCOMPARE(m_shell->currentScreen(), screen.data());
        QVERIFY(m_shell->isVisible());
    }

    void everyEntryIsPressedThroughAccessibility_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("expanded") << false;
        QTest::newRow("collapsed") << true;
    }

    void everyEntryIsPressedThroughAccessibility()
    {
        QFETCH(bool, collapsed);
        m_shell->setCollapsed(collapsed);
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(m_shell);

        // Pressed from the last section down to 0: the shell starts on 0, so every press changes
        // the index and the QTRY really checks it.
        for (int i = m_shell->sectionCount() - 1; i >= 0; --i) {
            const QString label = m_shell->section(i).label;
            QAccessibleInterface* item = findAccessible(root, label, QAccessible::Button);
            QVERIFY2(item, qPrintable(label));
            QVERIFY(item->actionInterface());
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(m_shell->currentIndex(), i);
        }

        // Settings and the collapse button are found by their accessible names; collapsing flips
        // the state this row started in.
        QAccessibleInterface* settings = findAccessible(root, QStringLiteral("الإعدادات"), QAccessible::Button);
        QVERIFY(settings);
        settings->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(PageStack::topPage(m_shell));
        qobject_cast<Page*>(PageStack::topPage(m_shell))->goBack();
        QTRY_COMPARE(PageStack::topPage(m_shell), nullptr);

        QAccessibleInterface* collapse = findAccessible(root, QStringLiteral("تصغير القائمة"), QAccessible::Button);
        QVERIFY(collapse);
        collapse->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(m_shell->isCollapsed(), !collapsed);
    }

    void enterAndReturnOpenTheFocusedSection_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("return") << int(Qt::Key_Return);
        // Space is tried as well as the two enter keys.
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void enterAndReturnOpenTheFocusedSection()
    {
        QFETCH(int, key);
        QAbstractButton* sales = entry(m_shell, QStringLiteral("nav_5"));
        sales->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(sales->hasFocus());
        QTest::keyClick(sales, Qt::Key(key));
        QTRY_COMPARE(m_shell->currentIndex(), 5);

        QAbstractButton* settings = entry(m_shell, QStringLiteral("nav_settings"));
        settings->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(settings->hasFocus());
        QTest::keyClick(settings, Qt::Key(key));
        QTRY_VERIFY(PageStack::topPage(m_shell));
        qobject_cast<Page*>(PageStack::topPage(m_shell))->goBack();
        QTRY_COMPARE(PageStack::topPage(m_shell), nullptr);
    }

    void focusRingShowsInBothLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void focusRingShowsInBothLooks()
    {
        QFETCH(bool, dark);
        ScreenHarness::applyLook(dark);
        // An idle entry and the selected one: the ring shows on either fill.
        for (const QString& name : {QStringLiteral("nav_3"), QStringLiteral("nav_0")}) {
            QAbstractButton* item = entry(m_shell, name);
            // Focus moves to the shell first, so the first grab shows the entry without its ring.
            m_shell->setFocus();
            QTRY_VERIFY(!item->hasFocus());
            const QImage unfocused = item->grab().toImage();
            item->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(item->hasFocus());
            const QImage focused = item->grab().toImage();
            // The ring runs along the edge, clear of the icon and label.
            const QPoint edge(item->width() / 2, 1);
            // One pixel below the top edge, mid-width, must change by more than 40 per channel
            // somewhere in red, green or blue once the entry has focus.
            QVERIFY2(!near(focused.pixelColor(edge), unfocused.pixelColor(edge), 40),
                     qPrintable(name + QLatin1Char(' ') + focused.pixelColor(edge).name()));
        }
    }

    void rootKeepsItsSheetFromQtsDialogs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file dialog") << QStringLiteral("file");
        QTest::newRow("colour dialog") << QStringLiteral("colour");
    }

    void rootKeepsItsSheetFromQtsDialogs()
    {
        QFETCH(QString, kind);
        SettingsService settings;
        settings.load();
        std::unique_ptr<SorvanApp> root = startRoot(settings, true);
        QVERIFY(root);

        // The application's own widgets wear the sheet.
        auto* inside = new QPushButton(QStringLiteral("OK"), root->shell());
        QPushButton plain(QStringLiteral("OK"));
        QCOMPARE_NE(inside->sizeHint(), plain.sizeHint());

        // Qt's dialogs look like ones opened outside the application.
        if (kind == QStringLiteral("file")) {
            // A parentless dialog stands for one opened outside the application: the dialog opened
            // over the shell must have its buttons styled, sized and fonted the same.
            QFileDialog reference(nullptr, QStringLiteral("t"), QString(), QStringLiteral("Files (*.db)"));
            reference.setFileMode(QFileDialog::ExistingFile);
            auto opening = FileDialogs::openFile(root->shell(), QStringLiteral("t"), QStringLiteral("Files (*.db)"));
            QFileDialog* shown = nullptr;
            QTRY_VERIFY((shown = shownTopLevel<QFileDialog>()));
            QVERIFY(shown->isModal());
            QCOMPARE(buttonLooks(shown), buttonLooks(&reference));
            shown->reject();
            // Rejecting the dialog finishes the task with an empty path.
            QCOMPARE(QCoro::waitFor(opening), QString());
        } else {
            QColorDialog reference;
            reference.setOption(QColorDialog::DontUseNativeDialog);
            auto* dialog = new QColorDialog(root->shell());
            dialog->setOption(QColorDialog::DontUseNativeDialog);
            // Parented to the shell, the dialog first takes the root's sheet; keepPlatformLook
            // must bring it back to the plain look.
            QVERIFY(buttonLooks(dialog) != buttonLooks(&reference)); // the fault this guards
            Kit::keepPlatformLook(dialog, root->shell());
            QCOMPARE(buttonLooks(dialog), buttonLooks(&reference));
            // It still goes with the widget it was opened over.
            QPointer<QColorDialog> guard = dialog;
            // The dialog is still the shell's child, so deleting the shell deletes it too.
            delete root->shell();
            QVERIFY(guard.isNull());
        }
    }

    void rootThemesToolTipsLive()
    {
        SettingsService settings;
        settings.load();
        std::unique_ptr<SorvanApp> root = startRoot(settings, false);
        QVERIFY(root);
        QWidget* target = entry(root->shell(), QStringLiteral("nav_2"));

        // Light, dark, light: the tool tip is checked after a change in both directions, without
        // restarting.
        for (const bool dark : {false, true, false}) {
            settings.set(settings::kThemeMode, dark ? QStringLiteral("dark") : QStringLiteral("light"));
            QCOMPARE(isDark(), dark);
            QToolTip::showText(target->mapToGlobal(target->rect().center()), QStringLiteral("مبيعات"), target);
            QWidget* tip = nullptr;
            QTRY_VERIFY((tip = shownToolTip()));
            // The background is sampled 2 px in from the left edge at mid-height and must match
            // the inverse surface within 2 per channel. Against the text colour it must reach a
            // contrast of at least 4.5.
            const QColor background = tip->grab().toImage().pixelColor(2, tip->height() / 2);
            const QColor text = tip->palette().color(QPalette::WindowText);
            const ColorScheme& scheme = currentTheme().scheme();
            QVERIFY2(near(background, scheme.inverseSurface, 2), qPrintable(background.name()));
            QCOMPARE(text.rgb(), scheme.onInverseSurface.rgb());
            QVERIFY(contrastRatio(background, text) >= 4.5);
            QToolTip::hideText();
            QTRY_VERIFY(!shownToolTip());
        }
    }

    void rootAppliesTheStoredLook_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("#1E88E5") << false;
        QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("#e53935") << true;
        // The mode is matched exactly, so "Dark" gives light. An accent that cannot be read falls
        // back to #1E88E5.
        QTest::newRow("any other mode is light") << QStringLiteral("Dark") << QStringLiteral("#e53935") << false;
        QTest::newRow("unreadable accent") << QStringLiteral("dark") << QStringLiteral("#zz12") << true;
    }

    void rootAppliesTheStoredLook()
    {
        QFETCH(QString, mode);
        QFETCH(QString, accent);
        QFETCH(bool, dark);

        {
            // The QSettings object is destroyed at the block's end, so its values are written
            // before the service loads them.
            QSettings prefs;
            prefs.setValue(QStringLiteral("theme_mode"), mode);
            prefs.setValue(QStringLiteral("primary_color"), accent);
        }
        SettingsService settings;
        settings.load();
        SorvanApp root(ScreenHarness::context(&settings));
        QSignalSpy started(&root, &SorvanApp::started);
        root.resize(1000, 700);
        root.show();
        // The splash shows until the root signals that it has started, then the shell replaces it.
        QVERIFY(root.splash());
        QVERIFY(started.wait());
        QVERIFY(root.shell());
        QVERIFY(!root.splash());

        QCOMPARE(isDark(), dark);
        QCOMPARE(currentTheme().dark(), dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), currentTheme().qpalette().color(QPalette::Window));
        const QColor expectedSeed = accent == QStringLiteral("#zz12") ? QColor(0x1E, 0x88, 0xE5) : QColor(accent);
        QCOMPARE(SorvanApp::accentColor(accent), expectedSeed);
        QCOMPARE(currentTheme().scheme().primary, AppTheme::build(expectedSeed, dark).scheme().primary);

        // A change of mode re-themes at once and keeps the shell's state.
        root.shell()->setCurrentIndex(4);
        QWidget* screen = root.shell()->currentScreen();
        settings.set(settings::kThemeMode, dark ? QStringLiteral("light") : QStringLiteral("dark"));
        QCOMPARE(isDark(), !dark);
        QCOMPARE(currentTheme().dark(), !dark);
        QCOMPARE(root.shell()->currentIndex(), 4);
        QCOMPARE(root.shell()->currentScreen(), screen);
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
