// The shop's preferences: every declared key with its type and default, what
// the preferences file holds for it, the rules a value passes on its way in
// and out, and one notification per save.
#include "core/settings/settings_service.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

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

    // The bytes are written as given, with no QSettings parsing, so tests can plant a file as
    // another program wrote it or as a person edited it. The parent folder is created first. A
    // failed ASSERT here only leaves this helper.
    void writeRaw(const QByteArray& content)
    {
        const QString path = settingsFile();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Gives an empty array when the file cannot be opened, for example before any save, so
    // storedText then reports the key as absent.
    QByteArray readRaw() const
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The text after "key=" in the file, or nothing when the key is absent.
    std::optional<QString> storedText(const char* key) const
    {
        // The prefix includes '=', so a key that merely begins with another key's name does not
        // match it; "backup_fail" would not match "backup_failure=".
        const QByteArray prefix = QByteArray(key) + '=';
        for (const QByteArray& line : readRaw().split('\n')) {
            if (line.startsWith(prefix))
                return QString::fromUtf8(line.mid(prefix.size()));
        }
        return std::nullopt;
    }

    TestEnv m_env;
};

// A preferences file as the program wrote it before the keys were declared
// in one table (every key set, low_stock_threshold by hand): an existing
// shop's file, byte for byte.
const QByteArray kFileWrittenBefore = R"([General]
backup_failed_at=2026-04-25T00:30:00Z
backup_failure=folder_missing
backup_folder=/media/shop/USB STICK/نسخ
backup_keep=14
backup_last_good=2026-04-24T01:00:05Z
backup_time=00:30
commission_rate=2.25
currency=ر.س
last_seller=أحمد
low_stock_threshold=8
primary_color=#e53935
printer_address=192.168.1.50:9100
printer_auto_print=true
printer_cut=false
printer_drawer_cash=true
printer_drawer_pin=1
printer_kind=network
printer_width_dots=512
store_address="12 Street, Cairo; floor 2"
store_logo=/home/shop/Documents/sorvan_images/logo.png
store_name="ج.م, \"Shop\" = 1"
store_phone=+20 100 000 0000
tax_rate=14.5
theme_mode=dark
)";

// The times are in Qt::UTC, which is why their stored form ends in Z, as in the file fixtures.
QDateTime utc(int year, int month, int day, const QTime& time)
{
    return QDateTime(QDate(year, month, day), time, Qt::UTC);
}

// One declared key: its default, a value written and the text the file
// holds for it afterwards.
struct KeyCase
{
    const char* name;
    std::function<bool(const SettingsService&)> holdsDefault;
    std::function<void(SettingsService&)> write;
    std::function<bool(const SettingsService&)> holdsWritten;
    // This is the exact text expected after "key=" in the file, quotes and escapes included.
    QString stored;
};

// std::type_identity_t keeps fallback and written from taking part in deduction, so T comes from
// the key alone. Arguments such as 0.0, std::nullopt or a QStringLiteral then convert to the key's
// type. The lambdas hold the key by reference, so the key must outlive the case, as the settings::
// keys do. holdsDefault checks both the declared fallback and what get returns.
template <typename T>
KeyCase keyCase(const settings::Key<T>& key, const std::type_identity_t<T>& fallback,
                const std::type_identity_t<T>& written, const char* stored)
{
    return {key.name,
            [&key, fallback](const SettingsService& s) { return key.fallback == fallback && s.get(key) == fallback; },
            [&key, written](SettingsService& s) { s.set(key, written); },
            [&key, written](const SettingsService& s) { return s.get(key) == written; }, QString::fromUtf8(stored)};
}

