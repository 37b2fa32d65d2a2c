/*
 * Keeps the shop's preferences in one QObject. load() copies QSettings values into the members
 * through tolerant typed readers, and the getters return those members. Each setter updates a
 * member, emits changed() and writes through save(). save() opens a fresh QSettings for each key,
 * flushes it with sync() and throws SettingsWriteError when the write fails. Printer and backup
 * values go through the same checks on load and on set.
 */
#include "settings_service.h"

#include "utils/theme.h"

#include <QMetaType>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace
{

const QString kDefaultStoreName = QStringLiteral("Sorvan");
const QString kDefaultPrimaryColor = QString::fromLatin1(kDefaultAccentText);
const QString kDefaultCurrency = QStringLiteral("ج.م");
const QString kDefaultThemeMode = QStringLiteral("light");
constexpr int kDefaultLowStockThreshold = 5;

QString keyName(const char* key)
{
    return QString::fromLatin1(key);
}

// QSettings' native format on Linux is an INI file, which keeps every value
// as text; the typed readers below accept a value only when it reads cleanly
// as the wanted type and otherwise keep the default, so a hand-edited file
// cannot stop start-up.
void readText(const QSettings& store, const char* key, QString& field)
{
    const QVariant value = store.value(keyName(key));
    if (!value.isValid())
        return;
    // An unquoted comma makes the INI reader return a list; that is not text
    // the application wrote.
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList || type == QMetaType::QVariantMap)
        return;
    if (value.canConvert<QString>())
        field = value.toString();
}

void readReal(const QSettings& store, const char* key, double& field)
{
    const QVariant value = store.value(keyName(key));
    if (!value.isValid())
        return;
    bool ok = false;
    double number = 0.0;
    // Text from the INI file is trimmed and then parsed, so " 0.14 " gives 0.14, while "abc" sets
    // ok to false and the field keeps its value.
    if (value.metaType().id() == QMetaType::QString)
        number = value.toString().trimmed().toDouble(&ok);
    else if (value.canConvert<double>())
        number = value.toDouble(&ok);
    // Only finite numbers are kept; an infinite or NaN result is dropped, so a rate used in
    // arithmetic stays a real number.
    if (ok && std::isfinite(number))
        field = number;
}

void readInteger(const QSettings& store, const char* key, int& field)
{
    const QVariant value = store.value(keyName(key));
    if (!value.isValid())
        return;
    bool ok = false;
    int number = 0;
    if (value.metaType().id() == QMetaType::QString)
        number = value.toString().trimmed().toInt(&ok);
    else if (value.canConvert<int>())
        number = value.toInt(&ok);
    // toInt fails on fractions such as "5.5" and on values outside the range of int, and a failed
    // parse leaves the field unchanged.
    if (ok)
        field = number;
}

// Booleans as QSettings writes them ("true", "false"), or 1 and 0 by hand.
void readBool(const QSettings& store, const char* key, bool& field)
{
    const QVariant value = store.value(keyName(key));
    if (!value.isValid())
        return;
    // A variant already typed as bool is taken as is; every other non-text type, numbers included,
    // is ignored below.
    if (value.metaType().id() == QMetaType::Bool) {
        field = value.toBool();
        return;
    }
    if (value.metaType().id() != QMetaType::QString)
        return;
    // Case and surrounding spaces are ignored: " TRUE " sets true, while "yes" leaves the field
    // unchanged.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        field = true;
    else if (text == QLatin1String("false") || text == QLatin1String("0"))
        field = false;
}

// One table pairs each printer kind with its stored word, so kindWord (when saving) and
// readPrinter (when loading) use the same words.
struct KindWord
{
    PrinterConfig::Kind kind;
    const char* word;
};

constexpr KindWord kKindWords[] = {
    {PrinterConfig::Kind::None, "none"},
    {PrinterConfig::Kind::Network, "network"},
    {PrinterConfig::Kind::Queue, "queue"},
    {PrinterConfig::Kind::Device, "device"},
};

QString kindWord(PrinterConfig::Kind kind)
{
    for (const KindWord& entry : kKindWords) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.word);
    }
    return QStringLiteral("none");
}

void readPrinter(const QSettings& store, PrinterConfig& printer)
{
    QString word;
    readText(store, SettingsService::kPrinterKind, word);
    // The match is exact and case-sensitive: an unknown word such as "Network", or an absent key,
    // leaves printer.kind as it was.
    for (const KindWord& entry : kKindWords) {
        if (word == QLatin1String(entry.word))
            printer.kind = entry.kind;
    }
    readText(store, SettingsService::kPrinterAddress, printer.address);
    // The width is read into a local first, so an unsupported value such as 500 never reaches
    // printer and widthDots keeps its previous value.
    int width = printer.widthDots;
    readInteger(store, SettingsService::kPrinterWidthDots, width);
    if (printing::isSupportedWidth(width))
        printer.widthDots = width;
    readBool(store, SettingsService::kPrinterAutoPrint, printer.autoPrint);
    readBool(store, SettingsService::kPrinterCut, printer.cut);
    readBool(store, SettingsService::kPrinterDrawerCash, printer.drawerForCash);
    int pin = printer.drawerPin;
    readInteger(store, SettingsService::kPrinterDrawerPin, pin);
    if (pin == 0 || pin == 1)
        printer.drawerPin = pin;
}

