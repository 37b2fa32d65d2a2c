// The program's first start: a new shop is set up through the settings'
// own fields and rules, or tries the demo shop, which lives in a file of its
// own, is marked while it is open, and on leaving gives way to the real shop
// without ever having touched its file. A shop's server chosen in the
// settings opens with the password the credential store keeps, and a band
// says when it does not answer.
#include "core/db/database_service.h"
#include "core/db/database_worker.h"
#include "core/rules/first_start.h"
#include "core/settings/credential_store.h"
#include "core/settings/settings_service.h"
#include "core/theme/fonts.h"
#include "support/db_fixture.h"
#include "support/screen_harness.h"
#include "support/test_env.h"
#include "ui/app/sorvan_app.h"
#include "ui/kit/buttons.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_field.h"
#include "ui/screens/settings/shop_set_up_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/demo_band.h"
#include "ui/shell/offline_band.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace
{

constexpr int kWaitMs = 20000;

TextField* field(QWidget* root, const char* name)
{
    return root->findChild<TextField*>(QString::fromLatin1(name));
}

void click(QWidget* root, const char* name)
{
    auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The jobs already on the database worker, and what their answers set going,
// have run; unlike settle() nothing opens the file in force.
void drainWithoutOpening()
{
    for (int round = 0; round < 3; ++round) {
        awaitResult(DatabaseService::instance().closeDb());
        QCoreApplication::processEvents();
    }
}

qint64 productCount()
{
    return awaitResult(DatabaseService::instance().run([](DbConnection& db) {
        DbStatement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM products"));
        count.step();
        return count.columnInt64(0);
    }));
}

} // namespace

class TestSorvanApp : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<SettingsService> m_settings;
    QString m_shop;
    QString m_demo;

    std::unique_ptr<SorvanApp> start()
    {
        auto root =
            std::make_unique<SorvanApp>(ScreenHarness::context(m_settings.get()), nullptr, SorvanApp::Start::Guided);
        root->setWindowTitle(QStringLiteral("Sorvan"));
        root->resize(1366, 768);
        root->show();
        return root;
    }

    // The set-up on show, once the splash has gone.
    static ShopSetUpScreen* awaitSetUp(SorvanApp& root)
    {
        if (!root.setUp()) {
            QSignalSpy shown(&root, &SorvanApp::setUpShown);
            shown.wait(kWaitMs);
        }
        return root.setUp();
    }

    static bool awaitShell(SorvanApp& root)
    {
        if (root.shell())
            return true;
        QSignalSpy started(&root, &SorvanApp::started);
        return started.wait(kWaitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Fonts::load(&error), qPrintable(error));
    }

    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_shop = QDir(m_env->documentsDir()).filePath(QStringLiteral("sorvan.db"));
        m_demo = firstStart::demoPath(m_shop);
        DatabaseService::instance().setDatabasePath(m_shop);
        m_settings = std::make_unique<SettingsService>();
        m_settings->load();
    }

    void cleanup()
    {
        if (DatabaseService::instance().target().isServer()) {
            DatabaseTarget file;
            file.filePath = m_shop;
            DatabaseService::instance().setTarget(file);
        }
        awaitResult(DatabaseService::instance().closeDb());
        m_settings.reset();
        QSettings().clear();
        m_env.reset();
    }

    // The set-up keeps the settings' rules: a tax rate that is no
    // percentage is refused with the settings' words and nothing is saved;
    // a sound one opens the shop under its name.
    void setUpSavesThroughTheSettingsRules()
    {
        auto root = start();
        ShopSetUpScreen* setUp = awaitSetUp(*root);
        QVERIFY(setUp);
        QVERIFY(!root->shell());

        field(setUp, "storeNameField")->setText(QStringLiteral("محل النور"));
        field(setUp, "taxField")->setText(QStringLiteral("١٥٠"));
        click(setUp, "startShopButton");
        QCOMPARE(field(setUp, "taxField")->validationMessage(), QStringLiteral("أدخل نسبة ضريبة من 0 إلى 100"));
        settle();
        QVERIFY(!root->shell());
        QCOMPARE(root->setUp(), setUp);
        QVERIFY(!m_settings->get(settings::kShopSetUpDone));
        QCOMPARE(m_settings->get(settings::kStoreName), settings::kStoreName.fallback);

        field(setUp, "taxField")->setText(QStringLiteral("١٤"));
        click(setUp, "startShopButton");
        QVERIFY(awaitShell(*root));
        QVERIFY(!root->demoBand());
        QVERIFY(m_settings->get(settings::kShopSetUpDone));
        QCOMPARE(m_settings->get(settings::kStoreName), QStringLiteral("محل النور"));
        QCOMPARE(m_settings->get(settings::kTaxRate), 14.0);
        // The shop's own file, empty and new.
        QCOMPARE(DatabaseService::instance().getDbPath(), m_shop);
        QCOMPARE(productCount(), 0);
        QVERIFY(QFile::exists(m_shop));
        QVERIFY(!QFile::exists(m_demo));
    }

    // The demo runs in its own file under its band, comes back after a
    // restart, and when left is removed and gives way to the set-up; the
    // real file is never created meanwhile.
    void demoStaysApartFromTheShop()
    {
        auto root = start();
        QVERIFY(awaitSetUp(*root));
        click(root->setUp(), "tryDemoButton");
        QVERIFY(awaitShell(*root));
        QVERIFY(root->isDemoOpen());
        QVERIFY(root->demoBand() && root->demoBand()->isVisible());
        // The shell starts below the band, its top in sight.
        QTRY_COMPARE(root->shell()->mapTo(root->demoBand()->parentWidget(), QPoint(0, 0)).y(),
                     root->demoBand()->geometry().bottom() + 1);
        // The window's first keyboard stop, where its keyboard starts, is the
        // shell's, not the band's "leave": an Enter at start (a scanner's)
        // does not leave the demo.
        QWidget* first = root->window();
        do
            first = first->nextInFocusChain();
        while (first != root->window() && !(first->isVisible() && (first->focusPolicy() & Qt::TabFocus)));
        QVERIFY(root->shell()->isAncestorOf(first));
        QVERIFY(root->windowTitle().startsWith(QStringLiteral("Sorvan")));
        QVERIFY(root->windowTitle() != QStringLiteral("Sorvan"));
        QCOMPARE(DatabaseService::instance().getDbPath(), m_demo);
        QVERIFY(productCount() > 0);
        // A page opened over the shell leaves the band in sight.
        auto* page = new Page(QStringLiteral("page"));
        auto pushed = PageStack::push(root->shell(), page);
        QVERIFY(page->isVisible());
        QVERIFY(root->demoBand()->isVisible());
        QCOMPARE(page->geometry().top(), root->demoBand()->geometry().bottom() + 1);
        page->finish(true);
        for (int section = 0; section < root->shell()->sectionCount(); ++section)
            root->shell()->setCurrentIndex(section);
        settle();
        QVERIFY(!QFile::exists(m_shop));
        QVERIFY(m_settings->get(settings::kDemoShopOpen));

        // Closed and started again: the demo, with what was done in it.
        awaitResult(DatabaseService::instance().run([](DbConnection& db) {
            db.exec(QStringLiteral("DELETE FROM product_variants WHERE product_id = 1; "
                                   "DELETE FROM products WHERE id = 1"));
            return 0;
        }));
        const qint64 kept = productCount();
        root.reset();
        awaitResult(DatabaseService::instance().closeDb());
        DatabaseService::instance().setDatabasePath(m_shop);
        root = start();
        QVERIFY(awaitShell(*root));
        QVERIFY(root->demoBand());
        QCOMPARE(DatabaseService::instance().getDbPath(), m_demo);
        QCOMPARE(productCount(), kept);

        // Leaving: the page open over the demo closes, then the set-up, since
        // it was never done; no demo file left, and still no real one.
        QPointer<Page> open = new Page(QStringLiteral("page"));
        auto opening = PageStack::push(root->shell(), open);
        click(root->demoBand(), "leaveDemoButton");
        QVERIFY(awaitSetUp(*root));
        QTRY_VERIFY(!open);
        QVERIFY(!root->demoBand());
        QVERIFY(!root->isDemoOpen());
        QCOMPARE(root->windowTitle(), QStringLiteral("Sorvan"));
        QVERIFY(!m_settings->get(settings::kDemoShopOpen));
        drainWithoutOpening();
        const QStringList left = QDir(m_env->documentsDir()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        QCOMPARE(DatabaseService::instance().getDbPath(), m_shop);

        click(root->setUp(), "startShopButton");
        QVERIFY(awaitShell(*root));
        QCOMPARE(productCount(), 0);
        QVERIFY(QFile::exists(m_shop));
    }

    // A shop set up before and left from the demo opens its own file.
    void leavingTheDemoOfASetUpShopOpensIt()
    {
        m_settings->set(settings::kShopSetUpDone, true);
        m_settings->set(settings::kDemoShopOpen, true);
        auto root = start();
        QVERIFY(awaitShell(*root));
        QVERIFY(root->demoBand());
        QVERIFY(QFile::exists(m_demo));
        QVERIFY(!QFile::exists(m_shop));
        click(root->demoBand(), "leaveDemoButton");
        QTRY_VERIFY_WITH_TIMEOUT(root->shell() && !root->isDemoOpen(), kWaitMs);
        QVERIFY(!root->setUp());
        QVERIFY(!root->demoBand());
        QCOMPARE(productCount(), 0);
        QVERIFY(!QFile::exists(m_demo));
    }

    // While the shop's server does not answer, a band across the top says
    // so over the shell and the pages, which stay below it; it goes when the
    // server answers again.
    void theOfflineBandFollowsTheServer()
    {
        m_settings->set(settings::kShopSetUpDone, true);
        auto root = start();
        QVERIFY(awaitShell(*root));
        OfflineBand* band = root->offlineBand();
        QVERIFY(band);
        QVERIFY(!band->isVisible());
        QCOMPARE(root->shell()->mapTo(root.get(), QPoint(0, 0)).y(), 0);

        DatabaseService& db = DatabaseService::instance();
        Q_EMIT db.onlineChanged(false);
        QVERIFY(band->isVisible());
        QCOMPARE(band->accessibleName(), OfflineBand::text());
        QCOMPARE(band->geometry().top(), 0);
        QCOMPARE(band->width(), root->width());
        QTRY_COMPARE(root->shell()->mapTo(root.get(), QPoint(0, 0)).y(), band->geometry().bottom() + 1);
        auto* page = new Page(QStringLiteral("page"));
        auto pushed = PageStack::push(root->shell(), page);
        QVERIFY(page->isVisible());
        QCOMPARE(page->geometry().top(), band->geometry().bottom() + 1);
        root->resize(1024, 768);
        QTRY_COMPARE(band->width(), 1024);
        // The window's keyboard starts in the shell still.
        QVERIFY(!band->isAncestorOf(QApplication::focusWidget()));

        Q_EMIT db.onlineChanged(true);
        QVERIFY(!band->isVisible());
        QTRY_COMPARE(page->geometry().top(), 0);
        page->finish(true);
        QTRY_COMPARE(root->shell()->mapTo(root.get(), QPoint(0, 0)).y(), 0);
    }

    // The server the settings choose opens at start with the password the
    // credential store keeps, with no set-up of its own; the file chosen
    // again opens under a new shell.
    void aChosenServerOpensWithItsKeptPassword()
    {
        DatabaseTarget server;
        server.kind = DatabaseTarget::Kind::Server;
        server.server = {QStringLiteral("127.0.0.1"), 1, QStringLiteral("shop"), QStringLiteral("till"), QString()};
        server.tillCode = QStringLiteral("B");
        m_settings->setDatabaseTarget(server);
        PgAddress kept = server.server;
        kept.password = QStringLiteral("kept word");
        CredentialStore& credentials = ScreenHarness::context().credentials;
        awaitResult(credentials.writePassword(kept));

        auto root = start();
        QVERIFY(awaitShell(*root));
        QVERIFY(!root->setUp());
        const DatabaseTarget inUse = DatabaseService::instance().target();
        QVERIFY(inUse.isServer());
        QCOMPARE(inUse.server, kept);
        QCOMPARE(inUse.tillCode, QStringLiteral("B"));

        QPointer<AppShell> first = root->shell();
        m_settings->setDatabaseTarget(DatabaseTarget());
        m_settings->set(settings::kShopSetUpDone, true);
        root->switchDatabase();
        QTRY_VERIFY_WITH_TIMEOUT(!first && root->shell(), kWaitMs);
        QVERIFY(!DatabaseService::instance().target().isServer());
        QCOMPARE(DatabaseService::instance().getDbPath(), m_shop);
        awaitResult(credentials.deletePassword(kept));
    }
};

QTEST_MAIN(TestSorvanApp)
#include "test_sorvan_app.moc"
