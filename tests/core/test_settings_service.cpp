/*
 * Tests SettingsService by having it write through QSettings and then reading the result back.
 * Each test builds services on the SettingsServiceTest fixture. A test either awaits setters with
 * QCoro::waitFor or calls load() on a file written by hand, then checks the accessors and the raw
 * QSettings keys. Values that are malformed, of the wrong type or out of range read as defaults,
 * while good keys next to them are still read. Setters emit changed before the value reaches
 * QSettings. A failed write throws SettingsWriteError only after the in-memory value has changed
 * and the signal has fired.
 */
#include "services/settings_service.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{

class SettingsServiceTest : public ::testing::Test
{
protected:
    // The file QSettings uses for the test's organisation and application.
    QString settingsFile() const { return QSettings().fileName(); }

    // Replaces the settings file with exact bytes, so a test can feed load() text that no setter
    // would write. ASSERT_TRUE in a void helper only returns from the helper, so a failed open
    // lets the test go on and fail on its later checks.
    void writeRaw(const QByteArray& content)
    {
        const QString path = settingsFile();
        // The folder may not exist before anything has been saved, and QFile::open would fail
        // without it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Truncate matters for the looped tests, which rewrite the file once per case: a shorter
        // case must not leave the tail of the one before in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Built before and destroyed after each test body. path() gives locations under it, as the
    // logo test uses.
    TestEnv m_env;
};

TEST_F(SettingsServiceTest, StartsWithTheDefaultsAndAnEmptyStoreKeepsThem)
{
    SettingsService fresh;
    // loaded checks that load() on a store with no keys keeps every default rather than blanking
    // it; fresh checks the constructor defaults without any load.
    SettingsService loaded;
    loaded.load();
    for (const SettingsService* settings : {&fresh, &loaded}) {
        EXPECT_EQ(settings->storeName(), QStringLiteral("Sorvan"));
        EXPECT_EQ(settings->storePhone(), QString());
        EXPECT_EQ(settings->storeAddress(), QString());
        EXPECT_EQ(settings->logoPath(), std::nullopt);
        EXPECT_EQ(settings->primaryColor(), QStringLiteral("#1E88E5"));
        EXPECT_EQ(settings->currency(), QStringLiteral("ج.م"));
        EXPECT_EQ(settings->taxRate(), 0.0);
        EXPECT_EQ(settings->lastSeller(), QString());
        EXPECT_EQ(settings->commissionRate(), 0.0);
        EXPECT_EQ(settings->themeMode(), QStringLiteral("light"));
        EXPECT_FALSE(settings->isDarkMode());
        EXPECT_EQ(settings->lowStockThreshold(), 5);
        EXPECT_EQ(settings->printer(), PrinterConfig());
    }
}

TEST_F(SettingsServiceTest, EveryValueSurvivesARestart)
{
    // Commas, quotes, "=" and non-Latin text must come back as written.
    const QString name = QStringLiteral("ج.م, \"Shop\" = 1");
    const QString address = QStringLiteral("12 Street, Cairo; floor 2");
    const QString logo = m_env.path(QStringLiteral("sorvan_images/product_1.png"));
    {
        SettingsService settings;
        settings.load();
        QCoro::waitFor(settings.setStoreName(name));
        QCoro::waitFor(settings.setStorePhone(QStringLiteral("+20 100 000 0000")));
        QCoro::waitFor(settings.setStoreAddress(address));
        QCoro::waitFor(settings.setLogoPath(logo));
        QCoro::waitFor(settings.setPrimaryColor(QStringLiteral("#e53935")));
        QCoro::waitFor(settings.setCurrency(QStringLiteral("USD")));
        QCoro::waitFor(settings.setTaxRate(14.5));
        QCoro::waitFor(settings.setLastSeller(QStringLiteral("Ahmed")));
        QCoro::waitFor(settings.setCommissionRate(2.25));
        QCoro::waitFor(settings.setThemeMode(QStringLiteral("dark")));
    }
    SettingsService reloaded;
    reloaded.load();
    EXPECT_EQ(reloaded.storeName(), name);
    EXPECT_EQ(reloaded.storePhone(), QStringLiteral("+20 100 000 0000"));
    EXPECT_EQ(reloaded.storeAddress(), address);
    EXPECT_EQ(reloaded.logoPath(), std::optional<QString>(logo));
    EXPECT_EQ(reloaded.primaryColor(), QStringLiteral("#e53935"));
    EXPECT_EQ(reloaded.currency(), QStringLiteral("USD"));
    EXPECT_EQ(reloaded.taxRate(), 14.5);
    EXPECT_EQ(reloaded.lastSeller(), QStringLiteral("Ahmed"));
    EXPECT_EQ(reloaded.commissionRate(), 2.25);
    EXPECT_EQ(reloaded.themeMode(), QStringLiteral("dark"));
    EXPECT_TRUE(reloaded.isDarkMode());
}

TEST_F(SettingsServiceTest, NotifiesWithTheNewValueBeforeWritingIt)
{
    SettingsService settings;
    QString seenInMemory;
    QVariant seenOnDisk;
    int notifications = 0;
    // Reads both the service's value and a fresh QSettings at the moment of the signal, to show
    // which of the two is already updated.
    QObject::connect(&settings, &SettingsService::changed, [&] {
        ++notifications;
        seenInMemory = settings.storeName();
        seenOnDisk = QSettings().value(QStringLiteral("store_name"));
    });

    QCoro::waitFor(settings.setStoreName(QStringLiteral("Corner Shop")));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(seenInMemory, QStringLiteral("Corner Shop"));
    // An invalid QVariant means the key was not yet in QSettings when changed fired, so
    // notification comes before the write.
    EXPECT_FALSE(seenOnDisk.isValid());
    EXPECT_EQ(QSettings().value(QStringLiteral("store_name")).toString(), QStringLiteral("Corner Shop"));

    // The same value again still notifies and writes.
    QCoro::waitFor(settings.setStoreName(QStringLiteral("Corner Shop")));
    EXPECT_EQ(notifications, 2);
}

TEST_F(SettingsServiceTest, ThemeModeIsDarkOnlyForExactlyDark)
{
    struct Case
    {
        QString argument;
        QString stored;
    };
    // The match is exact, case-sensitive and untrimmed. For example "Dark" and " dark" both store
    // "light", and so does an empty argument.
    const Case cases[] = {
        {QStringLiteral("dark"), QStringLiteral("dark")},
        {QStringLiteral("Dark"), QStringLiteral("light")},
        {QStringLiteral(" dark"), QStringLiteral("light")},
        {QStringLiteral("system"), QStringLiteral("light")},
        {QString(), QStringLiteral("light")},
    };
    SettingsService settings;
    for (const Case& c : cases) {
        QCoro::waitFor(settings.setThemeMode(c.argument));
        EXPECT_EQ(settings.themeMode(), c.stored) << c.argument.toStdString();
        EXPECT_EQ(settings.isDarkMode(), c.stored == QStringLiteral("dark"));
        // The normalised value is also what gets written, so a reload gives the same mode as
        // memory.
        EXPECT_EQ(QSettings().value(QStringLiteral("theme_mode")).toString(), c.stored);
    }
}

TEST_F(SettingsServiceTest, AnEmptyOrAbsentLogoRemovesTheKey)
{
    // Runs once with an engaged empty string and once with nullopt. Each pass first stores a path
    // so the key exists, then both forms must delete the key rather than write an empty value.
    for (const std::optional<QString>& removal : {std::optional<QString>(QString()), std::optional<QString>()}) {
        SettingsService settings;
        QCoro::waitFor(settings.setLogoPath(QStringLiteral("/pictures/logo.png")));
        ASSERT_TRUE(QSettings().contains(QStringLiteral("store_logo")));

        QCoro::waitFor(settings.setLogoPath(removal));
        EXPECT_EQ(settings.logoPath(), std::nullopt);
        EXPECT_FALSE(QSettings().contains(QStringLiteral("store_logo")));

        SettingsService reloaded;
        reloaded.load();
        EXPECT_EQ(reloaded.logoPath(), std::nullopt);
    }
}

TEST_F(SettingsServiceTest, HandEditedValuesOfTheWrongTypeReadAsDefaults)
{
    // QSettings reads unquoted "a, b" as a string list, so store_name is not plain text and falls
    // back to "Sorvan". "2.5" is not an integer, so the threshold keeps 5. The empty store_logo
    // gives nullopt.
    writeRaw("[General]\n"
             "tax_rate=abc\n"
             "commission_rate=\n"
             "low_stock_threshold=2.5\n"
             "store_name=a, b\n"
             "store_logo=\n"
             "currency=USD\n");
    SettingsService settings;
    settings.load();
    EXPECT_EQ(settings.taxRate(), 0.0);
    EXPECT_EQ(settings.commissionRate(), 0.0);
    EXPECT_EQ(settings.lowStockThreshold(), 5);
    EXPECT_EQ(settings.storeName(), QStringLiteral("Sorvan"));
    EXPECT_EQ(settings.logoPath(), std::nullopt);
    // A good value next to bad ones is still read.
    EXPECT_EQ(settings.currency(), QStringLiteral("USD"));
}

TEST_F(SettingsServiceTest, NumbersWrittenByHandAreRead)
{
    // INI values come back as text, so load() must convert "14" to 14.0 and "10" to the integer 10
    // for these to pass.
    writeRaw("[General]\n"
             "tax_rate=14\n"
             "commission_rate=2.5\n"
             "low_stock_threshold=10\n");
    SettingsService settings;
    settings.load();
    EXPECT_EQ(settings.taxRate(), 14.0);
    EXPECT_EQ(settings.commissionRate(), 2.5);
    EXPECT_EQ(settings.lowStockThreshold(), 10);
}

TEST_F(SettingsServiceTest, ThePrinterSurvivesARestart)
{
    using Kind = PrinterConfig::Kind;
    // One default and one case for each kind. Each goes through setPrinter, with exactly one
    // changed signal, and then through a fresh service's load().
    const PrinterConfig cases[] = {
        {},
        {Kind::Network, QStringLiteral("192.168.1.50:9100"), 512, true, false, true, 1},
        {Kind::Queue, QStringLiteral("Receipt printer, front"), 384, false, true, false, 0},
        {Kind::Device, QStringLiteral("/dev/usb/lp0"), 576, true, true, true, 0},
    };
    for (const PrinterConfig& written : cases) {
        SettingsService settings;
        int notifications = 0;
        QObject::connect(&settings, &SettingsService::changed, [&] { ++notifications; });
        QCoro::waitFor(settings.setPrinter(written));
        EXPECT_EQ(notifications, 1);
        EXPECT_EQ(settings.printer(), written);

        SettingsService reloaded;
        reloaded.load();
        EXPECT_EQ(reloaded.printer(), written) << written.address.toStdString();
    }
    // The loop ends on the Device case, so this checks that the kind is written as lowercase text.
    EXPECT_EQ(QSettings().value(QStringLiteral("printer_kind")).toString(), QStringLiteral("device"));
}

TEST_F(SettingsServiceTest, BadPrinterValuesKeepTheirDefaults)
{
    struct Case
    {
        QByteArray stored;
        PrinterConfig expected;
    };
    using Kind = PrinterConfig::Kind;
    const PrinterConfig defaults;
    PrinterConfig narrow;
    narrow.widthDots = 384;
    PrinterConfig byHand{Kind::Queue, QStringLiteral("tm"), 576, true, false, true, 1};
    // The kind text must be exact lowercase, and only some widths are taken: 384 is kept, while
    // 600, 0 and "wide" give the default. "yes", "2" and an empty value are not booleans, and pins
    // 2 and -1 are refused. The last row shows "1", "False" and "true" are accepted. Its missing
    // width key keeps the default of 576.
    const Case cases[] = {
        {"printer_kind=Network\n", defaults},
        {"printer_kind=usb\n", defaults},
        {"printer_kind=printer\n", defaults},
        {"printer_width_dots=600\n", defaults},
        {"printer_width_dots=0\n", defaults},
        {"printer_width_dots=wide\n", defaults},
        {"printer_width_dots=384\n", narrow},
        {"printer_auto_print=yes\nprinter_cut=2\nprinter_drawer_cash=\n", defaults},
        {"printer_drawer_pin=2\n", defaults},
        {"printer_drawer_pin=-1\n", defaults},
        {"printer_kind=queue\nprinter_address=tm\nprinter_auto_print=1\nprinter_cut=False\n"
         "printer_drawer_cash=true\nprinter_drawer_pin=1\n",
         byHand},
    };
    for (const Case& c : cases) {
        // Each case writes a whole new file, so keys from an earlier case never mix into the next
        // one.
        writeRaw("[General]\n" + c.stored);
        SettingsService settings;
        settings.load();
        EXPECT_EQ(settings.printer(), c.expected) << c.stored.toStdString();
    }
}

TEST_F(SettingsServiceTest, SettingAnUnsupportedWidthOrPinStoresTheDefault)
{
    PrinterConfig odd;
    odd.kind = PrinterConfig::Kind::Network;
    odd.address = QStringLiteral("printer.local");
    odd.widthDots = 580;
    odd.drawerPin = 5;
    SettingsService settings;
    // An unsupported width of 580 and a pin of 5 are not refused. Each is replaced by its default,
    // 576 and 0, both in memory and in the file.
    QCoro::waitFor(settings.setPrinter(odd));
    EXPECT_EQ(settings.printer().widthDots, 576);
    EXPECT_EQ(settings.printer().drawerPin, 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("printer_width_dots")).toInt(), 576);
    EXPECT_EQ(QSettings().value(QStringLiteral("printer_drawer_pin")).toInt(), 0);
}

