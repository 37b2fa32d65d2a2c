#pragma once
// Every preference the program keeps, declared once: the key it is stored
// under in the preferences file, its type and its default. A preference is
// read with `settings.get(settings::kName)` and written with
// `settings.set(settings::kName, value)`, or with others in one
// SettingsChanges; nothing else needs to know it exists.
//
// The preferences file is QSettings' INI file, which keeps every value as
// text: each type has one Codec that reads that text back and writes it, and
// a value that does not read cleanly as its type (a hand-edited file) reads
// as the default, so a damaged file cannot stop start-up.
#include "core/printing/printer_config.h"
#include "core/rules/backup_schedule.h"
#include "core/theme/theme.h"

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace settings
{

// One preference. `fallback` is its value before the preferences are loaded,
// while its key is absent and while the stored text does not read as T.
// `fit`, where given, is the rule every value passes on its way in and out:
// it gives the value the program uses, or nothing to take the fallback.
template <typename T>
struct Key
{
    const char* name;
    T fallback;
    std::optional<T> (*fit)(const T&) = nullptr;

    T fitted(const T& value) const { return fit ? fit(value).value_or(fallback) : value; }
};

// How a type is kept in the preferences. `read` gives nothing for a stored
// value that is absent or does not read cleanly as the type; `write` gives
// the value to store, or an invalid QVariant where the key is to go.
template <typename T>
struct Codec
{
    static std::optional<T> read(const QVariant& stored);
    static QVariant write(const T& value);
};

// Text as written; a stored list (an unquoted comma) is not text.
template <>
std::optional<QString> Codec<QString>::read(const QVariant& stored);
template <>
QVariant Codec<QString>::write(const QString& value);
// The text of a number (spaces around it allowed); a real must be finite.
template <>
std::optional<double> Codec<double>::read(const QVariant& stored);
template <>
QVariant Codec<double>::write(const double& value);
template <>
std::optional<int> Codec<int>::read(const QVariant& stored);
template <>
QVariant Codec<int>::write(const int& value);
// "true" and "false" as QSettings writes them, or 1 and 0 by hand.
template <>
std::optional<bool> Codec<bool>::read(const QVariant& stored);
template <>
QVariant Codec<bool>::write(const bool& value);
// "HH:mm", local.
template <>
std::optional<QTime> Codec<QTime>::read(const QVariant& stored);
template <>
QVariant Codec<QTime>::write(const QTime& value);
// A non-empty text; nothing or the empty text removes the key.
template <>
std::optional<std::optional<QString>> Codec<std::optional<QString>>::read(const QVariant& stored);
template <>
QVariant Codec<std::optional<QString>>::write(const std::optional<QString>& value);
// An instant as ISO 8601 in UTC, read back in local time; nothing removes the key.
template <>
std::optional<std::optional<QDateTime>> Codec<std::optional<QDateTime>>::read(const QVariant& stored);
template <>
QVariant Codec<std::optional<QDateTime>>::write(const std::optional<QDateTime>& value);
// "none", "network", "queue" or "device".
template <>
std::optional<PrinterConfig::Kind> Codec<PrinterConfig::Kind>::read(const QVariant& stored);
template <>
QVariant Codec<PrinterConfig::Kind>::write(const PrinterConfig::Kind& value);

// The rules of `fit`.
std::optional<QString> lightOrDark(const QString& mode);
std::optional<int> supportedWidth(const int& dots);
std::optional<int> drawerPin(const int& pin);
std::optional<int> keepWithinBounds(const int& keep);
std::optional<QTime> wholeMinute(const QTime& time);

// The table. The stored keys and their formats are what shops' preferences
// files hold: never rename a key or change how its value is written.
inline const Key<QString> kStoreName{"store_name", QStringLiteral("Sorvan")};
inline const Key<QString> kStorePhone{"store_phone", QString()};
inline const Key<QString> kStoreAddress{"store_address", QString()};
inline const Key<std::optional<QString>> kStoreLogo{"store_logo", std::nullopt};
inline const Key<QString> kPrimaryColor{"primary_color", QString::fromLatin1(kDefaultAccentText)};
inline const Key<QString> kCurrency{"currency", QStringLiteral("ج.م")};
inline const Key<double> kTaxRate{"tax_rate", 0.0}; // a percentage
inline const Key<QString> kLastSeller{"last_seller", QString()};
inline const Key<double> kCommissionRate{"commission_rate", 0.0}; // a percentage
inline const Key<QString> kThemeMode{"theme_mode", QStringLiteral("light"), lightOrDark};
// No screen writes it; a shop sets it in the preferences file.
inline const Key<int> kLowStockThreshold{"low_stock_threshold", 5};
// The receipt printer.
inline const Key<PrinterConfig::Kind> kPrinterKind{"printer_kind", PrinterConfig().kind};
inline const Key<QString> kPrinterAddress{"printer_address", PrinterConfig().address};
inline const Key<int> kPrinterWidthDots{"printer_width_dots", PrinterConfig().widthDots, supportedWidth};
inline const Key<bool> kPrinterAutoPrint{"printer_auto_print", PrinterConfig().autoPrint};
inline const Key<bool> kPrinterCut{"printer_cut", PrinterConfig().cut};
inline const Key<bool> kPrinterDrawerCash{"printer_drawer_cash", PrinterConfig().drawerForCash};
inline const Key<int> kPrinterDrawerPin{"printer_drawer_pin", PrinterConfig().drawerPin, drawerPin};
// Scheduled copies of the shop's file.
inline const Key<QString> kBackupFolder{"backup_folder", BackupPlan().folder};
inline const Key<QTime> kBackupTime{"backup_time", BackupPlan().timeOfDay, wholeMinute};
inline const Key<int> kBackupKeep{"backup_keep", BackupPlan().keep, keepWithinBounds};
inline const Key<std::optional<QDateTime>> kBackupLastGood{"backup_last_good", std::nullopt};
inline const Key<std::optional<QDateTime>> kBackupFailedAt{"backup_failed_at", std::nullopt};
// The failure's word as BackupError names it; kept while backup_failed_at is.
inline const Key<QString> kBackupFailure{"backup_failure", QString()};
// The first start: the owner's set-up was saved; the demo shop was open when the program last closed.
inline const Key<bool> kShopSetUpDone{"shop_set_up_done", false};
inline const Key<bool> kDemoShopOpen{"demo_shop_open", false};
// The window's last place and size (width 0: none kept yet) and whether it was maximised.
inline const Key<int> kWindowLeft{"window_left", 0};
inline const Key<int> kWindowTop{"window_top", 0};
inline const Key<int> kWindowWidth{"window_width", 0};
inline const Key<int> kWindowHeight{"window_height", 0};
inline const Key<bool> kWindowMaximised{"window_maximised", false};
// The dashboard's low-stock alert: the shop's day it last opened (yyyy-MM-dd) and the count it showed.
inline const Key<QString> kLowStockAlertDay{"low_stock_alert_day", QString()};
inline const Key<int> kLowStockAlertCount{"low_stock_alert_count", 0};
// Which database this PC works on ("file" or "server"), the shop's server and
// this PC's till on it. The server's password is never kept here: it lives in
// the system's credential store (credential_store.h).
std::optional<QString> fileOrServer(const QString& kind);
std::optional<int> portNumber(const int& port);
std::optional<QString> tillCode(const QString& code);
inline const Key<QString> kDatabaseKind{"database_kind", QStringLiteral("file"), fileOrServer};
inline const Key<QString> kServerHost{"server_host", QString()};
inline const Key<int> kServerPort{"server_port", 5432, portNumber};
inline const Key<QString> kServerDatabase{"server_database", QString()};
inline const Key<QString> kServerUser{"server_user", QString()};
inline const Key<QString> kTillCode{"till_code", QStringLiteral("A"), tillCode};

} // namespace settings