// Both readBackupPlan and setBackupPlan use this, so a loaded plan and a set plan obey the same
// limits.
BackupPlan withinBounds(BackupPlan plan)
{
    const BackupPlan defaults;
    if (!plan.timeOfDay.isValid())
        plan.timeOfDay = defaults.timeOfDay;
    // Seconds and milliseconds are dropped, so 08:30:45 becomes 08:30, the precision that the
    // HH:mm key can hold.
    plan.timeOfDay = QTime(plan.timeOfDay.hour(), plan.timeOfDay.minute());
    plan.keep = std::clamp(plan.keep, BackupPlan::kMinKeep, BackupPlan::kMaxKeep);
    return plan;
}

void readBackupPlan(const QSettings& store, BackupPlan& plan)
{
    readText(store, SettingsService::kBackupFolder, plan.folder);
    QString time;
    readText(store, SettingsService::kBackupTime, time);
    // Empty or malformed text gives an invalid QTime, which leaves the plan's time as it was.
    const QTime read = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm"));
    if (read.isValid())
        plan.timeOfDay = read;
    readInteger(store, SettingsService::kBackupKeep, plan.keep);
    plan = withinBounds(plan);
}

// Missing or unparsable text yields nullopt instead of an invalid QDateTime; a valid stored
// instant comes back converted to local time.
std::optional<QDateTime> readInstant(const QSettings& store, const char* key)
{
    QString text;
    readText(store, key, text);
    const QDateTime instant = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!instant.isValid())
        return std::nullopt;
    return instant.toLocalTime();
}

QVariant instantText(const std::optional<QDateTime>& instant)
{
    // An absent or invalid instant becomes an invalid QVariant, which save turns into removing the
    // key.
    if (!instant || !instant->isValid())
        return {};
    return instant->toUTC().toString(Qt::ISODate);
}

void readBackupRecord(const QSettings& store, BackupRecord& record)
{
    record.lastGood = readInstant(store, SettingsService::kBackupLastGood);
    record.failedAt = readInstant(store, SettingsService::kBackupFailedAt);
    readText(store, SettingsService::kBackupFailure, record.failure);
}

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::AccessError:
        return QStringLiteral("the preferences file cannot be written");
    case QSettings::FormatError:
        return QStringLiteral("the preferences file is damaged");
    case QSettings::NoError:
        break;
    }
    return QStringLiteral("unknown error");
}

} // namespace

SettingsService& SettingsService::instance()
{
    // A function-local static is initialised only once. The object lives on the heap, is never
    // deleted and has no parent, so the returned reference stays valid until the process ends.
    static SettingsService* store = new SettingsService();
    return *store;
}

// Nothing is read from QSettings here; until load() runs, every getter returns these defaults or
// the in-class ones.
SettingsService::SettingsService(QObject* parent)
    : QObject(parent)
    , m_storeName(kDefaultStoreName)
    , m_primaryColor(kDefaultPrimaryColor)
    , m_currency(kDefaultCurrency)
    , m_themeMode(kDefaultThemeMode)
    , m_lowStockThreshold(kDefaultLowStockThreshold)
{ }

void SettingsService::load()
{
    // A default-constructed QSettings uses the organisation and application names set on
    // QCoreApplication, so those names must be set before load() is called.
    const QSettings store;
    readText(store, kStoreName, m_storeName);
    readText(store, kStorePhone, m_storePhone);
    readText(store, kStoreAddress, m_storeAddress);
    QString logo;
    readText(store, kStoreLogo, logo);
    // An empty or missing logo leaves m_logoPath as it was (nullopt by default), matching
    // setLogoPath, which never keeps an empty path.
    if (store.contains(keyName(kStoreLogo)) && !logo.isEmpty())
        m_logoPath = logo;
    readText(store, kPrimaryColor, m_primaryColor);
    readText(store, kCurrency, m_currency);
    readReal(store, kTaxRate, m_taxRate);
    readText(store, kLastSeller, m_lastSeller);
    readReal(store, kCommissionRate, m_commissionRate);
    // The stored text is taken as written rather than narrowed to dark or light; isDarkMode then
    // treats any word other than "dark" as light.
    readText(store, kThemeMode, m_themeMode);
    readInteger(store, kLowStockThreshold, m_lowStockThreshold);
    readPrinter(store, m_printer);
    readBackupPlan(store, m_backupPlan);
    readBackupRecord(store, m_backupRecord);
}