// For each key, a service with no load and one loaded from an empty file must both give the
// default. A set must then show in memory, in the file text and after a fresh load.
// QSettings().clear() empties the file so the next key again starts from nothing.
TEST_F(SettingsServiceTest, EveryDeclaredKeyHasItsDefaultAndSurvivesARestartInItsFormat)
{
    using namespace settings;
    using Kind = PrinterConfig::Kind;
    // kBackupFailedAt is listed twice. Milliseconds are written only when they are not zero:
    // 00:30:00 gives "…00Z", while 01:00:05.250 keeps ".250Z".
    const KeyCase cases[] = {
        // Commas, quotes, "=" and Arabic text come back as written.
        keyCase(kStoreName, QStringLiteral("Sorvan"), QStringLiteral("ج.م, \"Shop\" = 1"), R"("ج.م, \"Shop\" = 1")"),
        keyCase(kStorePhone, QString(), QStringLiteral("+20 100 000 0000"), "+20 100 000 0000"),
        keyCase(kStoreAddress, QString(), QStringLiteral("12 Street, Cairo; floor 2"),
                R"("12 Street, Cairo; floor 2")"),
        keyCase(kStoreLogo, std::nullopt, QStringLiteral("/pictures/logo.png"), "/pictures/logo.png"),
        keyCase(kPrimaryColor, QStringLiteral("#1E88E5"), QStringLiteral("#e53935"), "#e53935"),
        keyCase(kCurrency, QStringLiteral("ج.م"), QStringLiteral("ر.س"), "ر.س"),
        keyCase(kTaxRate, 0.0, 14.5, "14.5"),
        keyCase(kLastSeller, QString(), QStringLiteral("أحمد"), "أحمد"),
        keyCase(kCommissionRate, 0.0, 2.25, "2.25"),
        keyCase(kThemeMode, QStringLiteral("light"), QStringLiteral("dark"), "dark"),
        keyCase(kLowStockThreshold, 5, 8, "8"),
        keyCase(kPrinterKind, Kind::None, Kind::Network, "network"),
        keyCase(kPrinterAddress, QString(), QStringLiteral("192.168.1.50:9100"), "192.168.1.50:9100"),
        keyCase(kPrinterWidthDots, 576, 512, "512"),
        keyCase(kPrinterAutoPrint, false, true, "true"),
        keyCase(kPrinterCut, true, false, "false"),
        keyCase(kPrinterDrawerCash, false, true, "true"),
        keyCase(kPrinterDrawerPin, 0, 1, "1"),
        keyCase(kBackupFolder, QString(), QStringLiteral("/media/shop/USB STICK/نسخ"), "/media/shop/USB STICK/نسخ"),
        keyCase(kBackupTime, QTime(21, 0), QTime(0, 30), "00:30"),
        keyCase(kBackupKeep, 7, 14, "14"),
        keyCase(kBackupLastGood, std::nullopt, utc(2026, 4, 24, QTime(1, 0, 5)), "2026-04-24T01:00:05Z"),
        keyCase(kBackupFailedAt, std::nullopt, utc(2026, 4, 25, QTime(0, 30)), "2026-04-25T00:30:00Z"),
        // A failure in the same second as a good copy stays after it.
        keyCase(kBackupFailedAt, std::nullopt, utc(2026, 4, 24, QTime(1, 0, 5, 250)), "2026-04-24T01:00:05.250Z"),
        keyCase(kBackupFailure, QString(), QStringLiteral("folder_missing"), "folder_missing"),
        keyCase(kShopSetUpDone, false, true, "true"),
        keyCase(kDemoShopOpen, false, true, "true"),
        // A window on a screen left of the main one stands at a negative place.
        keyCase(kWindowLeft, 0, -1366, "-1366"),
        keyCase(kWindowTop, 0, 40, "40"),
        keyCase(kWindowWidth, 0, 1200, "1200"),
        keyCase(kWindowHeight, 0, 700, "700"),
        keyCase(kWindowMaximised, false, true, "true"),
        keyCase(kLowStockAlertDay, QString(), QStringLiteral("2026-12-17"), "2026-12-17"),
        keyCase(kLowStockAlertCount, 0, 8274, "8274"),
        keyCase(kDatabaseKind, QStringLiteral("file"), QStringLiteral("server"), "server"),
        keyCase(kServerHost, QString(), QStringLiteral("192.168.1.10"), "192.168.1.10"),
        keyCase(kServerPort, 5432, 6543, "6543"),
        keyCase(kServerDatabase, QString(), QStringLiteral("shop"), "shop"),
        keyCase(kServerUser, QString(), QStringLiteral("till"), "till"),
        keyCase(kTillCode, QStringLiteral("A"), QStringLiteral("B2"), "B2"),
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsService fresh;
        EXPECT_TRUE(c.holdsDefault(fresh));
        SettingsService loaded;
        loaded.load();
        EXPECT_TRUE(c.holdsDefault(loaded)) << "from an empty file";

        // A single set is written at once, with no explicit save; the file text is read right
        // after.
        c.write(loaded);
        EXPECT_TRUE(c.holdsWritten(loaded)) << "in memory";
        EXPECT_EQ(storedText(c.name), std::optional<QString>(c.stored));
        SettingsService reloaded;
        reloaded.load();
        EXPECT_TRUE(c.holdsWritten(reloaded)) << "after a restart";
        QSettings().clear();
    }
}