// Awaits a setter the way a screen does and gives back the error text, or
// nothing when it succeeded.
QCoro::Task<std::optional<QString>> writeError(QCoro::Task<void> setter)
{
    // Only SettingsWriteError is turned into text; any other exception from the setter passes
    // through to waitFor.
    try {
        co_await std::move(setter);
    } catch (const SettingsWriteError& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

TEST_F(SettingsServiceTest, AFailedWriteThrowsAfterTheValueChanged)
{
    // A folder where the preferences file should be cannot be written.
    ASSERT_TRUE(QDir().mkpath(settingsFile()));

    SettingsService settings;
    int notifications = 0;
    QObject::connect(&settings, &SettingsService::changed, [&] { ++notifications; });
    // The error text names the key that failed, here tax_rate. The value is still 14.0 in memory
    // and one notification went out, so an in-memory value does not prove it was saved.
    const std::optional<QString> error = QCoro::waitFor(writeError(settings.setTaxRate(14.0)));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("tax_rate"))) << error->toStdString();
    EXPECT_EQ(settings.taxRate(), 14.0);
    EXPECT_EQ(notifications, 1);
}

} // namespace

TEST_F(SettingsServiceTest, TheBackupScheduleAndItsRecordSurviveARestart)
{
    BackupPlan plan;
    // A folder with spaces and Arabic text, to check that path text survives the settings file as
    // written.
    plan.folder = QStringLiteral("/media/shop/USB STICK/نسخ");
    plan.timeOfDay = QTime(0, 30);
    plan.keep = 14;
    BackupRecord record;
    record.lastGood = QDateTime(QDate(2026, 4, 24), QTime(1, 0, 5));
    record.failedAt = QDateTime(QDate(2026, 4, 25), QTime(0, 30));
    record.failure = QStringLiteral("folder_missing");
    SettingsService settings;
    int notifications = 0;
    QObject::connect(&settings, &SettingsService::changed, [&] { ++notifications; });
    QCoro::waitFor(settings.setBackupPlan(plan));
    QCoro::waitFor(settings.setBackupRecord(record));
    // One notification per setter: the plan and the record are saved on their own.
    EXPECT_EQ(notifications, 2);

    SettingsService reloaded;
    reloaded.load();
    EXPECT_EQ(reloaded.backupPlan(), plan);
    EXPECT_EQ(reloaded.backupRecord(), record);

    // A good copy clears the failure's keys.
    record.failedAt.reset();
    // With the failure time and text cleared, the next write must delete both keys, not store
    // empty values.
    record.failure.clear();
    QCoro::waitFor(settings.setBackupRecord(record));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("backup_failed_at")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("backup_failure")));
}

