// The settings screen: the save rules, the look taking effect across the
// application, the logo, and backup and restore with their messages.
#include "core/db/database_service.h"
#include "core/db/restore_error.h"
#include "core/documents/image_service.h"
#include "core/settings/settings_service.h"
#include "core/theme/theme.h"
#include "support/demo_customers.h"
#include "support/fake_file_dialogs.h"
#include "support/screen_harness.h"
#include "ui/app/sorvan_app.h"
#include "ui/kit/buttons.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/screens/customers/customers_screen.h"
#include "ui/screens/settings/database_section.h"
#include "ui/screens/settings/settings_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <deque>

namespace
{

// Every test reads and writes this one process-wide settings object, so a value left by one test
// would leak into the next unless init resets it.
SettingsService& store()
{
    return SettingsService::instance();
}

} // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and destroyed in cleanup, so each test starts with its own harness and its
    // own database.
    std::unique_ptr<ScreenHarness> m_harness;
    // Fake file dialogs. Tests queue picked paths in answers and read back requests and opened. A
    // request with no queued answer is what these tests treat as a cancelled dialog. ImageService
    // shares the same object, so the logo picker draws from the same queue.
    std::shared_ptr<FakeDialogs> m_dialogs;
    // Points at the most recently opened screen and is not the owner. cleanup clears it before the
    // harness goes, so no test can reach a screen from an earlier one.
    SettingsScreen* m_screen = nullptr;

    // Puts back every key these tests touch. The first saveRules row relies on it: a blank name
    // and a blank currency are expected to save as the baseline values set here.
    void resetStore()
    {
        store().set(settings::kStoreName, QStringLiteral("Sorvan"));
        store().set(settings::kStorePhone, QString());
        store().set(settings::kStoreAddress, QString());
        store().set(settings::kCurrency, QStringLiteral("ج.م"));
        store().set(settings::kTaxRate, 0);
        store().set(settings::kCommissionRate, 0);
        store().set(settings::kPrimaryColor, QStringLiteral("#1E88E5"));
        store().set(settings::kThemeMode, QStringLiteral("light"));
        // Starts without a logo, which is why logoUploadAndRemoval can expect the remove button to
        // be hidden on opening.
        store().set(settings::kStoreLogo, std::nullopt);
    }

    // The first two context slots are left null and only the fake dialogs are passed. showing the
    // screen through the harness lays it out before the test touches its fields.
    SettingsScreen* openScreen()
    {
        m_screen = new SettingsScreen(ScreenHarness::context(nullptr, nullptr, m_dialogs.get()));
        m_harness->show(m_screen);
        return m_screen;
    }

    // Finds the button by object name. A missing name fails the test, with that name as the
    // failure message.
    void click(const char* name)
    {
        auto* button = m_screen->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Counts rows straight from the harness database rather than through a screen, so the backup
    // and restore tests see what is really stored.
    int customerCount() { return m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(); }

private Q_SLOTS:
    // The harness must exist before resetStore writes to the store. The fake dialogs are made
    // before any screen can ask for one.
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        resetStore();
        m_dialogs = std::make_shared<FakeDialogs>();
        // The ImageService singleton keeps the provider between tests, so cleanup has to hand it
        // back.
        ImageService::instance().setDialogProvider(m_dialogs);
    }

    // Runs after every test, including one that failed, so the shared singletons never carry a
    // fake or a look into the next test.
    void cleanup()
    {
        m_screen = nullptr;
        m_harness.reset();
        ImageService::instance().setDialogProvider(nullptr);
        // The colour and theme tests change the application look globally, so the harness applies
        // its own look again here.
        ScreenHarness::applyLook(false);
    }

    // A stored rate is shown with at least one decimal: 14 becomes "14.0" and 2.5 stays "2.5". The
    // negative and large rows show that reading does not check the range, even though saving
    // refuses such a tax rate.
    void fieldsStartFromTheStore_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("whole") << 14.0 << QStringLiteral("14.0");
        QTest::newRow("fraction") << 2.5 << QStringLiteral("2.5");
        QTest::newRow("negative") << -3.0 << QStringLiteral("-3.0");
        QTest::newRow("large") << 100000.0 << QStringLiteral("100000.0");
    }

    // Tax and commission get the same rate so one row checks both fields. A phone number is set so
    // that field is shown to come from the store as well.
    void fieldsStartFromTheStore()
    {
        QFETCH(double, rate);
        QFETCH(QString, shown);
        store().set(settings::kTaxRate, rate);
        store().set(settings::kCommissionRate, rate);
        store().set(settings::kStorePhone, QStringLiteral("0100"));
        openScreen();
        QCOMPARE(m_screen->taxField()->text(), shown);
        QCOMPARE(m_screen->commissionField()->text(), shown);
        QCOMPARE(m_screen->storeNameField()->text(), QStringLiteral("Sorvan"));
        QCOMPARE(m_screen->phoneField()->text(), QStringLiteral("0100"));
        QCOMPARE(m_screen->currencyField()->text(), QStringLiteral("ج.م"));
    }

    // Each row gives the typed name, currency and tax, and what the store must hold afterwards.
    void saveRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QString>("savedCurrency");
        QTest::addColumn<double>("savedTax");
        QTest::newRow("empty name and currency") << QString() << QStringLiteral("   ") << QStringLiteral("14")
                                                 << QStringLiteral("Sorvan") << QStringLiteral("ج.م") << 14.0;
        QTest::newRow("trimmed texts") << QStringLiteral("  محل النور ") << QStringLiteral(" $ ")
                                       << QStringLiteral(" 2.5 ") << QStringLiteral("محل النور") << QStringLiteral("$")
                                       << 2.5;
        // The Arabic-Indic digits in the escapes must be read as 14, the same as Latin digits.
        QTest::newRow("arabic-indic digits")
            << QStringLiteral("A") << QStringLiteral("$") << QStringLiteral("\u0661\u0664") << QStringLiteral("A")
            << QStringLiteral("$") << 14.0;
        // Extended digits with the Arabic decimal separator, padded with spaces, must parse to 2.5
        // after trimming.
        QTest::newRow("extended digits and arabic separator")
            << QStringLiteral("A") << QStringLiteral("$") << QStringLiteral(" \u06F2\u066B\u06F5 ")
            << QStringLiteral("A") << QStringLiteral("$") << 2.5;
        // An empty rate field saves as 0, not as a refusal.
        QTest::newRow("empty rate") << QStringLiteral("A") << QStringLiteral("$") << QString() << QStringLiteral("A")
                                    << QStringLiteral("$") << 0.0;
    }

    // Besides the row's fields, every run types "abc" for the commission and a padded address. The
    // commission is expected to save as 0 rather than block the save, and the address is saved
    // trimmed.
    void saveRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, currency);
        QFETCH(QString, tax);
        QFETCH(QString, savedName);
        QFETCH(QString, savedCurrency);
        QFETCH(double, savedTax);
        openScreen();
        m_screen->storeNameField()->setText(name);
        m_screen->currencyField()->setText(currency);
        // The field opens showing "0.0" from the baseline. Without clearing it, typed digits would
        // be appended to that text.
        m_screen->taxField()->lineEdit()->clear();
        // The test keyboard has Latin keys only: other digits are entered at once.
        if (tax.toLatin1() == tax.toUtf8())
            QTest::keyClicks(m_screen->taxField()->lineEdit(), tax);
        else
            m_screen->taxField()->lineEdit()->insert(tax);
        m_screen->commissionField()->setText(QStringLiteral("abc"));
        m_screen->addressField()->setText(QStringLiteral("  شارع 9  "));
        // A save that passes also finishes the page. finished is counted to prove the page closes
        // exactly once.
        QSignalSpy finished(m_screen, &Page::finished);
        // Counts change notifications, to check that all the saved keys arrive as one
        // notification.
        QSignalSpy changed(&store(), &SettingsService::changed);
        click("saveSettingsButton");
        // QTRY because the save finishes through the event loop, not within the click.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_harness->message(), QStringLiteral("تم حفظ الإعدادات بنجاح"));
        // The texts, the rates and the printer are one save: the open screens rebuild once.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store().get(settings::kStoreName), savedName);
        QCOMPARE(store().get(settings::kCurrency), savedCurrency);
        QCOMPARE(store().get(settings::kTaxRate), savedTax);
        QCOMPARE(store().get(settings::kCommissionRate), 0.0);
        QCOMPARE(store().get(settings::kStoreAddress), QStringLiteral("شارع 9"));
        // What was saved is on disk, not only in memory.
        QCOMPARE(QSettings().value(QStringLiteral("store_name")).toString(), savedName);
    }

    // A tax rate that is no percentage from 0 to 100 is refused under its
    // field, which takes the focus; nothing is saved and the page stays.
    void refusedTaxRate_data()
    {
        // Each row is refused for a different reason. "2,5" is refused here, although the Arabic
        // decimal separator is accepted in saveRules.
        QTest::addColumn<QString>("tax");
        QTest::newRow("percent sign") << QStringLiteral("5%");
        QTest::newRow("comma") << QStringLiteral("2,5");
        QTest::newRow("exponent") << QStringLiteral("1e1");
        QTest::newRow("negative") << QStringLiteral("-7");
        QTest::newRow("over a hundred") << QStringLiteral("140");
    }

    // The tax is stored as 14 first, so an unchanged store can be told apart from a save. The
    // store name typed as "B" must not be saved either, which shows the whole save is stopped, not
    // just the tax.
    void refusedTaxRate()
    {
        QFETCH(QString, tax);
        store().set(settings::kTaxRate, 14.0);
        openScreen();
        m_screen->storeNameField()->setText(QStringLiteral("B"));
        m_screen->taxField()->setText(tax);
        QSignalSpy finished(m_screen, &Page::finished);
        QSignalSpy changed(&store(), &SettingsService::changed);
        click("saveSettingsButton");
        // The refusal text sits on the tax field itself, not in the page message.
        QCOMPARE(m_screen->taxField()->validationMessage(), QStringLiteral("أدخل نسبة ضريبة من 0 إلى 100"));
        // QTRY because the focus moves to the field only after the event loop runs.
        QTRY_VERIFY(m_screen->taxField()->lineEdit()->hasFocus());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(store().get(settings::kTaxRate), 14.0);
        QCOMPARE(store().get(settings::kStoreName), QStringLiteral("Sorvan"));
    }

    // Typing the whole number 14 must come back as "14.0" once the value has gone through the
    // store as a double.
    void savedRateShowsWithDecimalPointOnReopening()
    {
        openScreen();
        m_screen->taxField()->setText(QStringLiteral("14"));
        click("saveSettingsButton");
        QTRY_COMPARE(store().get(settings::kTaxRate), 14.0);
        // A second screen is built from the store, so its text shows what was persisted, not what
        // the first screen still holds.
        auto* again = new SettingsScreen(ScreenHarness::context(nullptr, nullptr, m_dialogs.get()));
        m_harness->show(again);
        QCOMPARE(again->taxField()->text(), QStringLiteral("14.0"));
    }

    void colourChoiceRethemesTheApplication()
    {
        // A SorvanApp given the real store listens for its changes and themes the application
        // again. It lives on the stack for this test only.
        SorvanApp root(
            ScreenHarness::context(&store(), nullptr, m_dialogs.get())); // the root follows the store and re-themes
        // Applies the theme first, so primaryBefore records the baseline colour and not one left
        // over from an earlier test.
        root.applyTheme();
        openScreen();
        m_harness->screenshot(QStringLiteral("settings_light"));
        const QColor primaryBefore = currentTheme().scheme().primary;
        QStringList marked;
        // The hook runs when the picker opens. It reads which of the 8 circles carries an
        // accessible description, taken as the mark for the current colour, takes a screenshot,
        // then clicks circle 3.
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            QCOMPARE(dialog->accessibleName(), QStringLiteral("اختر لون التطبيق"));
            for (int i = 0; i < 8; ++i) {
                auto* circle = dialog->findChild<QAbstractButton*>(QStringLiteral("colorChoice%1").arg(i));
                if (!circle->accessibleDescription().isEmpty())
                    marked << circle->accessibleName();
            }
            m_harness->screenshot(QStringLiteral("color_picker_light"));
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("colorChoice3")), Qt::LeftButton);
        });
        QSignalSpy changed(&store(), &SettingsService::changed);
        click("colorButton");
        // Circle 3 is expected to save "#e53935". QTRY because the dialog is closed and the value
        // saved asynchronously.
        QTRY_COMPARE(store().get(settings::kPrimaryColor), QStringLiteral("#e53935"));
        // Only the baseline colour is marked, and its name is reported in lower case, although
        // resetStore wrote it in upper case.
        QCOMPARE(marked, QStringList{QStringLiteral("#1e88e5")});
        QCOMPARE(changed.size(), 1);
        // The new primary colour has reached the global theme, not only the store.
        QVERIFY(currentTheme().scheme().primary != primaryBefore);
        QCOMPARE(QSettings().value(QStringLiteral("primary_color")).toString(), QStringLiteral("#e53935"));

        // Closing the picker without a choice changes nothing.
        Dialogs::setOpenedHook({});
        // With the hook cleared, the next dialog closes as rejected. pickColor is awaited directly
        // so the test can wait for its end without a click.
        Dialogs::setNextAnswer(QDialog::Rejected);
        auto picking = m_screen->pickColor();
        QCoro::waitFor(picking);
        // The count is still the 1 from the first choice: a rejected picker neither writes nor
        // notifies.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store().get(settings::kPrimaryColor), QStringLiteral("#e53935"));
    }

    // The switch starts unchecked because resetStore sets the light mode. Each click must store
    // the new mode and switch the global look without a save.
    void themeSwitchRethemesAtOnce()
    {
        SorvanApp root(ScreenHarness::context(&store(), nullptr, m_dialogs.get()));
        root.applyTheme();
        openScreen();
        QVERIFY(!m_screen->themeSwitch()->isChecked());
        QTest::mouseClick(m_screen->themeSwitch(), Qt::LeftButton);
        QTRY_COMPARE(store().get(settings::kThemeMode), QStringLiteral("dark"));
        // Both the global isDark flag and the current theme object are checked, since either could
        // be left behind on its own.
        QVERIFY(isDark());
        QVERIFY(currentTheme().dark());
        m_harness->screenshot(QStringLiteral("settings_dark"));
        QTest::mouseClick(m_screen->themeSwitch(), Qt::LeftButton);
        QTRY_COMPARE(store().get(settings::kThemeMode), QStringLiteral("light"));
        QVERIFY(!isDark());
    }

    // A 32×32 red picture is written into the harness folder and queued as the picked file for the
    // upload.
    void logoUploadAndRemoval()
    {
        const QString picture = m_harness->db().env().path(QStringLiteral("logo.png"));
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        m_dialogs->answers.push_back(picture);
        openScreen();
        // Hidden because resetStore removed the logo.
        QVERIFY(!m_screen->findChild<QWidget*>(QStringLiteral("removeLogoButton"))->isVisible());
        click("uploadLogoButton");
        QTRY_VERIFY(store().get(settings::kStoreLogo).has_value());
        const QString stored = *store().get(settings::kStoreLogo);
        // The stored path is under the Documents/sorvan_images folder of the harness, not the path
        // of the picked picture.
        QCOMPARE(QFileInfo(stored).absolutePath(),
                 QFileInfo(m_harness->db().env().path(QStringLiteral("Documents/sorvan_images"))).absoluteFilePath());
        QVERIFY(m_screen->findChild<QWidget*>(QStringLiteral("logoImage"))->isVisible());
        QVERIFY(m_screen->findChild<QWidget*>(QStringLiteral("removeLogoButton"))->isVisible());

        // Removing the logo must delete the key from the persisted settings rather than leave an
        // empty value, while the image file on disk stays in place.
        click("removeLogoButton");
        QTRY_VERIFY(!store().get(settings::kStoreLogo).has_value());
        QVERIFY(!QSettings().contains(QStringLiteral("store_logo")));
        QVERIFY(QFileInfo::exists(stored));
        // A freshly built screen shows the placeholder, proving the removal comes from the store
        // and not only from the first screen's widgets.
        auto* again = new SettingsScreen(ScreenHarness::context(nullptr, nullptr, m_dialogs.get()));
        m_harness->show(again);
        QVERIFY(again->findChild<QWidget*>(QStringLiteral("logoPlaceholder"))->isVisible());
        QVERIFY(!again->findChild<QWidget*>(QStringLiteral("removeLogoButton"))->isVisible());

        // Cancelling the picker changes nothing.
        click("uploadLogoButton");
        // This second picker has no queued answer. Once it has opened, settle() gives the
        // cancelled upload time to finish before the store is checked.
        QTRY_COMPARE(m_dialogs->opened.size(), size_t(2));
        settle();
        QVERIFY(!store().get(settings::kStoreLogo).has_value());
    }

    // The demo customers give the backup something to carry. They are deleted later, and the
    // restore must bring them back.
    void backupThenRestoreRoundTrip()
    {
        demo::fillDemoCustomers();
        const QString backupPath = m_harness->db().env().path(QStringLiteral("backup.db"));
        m_dialogs->answers.push_back(backupPath);
        openScreen();
        click("backupButton");
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تم إنشاء النسخة الاحتياطية بنجاح"));
        QCOMPARE(m_dialogs->requests.size(), 1);
        // The suggested file name is "sorvan_backup_" followed by today's date in yyyy-MM-dd form
        // and ".db". It is built from the current date so the check holds on any day.
        QCOMPARE(m_dialogs->requests[0].suggestedName,
                 QStringLiteral("sorvan_backup_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                     + QStringLiteral(".db"));
        QCOMPARE(m_dialogs->requests[0].filterName, QStringLiteral("Files (*.db)"));
        QVERIFY(QFileInfo(backupPath).size() > 0);

        // The rows are deleted straight in the database, so only the restore can account for
        // customers seen afterwards.
        m_harness->db().exec(QStringLiteral("DELETE FROM customers"));
        QCOMPARE(customerCount(), 0);

        QString question;
        // The hook records the confirm dialog's accessible name and clicks its confirm button, so
        // the restore goes ahead.
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            question = dialog->accessibleName();
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        });
        // The same backup file is queued again, this time as the answer to the restore's file
        // picker.
        m_dialogs->answers.push_back(backupPath);
        click("restoreButton");
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تم استرجاع البيانات بنجاح، أعد فتح التطبيق"));
        // An instruction the owner must not miss: it outlasts the usual few seconds.
        QVERIFY(MessageBar::current(m_screen)->isSticky());
        QCOMPARE(question, QStringLiteral("استرجاع النسخة الاحتياطية"));
        QVERIFY(m_screen->isVisible()); // the page stays open

        // A screen that loads afterwards shows the restored data, without a restart.
        auto* customers = new CustomersScreen(ScreenHarness::context());
        m_harness->show(customers);
        // Waits for the list to finish loading. 4 is how many customers the demo fill adds, as
        // refusedRestore also expects.
        QTRY_VERIFY(!customers->isLoading());
        QCOMPARE(customers->shownCustomers().size(), 4);
    }

    void refusedRestoreKeepsTheDataAndNamesTheReason_data()
    {
        // The notes.db file is filled with plain text, absent.db is never created, and an empty
        // name stands for the live database path.
        QTest::addColumn<QString>("file"); // empty: the shop's own file
        QTest::addColumn<int>("reason");
        QTest::newRow("not a database") << QStringLiteral("notes.db") << int(RestoreError::Reason::NotADatabase);
        QTest::newRow("missing") << QStringLiteral("absent.db") << int(RestoreError::Reason::SourceMissing);
        QTest::newRow("the shop's own file") << QString() << int(RestoreError::Reason::SameAsCurrent);
    }

    void refusedRestoreKeepsTheDataAndNamesTheReason()
    {
        QFETCH(QString, file);
        QFETCH(int, reason);
        demo::fillDemoCustomers();
        // Starts from the live database path, which gives the same-as-current row. Other rows
        // replace it with a file in the harness folder.
        QString chosen = m_harness->db().path();
        if (!file.isEmpty()) {
            chosen = m_harness->db().env().path(file);
            if (file == QStringLiteral("notes.db")) {
                QFile junk(chosen);
                QVERIFY(junk.open(QIODevice::WriteOnly));
                junk.write("this is not a database");
            }
        }
        openScreen();
        // The confirm dialog is answered in advance, so no hook is needed to click through.
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        m_dialogs->answers.push_back(chosen);
        click("restoreButton");
        QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("فشل الاسترجاع: ")));
        // The reason in the user's words; the technical detail stays out of the message.
        const RestoreError expected(RestoreError::Reason(reason), "detail");
        // The expected text is built from an error with a placeholder detail. This ties the
        // message to the reason alone: any detail leaking into it would break the comparison.
        QCOMPARE(m_harness->message(),
                 QStringLiteral("فشل الاسترجاع: ") + SettingsScreen::restoreFailureText(expected));
        // All 4 demo customers remain after each refused restore.
        QCOMPARE(customerCount(), 4);
    }

    // No answers are queued in the fake dialogs. Every file dialog here therefore comes back
    // empty, and the database must keep its 4 customers.
    void cancelledRestoreOrBackupDoesNothing()
    {
        demo::fillDemoCustomers();
        openScreen();
        // Restore: cancelled confirmation, then a cancelled file dialog.
        Dialogs::setNextAnswer(ConfirmDialog::Cancelled);
        QCoro::waitFor(m_screen->restore());
        // A cancelled confirmation stops the restore before any file dialog is requested.
        QCOMPARE(m_dialogs->requests.size(), 0);
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QCoro::waitFor(m_screen->restore());
        QCOMPARE(m_dialogs->requests.size(), 1);
        QCOMPARE(m_dialogs->requests[0].title, QStringLiteral("اختر ملف النسخة الاحتياطية"));
        // Backup: a cancelled save dialog.
        QCoro::waitFor(m_screen->backup(SettingsScreen::BackupTarget::ChosenFile));
        QCOMPARE(m_dialogs->requests.size(), 2);
        QCOMPARE(m_dialogs->requests[1].title, QStringLiteral("حفظ الملف"));
        // Neither cancel shows a message.
        QCOMPARE(m_harness->message(), QString());
        QCOMPARE(customerCount(), 4);
    }

    // The picked path sits in folders that do not exist, so writing the backup fails. The test
    // checks only the failure prefix of the message.
    void failedBackupSaysSo()
    {
        openScreen();
        m_dialogs->answers.push_back(m_harness->db().env().path(QStringLiteral("no/such/folder/b.db")));
        click("backupButton");
        QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("فشل النسخ الاحتياطي: ")));
    }
    void keyboardRules()
    {
        // Builds a new screen and makes its window active, since key clicks and focus checks need
        // an active window. It returns the wait's result so the caller can fail on it.
        auto openActive = [this] {
            openScreen();
            QApplication::setActiveWindow(m_harness->window());
            return QTest::qWaitForWindowActive(m_harness->window());
        };
        QVERIFY(openActive());
        // Opens on the first field; Tab runs through what is shown, in reading
        // order (the logo's remove button is hidden without a logo, the
        // printer's fields and switches are off without a printer).
        QCOMPARE(QApplication::focusWidget(), m_screen->storeNameField()->editor());
        auto named = [this](const char* name) { return m_screen->findChild<QWidget*>(QString::fromLatin1(name)); };
        // There are 17 Tab stops. The last is the first field again, which shows the order wraps
        // around instead of leaving the page.
        const QList<QWidget*> expected = {m_screen->phoneField()->editor(),
                                          m_screen->addressField()->editor(),
                                          named("uploadLogoButton"),
                                          m_screen->themeSwitch(),
                                          named("colorButton"),
                                          m_screen->currencyField()->editor(),
                                          m_screen->taxField()->editor(),
                                          m_screen->commissionField()->editor(),
                                          m_screen->printerKindChoice()->comboBox(),
                                          m_screen->databaseSection()->kindChoice()->comboBox(),
                                          named("backupButton"),
                                          named("restoreButton"),
                                          named("chooseBackupFolderButton"),
                                          m_screen->backupTimeChoice()->comboBox(),
                                          m_screen->backupKeepChoice()->comboBox(),
                                          named("saveSettingsButton"),
                                          named("page_back"),
                                          m_screen->storeNameField()->editor()};
        QList<QWidget*> stops;
        // Presses Tab once per expected stop and records where the focus lands, so a wrong order
        // shows the whole sequence in the failure.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QCOMPARE(stops, expected);

        // Escape after a change asks; "no" keeps the page and what was typed.
        QSignalSpy finished(m_screen, &Page::finished);
        // keyClicks goes straight to the tax field without moving the focus. The cursor is at the
        // end of "0.0", so typing 7 makes "0.07".
        QTest::keyClicks(m_screen->taxField()->lineEdit(), QStringLiteral("7"));
        // The unsaved-change question will be answered with Cancelled, which must keep the page
        // open.
        Dialogs::setNextAnswer(ConfirmDialog::Cancelled);
        QTest::keyClick(m_screen->taxField()->lineEdit(), Qt::Key_Escape);
        settle();
        QCOMPARE(finished.size(), 0);
        QCOMPARE(m_screen->taxField()->text(), QStringLiteral("0.07"));

        // Enter in a one-line field saves and closes.
        QTest::keyClick(m_screen->taxField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(store().get(settings::kTaxRate), 0.07);

        // Without changes Escape leaves at once, asking nothing.
        QVERIFY(openActive());
        bool asked = false;
        Dialogs::setOpenedHook([&asked](QDialog* dialog) {
            asked = true;
            dialog->done(ConfirmDialog::Cancelled);
        });
        QSignalSpy left(m_screen, &Page::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(left.size(), 1);
        QVERIFY(!asked);
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