TEST_F(SettingsServiceTest, AFileWrittenBeforeReadsTheSameAndIsWrittenTheSame)
{
    // The fixture holds every key with an unusual value: quotes, commas, "=", spaces, Arabic text,
    // a port in the address and non-default printer flags. Reading it checks each getter and each
    // grouped reader.
    writeRaw(kFileWrittenBefore);
    SettingsService settings;
    settings.load();
    using namespace settings;
    EXPECT_EQ(settings.get(kStoreName), QStringLiteral("ج.م, \"Shop\" = 1"));
    EXPECT_EQ(settings.get(kStorePhone), QStringLiteral("+20 100 000 0000"));
    EXPECT_EQ(settings.get(kStoreAddress), QStringLiteral("12 Street, Cairo; floor 2"));
    EXPECT_EQ(settings.get(kStoreLogo), QStringLiteral("/home/shop/Documents/sorvan_images/logo.png"));
    EXPECT_EQ(settings.get(kPrimaryColor), QStringLiteral("#e53935"));
    EXPECT_EQ(settings.get(kCurrency), QStringLiteral("ر.س"));
    EXPECT_EQ(settings.get(kTaxRate), 14.5);
    EXPECT_EQ(settings.get(kLastSeller), QStringLiteral("أحمد"));
    EXPECT_EQ(settings.get(kCommissionRate), 2.25);
    EXPECT_TRUE(settings.isDarkMode());
    EXPECT_EQ(settings.get(kLowStockThreshold), 8);
    // The fields, in order, are kind, address, widthDots, auto print, cut, drawer on cash and
    // drawer pin. They match the file's 512, true, false, true and 1.
    const PrinterConfig printer{
        PrinterConfig::Kind::Network, QStringLiteral("192.168.1.50:9100"), 512, true, false, true, 1};
    EXPECT_EQ(settings.printer(), printer);
    const BackupPlan plan{QStringLiteral("/media/shop/USB STICK/نسخ"), QTime(0, 30), 14};
    EXPECT_EQ(settings.backupPlan(), plan);
    const BackupRecord record{utc(2026, 4, 24, QTime(1, 0, 5)), utc(2026, 4, 25, QTime(0, 30)),
                              QStringLiteral("folder_missing")};
    EXPECT_EQ(settings.backupRecord(), record);

    // The same values saved into an empty file give the same bytes.
    QSettings().clear();
    ASSERT_TRUE(QFile::remove(settingsFile()));
    SettingsService writer;
    // Every group goes through one save. The expected text lists the keys alphabetically in a
    // single [General] group, so the writer must match that order, the quoting and the number
    // formats byte for byte.
    writer.save(SettingsChanges()
                    .set(kStoreName, settings.get(kStoreName))
                    .set(kStorePhone, settings.get(kStorePhone))
                    .set(kStoreAddress, settings.get(kStoreAddress))
                    .set(kStoreLogo, settings.get(kStoreLogo))
                    .set(kPrimaryColor, settings.get(kPrimaryColor))
                    .set(kCurrency, settings.get(kCurrency))
                    .set(kTaxRate, settings.get(kTaxRate))
                    .set(kLastSeller, settings.get(kLastSeller))
                    .set(kCommissionRate, settings.get(kCommissionRate))
                    .set(kThemeMode, settings.get(kThemeMode))
                    .set(kLowStockThreshold, settings.get(kLowStockThreshold))
                    .setPrinter(printer)
                    .setBackupPlan(plan)
                    .setBackupRecord(record));
    EXPECT_EQ(readRaw(), kFileWrittenBefore);
}