TEST_F(SettingsServiceTest, BadBackupValuesKeepTheirDefaults)
{
    struct Case
    {
        QByteArray stored;
        QTime time;
        int keep;
        bool lastGood;
    };
    const BackupPlan defaults;
    // "25:00", "many" and "yesterday" don't parse and keep their defaults, and "7:5" is not the
    // two-digit form. A keep of 0 rises to kMinKeep and 100000 falls to kMaxKeep. An ISO stamp
    // ending in Z is read as the last good copy.
    const Case cases[] = {
        {"backup_time=25:00\nbackup_keep=many\nbackup_last_good=yesterday\n", defaults.timeOfDay, defaults.keep, false},
        {"backup_time=7:5\nbackup_keep=0\n", defaults.timeOfDay, BackupPlan::kMinKeep, false},
        {"backup_time=07:05\nbackup_keep=100000\nbackup_last_good=2026-12-17T19:00:00Z\n", QTime(7, 5),
         BackupPlan::kMaxKeep, true},
    };
    for (const Case& c : cases) {
        writeRaw("[General]\n" + c.stored);
        SettingsService settings;
        settings.load();
        EXPECT_EQ(settings.backupPlan().timeOfDay, c.time) << c.stored.toStdString();
        EXPECT_EQ(settings.backupPlan().keep, c.keep) << c.stored.toStdString();
        EXPECT_EQ(settings.backupRecord().lastGood.has_value(), c.lastGood) << c.stored.toStdString();
    }
}