void SettingsService::save(const QString& key, const QVariant& value)
{
    QSettings store;
    if (value.isValid())
        store.setValue(key, value);
    else
        store.remove(key);
    // sync() writes the pending change to disk and refreshes status(), which is checked next.
    store.sync();
    if (store.status() != QSettings::NoError) {
        // For the key tax_rate and an AccessError, the message reads: Could not save the setting
        // "tax_rate": the preferences file cannot be written.
        throw SettingsWriteError(QStringLiteral("Could not save the setting \"%1\": %2.")
                                     .arg(key, statusText(store.status()))
                                     .toStdString());
    }
}

// Every setter: the value in memory first, then the listeners, then the store.
void SettingsService::announceAndSave(const QString& key, const QVariant& value)
{
    // Because the signal goes first, a failed write throws only after listeners have already seen
    // the new value.
    Q_EMIT changed();
    save(key, value);
}

QCoro::Task<void> SettingsService::setStoreName(QString value)
{
    m_storeName = value;
    announceAndSave(keyName(kStoreName), value);
    // No setter body contains a co_await; co_return only makes it a coroutine, and a
    // SettingsWriteError thrown by save is carried by the returned task to whoever awaits it.
    co_return;
}

QCoro::Task<void> SettingsService::setStorePhone(QString value)
{
    m_storePhone = value;
    announceAndSave(keyName(kStorePhone), value);
    co_return;
}

QCoro::Task<void> SettingsService::setStoreAddress(QString value)
{
    m_storeAddress = value;
    announceAndSave(keyName(kStoreAddress), value);
    co_return;
}

QCoro::Task<void> SettingsService::setCurrency(QString value)
{
    m_currency = value;
    announceAndSave(keyName(kCurrency), value);
    co_return;
}

QCoro::Task<void> SettingsService::setPrimaryColor(QString value)
{
    m_primaryColor = value;
    announceAndSave(keyName(kPrimaryColor), value);
    co_return;
}

QCoro::Task<void> SettingsService::setLastSeller(QString value)
{
    m_lastSeller = value;
    announceAndSave(keyName(kLastSeller), value);
    co_return;
}

QCoro::Task<void> SettingsService::setThemeMode(QString value)
{
    // The comparison is case-sensitive, so "Dark" or "DARK" becomes light.
    m_themeMode = value == QLatin1String("dark") ? QStringLiteral("dark") : QStringLiteral("light");
    announceAndSave(keyName(kThemeMode), m_themeMode);
    co_return;
}

QCoro::Task<void> SettingsService::setTaxRate(double value)
{
    m_taxRate = value;
    announceAndSave(keyName(kTaxRate), value);
    co_return;
}

QCoro::Task<void> SettingsService::setCommissionRate(double value)
{
    m_commissionRate = value;
    announceAndSave(keyName(kCommissionRate), value);
    co_return;
}

QCoro::Task<void> SettingsService::setLogoPath(std::optional<QString> value)
{
    // An empty path is treated as nullopt, so both cases remove the key through an invalid
    // QVariant.
    if (value && value->isEmpty())
        value.reset();
    m_logoPath = value;
    announceAndSave(keyName(kStoreLogo), value ? QVariant(*value) : QVariant());
    co_return;
}

QCoro::Task<void> SettingsService::setPrinter(PrinterConfig value)
{
    const PrinterConfig defaults;
    // These are the same width and pin checks as in readPrinter, applied before anything is
    // stored.
    if (!printing::isSupportedWidth(value.widthDots))
        value.widthDots = defaults.widthDots;
    if (value.drawerPin != 0 && value.drawerPin != 1)
        value.drawerPin = defaults.drawerPin;
    m_printer = value;
    // changed() is emitted once for the whole printer. The saves then run in order and stop at the
    // first one that throws, leaving the later keys with their earlier stored values.
    Q_EMIT changed();
    save(keyName(kPrinterKind), kindWord(value.kind));
    save(keyName(kPrinterAddress), value.address);
    save(keyName(kPrinterWidthDots), value.widthDots);
    save(keyName(kPrinterAutoPrint), value.autoPrint);
    save(keyName(kPrinterCut), value.cut);
    save(keyName(kPrinterDrawerCash), value.drawerForCash);
    save(keyName(kPrinterDrawerPin), value.drawerPin);
    co_return;
}

QCoro::Task<void> SettingsService::setBackupPlan(BackupPlan value)
{
    value = withinBounds(value);
    m_backupPlan = value;
    Q_EMIT changed();
    save(keyName(kBackupFolder), value.folder);
    save(keyName(kBackupTime), value.timeOfDay.toString(QStringLiteral("HH:mm")));
    save(keyName(kBackupKeep), value.keep);
    co_return;
}

QCoro::Task<void> SettingsService::setBackupRecord(BackupRecord value)
{
    m_backupRecord = value;
    Q_EMIT changed();
    save(keyName(kBackupLastGood), instantText(value.lastGood));
    save(keyName(kBackupFailedAt), instantText(value.failedAt));
    // The failure text is kept only while failedAt is set; without failedAt the key is removed
    // even if failure still holds text.
    save(keyName(kBackupFailure), value.failedAt ? QVariant(value.failure) : QVariant());
    co_return;
}