// The slot reads the service and the file while it runs. It sees the new name and printer in
// memory, but no store_name line on disk yet, so the notification comes before the write.
TEST_F(SettingsServiceTest, ASaveNotifiesOnceWithTheNewValuesBeforeWritingThem)
{
    SettingsService settings;
    int notifications = 0;
    QString seenName;
    PrinterConfig seenPrinter;
    // This starts true, so the later EXPECT_FALSE passes only if the slot ran and found no
    // store_name line.
    bool seenOnDisk = true;
    QObject::connect(&settings, &SettingsService::changed, [&] {
        ++notifications;
        seenName = settings.get(settings::kStoreName);
        seenPrinter = settings.printer();
        seenOnDisk = storedText("store_name").has_value();
    });
    PrinterConfig printer;
    printer.kind = PrinterConfig::Kind::Device;
    printer.address = QStringLiteral("/dev/usb/lp0");
    BackupPlan plan;
    plan.folder = QStringLiteral("/media/usb");
    settings.save(SettingsChanges()
                      .set(settings::kStoreName, QStringLiteral("Corner Shop"))
                      .set(settings::kTaxRate, 14.0)
                      .setPrinter(printer)
                      .setBackupPlan(plan));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(seenName, QStringLiteral("Corner Shop"));
    EXPECT_EQ(seenPrinter, printer);
    EXPECT_FALSE(seenOnDisk);
    EXPECT_EQ(storedText("store_name"), QStringLiteral("Corner Shop"));
    EXPECT_EQ(storedText("printer_kind"), QStringLiteral("device"));
    EXPECT_EQ(storedText("backup_folder"), QStringLiteral("/media/usb"));

    // The same value again still notifies and writes; nothing to save does neither.
    settings.set(settings::kStoreName, QStringLiteral("Corner Shop"));
    EXPECT_EQ(notifications, 2);
    settings.save(SettingsChanges());
    EXPECT_EQ(notifications, 2);
}

TEST_F(SettingsServiceTest, AFailedWriteThrowsAfterTheValuesChanged)
{
    // A folder where the preferences file should be cannot be written.
    ASSERT_TRUE(QDir().mkpath(settingsFile()));

    SettingsService settings;
    int notifications = 0;
    QObject::connect(&settings, &SettingsService::changed, [&] { ++notifications; });
    std::optional<QString> error;
    try {
        // The error message must name every key of the failed save. Both values still read back as
        // set, and the one notification was already sent, so memory changes and notifies before
        // the write throws.
        settings.save(SettingsChanges().set(settings::kTaxRate, 14.0).set(settings::kCurrency, QStringLiteral("USD")));
    } catch (const SettingsWriteError& e) {
        error = QString::fromUtf8(e.what());
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("tax_rate"))) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("currency"))) << error->toStdString();
    EXPECT_EQ(settings.get(settings::kTaxRate), 14.0);
    EXPECT_EQ(settings.get(settings::kCurrency), QStringLiteral("USD"));
    EXPECT_EQ(notifications, 1);
}

// Only the exact text "dark" is kept. A different case, a leading space, "system" or an empty
// string are all stored as "light", and isDarkMode follows what is stored.
TEST_F(SettingsServiceTest, ThemeModeIsDarkOnlyForExactlyDark)
{
    struct Case
    {
        QString argument;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("dark"), QStringLiteral("dark")},
        {QStringLiteral("Dark"), QStringLiteral("light")},
        {QStringLiteral(" dark"), QStringLiteral("light")},
        {QStringLiteral("system"), QStringLiteral("light")},
        {QString(), QStringLiteral("light")},
    };
    // One service is reused, so each set overwrites the last; the file is checked after every set.
    SettingsService settings;
    for (const Case& c : cases) {
        settings.set(settings::kThemeMode, c.argument);
        EXPECT_EQ(settings.get(settings::kThemeMode), c.stored) << c.argument.toStdString();
        EXPECT_EQ(settings.isDarkMode(), c.stored == QStringLiteral("dark"));
        EXPECT_EQ(storedText("theme_mode"), c.stored);
    }
}

TEST_F(SettingsServiceTest, AnEmptyOrAbsentLogoRemovesTheKey)
{
    // An empty string and an absent value both remove store_logo from the file, and a reload then
    // gives no logo.
    for (const std::optional<QString>& removal : {std::optional<QString>(QString()), std::optional<QString>()}) {
        SettingsService settings;
        settings.set(settings::kStoreLogo, QStringLiteral("/pictures/logo.png"));
        ASSERT_TRUE(storedText("store_logo").has_value());

        settings.set(settings::kStoreLogo, removal);
        EXPECT_EQ(settings.get(settings::kStoreLogo), std::nullopt);
        EXPECT_FALSE(storedText("store_logo").has_value());

        SettingsService reloaded;
        reloaded.load();
        EXPECT_EQ(reloaded.get(settings::kStoreLogo), std::nullopt);
    }
}

