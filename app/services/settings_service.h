#pragma once
// The shop's preferences: held in memory for the whole run, loaded once at
// start-up, written back on every change. Every setter assigns the value,
// emits changed() and then writes it to QSettings; awaiting a setter means the
// value is on disk.
#include "models/backup_schedule.h"
#include "services/printing/printer_config.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// A preference could not be written to the preferences store.
class SettingsWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SettingsService : public QObject
{
    Q_OBJECT

public:
    // Keys as stored.
    static constexpr const char* kStoreName = "store_name";
    static constexpr const char* kStorePhone = "store_phone";
    static constexpr const char* kStoreAddress = "store_address";
    static constexpr const char* kStoreLogo = "store_logo";
    static constexpr const char* kPrimaryColor = "primary_color";
    static constexpr const char* kCurrency = "currency";
    static constexpr const char* kTaxRate = "tax_rate";
    static constexpr const char* kLastSeller = "last_seller";
    static constexpr const char* kCommissionRate = "commission_rate";
    static constexpr const char* kThemeMode = "theme_mode";
    static constexpr const char* kLowStockThreshold = "low_stock_threshold";
    // The receipt printer.
    static constexpr const char* kPrinterKind = "printer_kind"; // none, network, queue or device
    static constexpr const char* kPrinterAddress = "printer_address";
    static constexpr const char* kPrinterWidthDots = "printer_width_dots";
    static constexpr const char* kPrinterAutoPrint = "printer_auto_print";
    static constexpr const char* kPrinterCut = "printer_cut";
    static constexpr const char* kPrinterDrawerCash = "printer_drawer_cash";
    static constexpr const char* kPrinterDrawerPin = "printer_drawer_pin";
    // Scheduled copies of the shop's file.
    static constexpr const char* kBackupFolder = "backup_folder";
    static constexpr const char* kBackupTime = "backup_time"; // HH:mm, local
    static constexpr const char* kBackupKeep = "backup_keep";
    static constexpr const char* kBackupLastGood = "backup_last_good"; // ISO 8601, UTC
    static constexpr const char* kBackupFailedAt = "backup_failed_at"; // ISO 8601, UTC
    static constexpr const char* kBackupFailure = "backup_failure";

    // The application's one store (created with the defaults on first use).
    static SettingsService& instance();

    // Tests build their own stores; the application uses instance().
    explicit SettingsService(QObject* parent = nullptr);

    // Reads every key from QSettings (default location of the application's
    // organisation and name). Absent keys, and keys holding a value of the
    // wrong type, keep their defaults. Does not emit changed().
    void load();

    QString storeName() const { return m_storeName; }
    QString storePhone() const { return m_storePhone; }
    QString storeAddress() const { return m_storeAddress; }
    std::optional<QString> logoPath() const { return m_logoPath; }
    QString primaryColor() const { return m_primaryColor; }
    QString currency() const { return m_currency; }
    double taxRate() const { return m_taxRate; }
    QString lastSeller() const { return m_lastSeller; }
    double commissionRate() const { return m_commissionRate; }
    QString themeMode() const { return m_themeMode; }
    int lowStockThreshold() const { return m_lowStockThreshold; }
    bool isDarkMode() const { return m_themeMode == QLatin1String("dark"); }
    PrinterConfig printer() const { return m_printer; }
    BackupPlan backupPlan() const { return m_backupPlan; }
    BackupRecord backupRecord() const { return m_backupRecord; }

    // Each throws SettingsWriteError when the value could not be written; the
    // value in memory stays changed.
    QCoro::Task<void> setStoreName(QString value);
    QCoro::Task<void> setStorePhone(QString value);
    QCoro::Task<void> setStoreAddress(QString value);
    QCoro::Task<void> setCurrency(QString value);
    QCoro::Task<void> setPrimaryColor(QString value);
    QCoro::Task<void> setLastSeller(QString value);
    // "dark" stays "dark"; any other text becomes "light".
    QCoro::Task<void> setThemeMode(QString value);
    QCoro::Task<void> setTaxRate(double value);
    QCoro::Task<void> setCommissionRate(double value);
    // A non-empty path is stored; nullopt or an empty path removes the key.
    QCoro::Task<void> setLogoPath(std::optional<QString> value);
    // Emits changed() once, then writes every printer key. A width other than
    // 576, 512 or 384 becomes 576 and a drawer pin other than 0 or 1 becomes
    // 0, as they would on the next load.
    QCoro::Task<void> setPrinter(PrinterConfig value);
    // Emits changed() once, then writes every key of the plan. A count to
    // keep outside BackupPlan's bounds is brought inside them, an invalid
    // time becomes the default one.
    QCoro::Task<void> setBackupPlan(BackupPlan value);
    // Emits changed() once, then writes the record's keys (an absent time
    // removes its key).
    QCoro::Task<void> setBackupRecord(BackupRecord value);

Q_SIGNALS:
    // After every setter, before the value is written.
    void changed();

private:
    // Writes one key (an invalid value removes it) and waits until it is on
    // disk; throws SettingsWriteError when the store reports a failure.
    void save(const QString& key, const QVariant& value);
    void announceAndSave(const QString& key, const QVariant& value);

    QString m_storeName;
    QString m_storePhone;
    QString m_storeAddress;
    std::optional<QString> m_logoPath;
    QString m_primaryColor;
    QString m_currency;
    double m_taxRate = 0.0;
    QString m_lastSeller;
    double m_commissionRate = 0.0;
    QString m_themeMode;
    int m_lowStockThreshold = 5;
    PrinterConfig m_printer;
    BackupPlan m_backupPlan;
    BackupRecord m_backupRecord;
};