// The file is written by hand, one key per case. Text that does not parse keeps the default,
// including "inf" and an empty rate. " 14 " is read as 14. A threshold of 2.5 is not a whole
// number, so it keeps the default of 5.
TEST_F(SettingsServiceTest, HandWrittenValuesAreReadOrKeepTheirDefaults)
{
    struct Case
    {
        QByteArray stored;
        std::function<bool(const SettingsService&)> holds;
    };
    using namespace settings;
    const Case cases[] = {
        {"tax_rate=abc\n", [](const SettingsService& s) { return s.get(kTaxRate) == 0.0; }},
        {"tax_rate=inf\n", [](const SettingsService& s) { return s.get(kTaxRate) == 0.0; }},
        {"tax_rate= 14 \n", [](const SettingsService& s) { return s.get(kTaxRate) == 14.0; }},
        {"commission_rate=\n", [](const SettingsService& s) { return s.get(kCommissionRate) == 0.0; }},
        {"commission_rate=2.5\n", [](const SettingsService& s) { return s.get(kCommissionRate) == 2.5; }},
        {"low_stock_threshold=2.5\n", [](const SettingsService& s) { return s.get(kLowStockThreshold) == 5; }},
        {"low_stock_threshold=10\n", [](const SettingsService& s) { return s.get(kLowStockThreshold) == 10; }},
        // An unquoted comma reads as a list, which is not text the program wrote.
        {"store_name=a, b\n", [](const SettingsService& s) { return s.get(kStoreName) == QStringLiteral("Sorvan"); }},
        {"store_logo=\n", [](const SettingsService& s) { return !s.get(kStoreLogo); }},
        {"theme_mode=system\n", [](const SettingsService& s) { return !s.isDarkMode(); }},
        // A good value next to bad ones is still read.
        {"tax_rate=abc\ncurrency=USD\n",
         [](const SettingsService& s) { return s.get(kCurrency) == QStringLiteral("USD"); }},
    };
    for (const Case& c : cases) {
        // Each case rewrites the whole file, so nothing from the case before carries over.
        writeRaw("[General]\n" + c.stored);
        SettingsService settings;
        settings.load();
        EXPECT_TRUE(c.holds(settings)) << c.stored.toStdString();
    }
}

// Printer kinds are matched in lowercase only. Widths 600, 0 and "wide" fall back, while 384 is
// kept. Booleans accept "1" and "False" but not "yes", "2" or an empty value. Drawer pins 2 and -1
// fall back.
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
    // The field order is kind, address, width, auto print, cut, drawer on cash and pin. The width
    // stays at its default of 576 because the file does not set it.
    PrinterConfig byHand{Kind::Queue, QStringLiteral("tm"), 576, true, false, true, 1};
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
        writeRaw("[General]\n" + c.stored);
        SettingsService settings;
        settings.load();
        EXPECT_EQ(settings.printer(), c.expected) << c.stored.toStdString();
    }
}

// A value outside the rules is changed before it is kept, so memory and the file agree with what a
// later load would read. Width 580 becomes 576 and pin 5 becomes 0. 07:05:30 loses its seconds. A
// keep of 0 becomes kMinKeep, which the file shows as "1".
TEST_F(SettingsServiceTest, ValuesOutsideTheRulesAreStoredAsTheyWouldBeRead)
{
    PrinterConfig odd;
    odd.kind = PrinterConfig::Kind::Network;
    odd.address = QStringLiteral("printer.local");
    odd.widthDots = 580;
    odd.drawerPin = 5;
    BackupPlan plan;
    plan.timeOfDay = QTime(7, 5, 30);
    plan.keep = 0;
    SettingsService settings;
    settings.save(SettingsChanges().setPrinter(odd).setBackupPlan(plan));
    EXPECT_EQ(settings.printer().widthDots, 576);
    EXPECT_EQ(settings.printer().drawerPin, 0);
    EXPECT_EQ(settings.backupPlan().timeOfDay, QTime(7, 5));
    EXPECT_EQ(settings.backupPlan().keep, BackupPlan::kMinKeep);
    EXPECT_EQ(storedText("printer_width_dots"), QStringLiteral("576"));
    EXPECT_EQ(storedText("printer_drawer_pin"), QStringLiteral("0"));
    EXPECT_EQ(storedText("backup_time"), QStringLiteral("07:05"));
    EXPECT_EQ(storedText("backup_keep"), QStringLiteral("1"));

    // An invalid time falls back to the default plan's time, and 100000 copies is cut to kMaxKeep.
    plan.timeOfDay = QTime();
    plan.keep = 100000;
    settings.save(SettingsChanges().setBackupPlan(plan));
    EXPECT_EQ(settings.backupPlan().timeOfDay, BackupPlan().timeOfDay);
    EXPECT_EQ(settings.backupPlan().keep, BackupPlan::kMaxKeep);
}

TEST_F(SettingsServiceTest, AGoodCopyClearsTheFailureKeys)
{
    BackupRecord record;
    record.lastGood = utc(2026, 4, 24, QTime(1, 0, 5));
    record.failedAt = utc(2026, 4, 25, QTime(0, 30));
    record.failure = QStringLiteral("folder_missing");
    SettingsService settings;
    settings.save(SettingsChanges().setBackupRecord(record));

    // Only failedAt is reset, and the record still holds the failure text. Yet both failure keys
    // leave the file, and a reload gives an empty failure.
    record.failedAt.reset();
    settings.save(SettingsChanges().setBackupRecord(record));
    EXPECT_FALSE(storedText("backup_failed_at").has_value());
    EXPECT_FALSE(storedText("backup_failure").has_value());
    SettingsService reloaded;
    reloaded.load();
    EXPECT_EQ(reloaded.backupRecord(), (BackupRecord{record.lastGood, std::nullopt, QString()}));
}

// "25:00", "many" and "yesterday" keep their defaults. "7:5" is rejected, while "07:05" is read. A
// keep of 0 is raised to kMinKeep rather than reset, and 100000 is cut to kMaxKeep.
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

TEST_F(SettingsServiceTest, TheDatabaseTargetIsSavedTogetherWithoutItsPassword)
{
    DatabaseTarget server;
    server.kind = DatabaseTarget::Kind::Server;
    server.server = {QStringLiteral("shop.local"), 6543, QStringLiteral("shop"), QStringLiteral("till"),
                     QStringLiteral("s3cret-word")};
    server.tillCode = QStringLiteral("B");
    SettingsService settings;
    settings.load();
    int changes = 0;
    QObject::connect(&settings, &SettingsService::changed, [&changes] { ++changes; });
    // Setting the whole target sends one notification. The password is not stored: a reload gives
    // the same target with an empty password.
    settings.setDatabaseTarget(server);
    EXPECT_EQ(changes, 1);

    DatabaseTarget expected = server;
    expected.server.password.clear();
    SettingsService reloaded;
    reloaded.load();
    EXPECT_EQ(reloaded.databaseTarget(), expected);
    // The raw file is read as well, to show the password text appears nowhere in it, not just that
    // it fails to load.
    QFile file(QSettings().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret-word"));

    // Back to the file: the server's address stays for a later return.
    DatabaseTarget local;
    local.tillCode = QStringLiteral("B");
    // Switching to the file kind leaves the saved server fields in place, so reloaded still
    // returns them.
    reloaded.setDatabaseTarget(local);
    EXPECT_EQ(reloaded.databaseTarget().kind, DatabaseTarget::Kind::File);
    EXPECT_EQ(reloaded.databaseTarget().server, expected.server);
}

// "Server" and "cloud" fall back to the file kind, while "server" is read. Ports 0, 65536 and
// "port" give 5432, while 65535 is kept. Till codes "b", "ABCD" and "1A" fall back to "A", while
// "Z9" is kept.
TEST_F(SettingsServiceTest, BadDatabaseValuesKeepTheirDefaults)
{
    struct Case
    {
        QByteArray stored;
        DatabaseTarget::Kind kind;
        int port;
        QString till;
    };
    const Case cases[] = {
        {"database_kind=Server\nserver_port=0\ntill_code=b\n", DatabaseTarget::Kind::File, 5432, QStringLiteral("A")},
        {"database_kind=cloud\nserver_port=65536\ntill_code=ABCD\n", DatabaseTarget::Kind::File, 5432,
         QStringLiteral("A")},
        {"database_kind=server\nserver_port=port\ntill_code=1A\n", DatabaseTarget::Kind::Server, 5432,
         QStringLiteral("A")},
        {"database_kind=server\nserver_port=65535\ntill_code=Z9\n", DatabaseTarget::Kind::Server, 65535,
         QStringLiteral("Z9")},
    };
    for (const Case& c : cases) {
        writeRaw("[General]\n" + c.stored);
        SettingsService settings;
        settings.load();
        const DatabaseTarget target = settings.databaseTarget();
        EXPECT_EQ(target.kind, c.kind) << c.stored.toStdString();
        EXPECT_EQ(target.server.port, c.port) << c.stored.toStdString();
        EXPECT_EQ(target.tillCode, c.till) << c.stored.toStdString();
    }
}

} // namespace
