/*
 * Implements the codecs between QSettings' stored values and typed preferences, the fit rules that
 * keys pass values through, and the service that keeps the preferences in memory. load() copies
 * every key of the preferences file into m_values. The SettingsChanges builders group related keys
 * into one batch. save() applies a batch to m_values, emits changed(), then writes the same keys
 * to the file. If the file reports an error, it throws SettingsWriteError naming those keys.
 */
#include "core/settings/settings_service.h"

#include <QMetaType>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace settings
{

namespace
{

bool isText(const QVariant& stored)
{
    // Only a QString counts as text. A value set in this run keeps its own type and goes through
    // conversion instead.
    return stored.metaType().id() == QMetaType::QString;
}

// The text of a number, spaces around it allowed (QSettings' INI file gives
// text), or a value that converts (one written in this run).
template <typename T, typename Parse>
std::optional<T> readNumber(const QVariant& stored, Parse parse)
{
    if (!stored.isValid())
        return std::nullopt;
    bool ok = false;
    T number{};
    if (isText(stored)) {
        // Spaces are trimmed first, so " 42 " reads as 42, but "4 2" fails to parse.
        number = parse(stored.toString().trimmed(), &ok);
    } else {
        QVariant converted = stored;
        // A value that will not convert to T sets ok to false and gives nothing.
        ok = converted.convert(QMetaType::fromType<T>());
        number = converted.value<T>();
    }
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

template <>
std::optional<QString> Codec<QString>::read(const QVariant& stored)
{
    if (!stored.isValid())
        return std::nullopt;
    // An unquoted comma makes the INI reader return a list; that is not text
    // the program wrote.
    const int type = stored.metaType().id();
    // For example, an unquoted store_address=Main St, Cairo is read back as a list, gives nothing,
    // and so the key's fallback applies.
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList || type == QMetaType::QVariantMap)
        return std::nullopt;
    if (!stored.canConvert<QString>())
        return std::nullopt;
    return stored.toString();
}

template <>
QVariant Codec<QString>::write(const QString& value)
{
    return value;
}

template <>
std::optional<double> Codec<double>::read(const QVariant& stored)
{
    const std::optional<double> number =
        readNumber<double>(stored, [](const QString& text, bool* ok) { return text.toDouble(ok); });
    // Infinite and NaN values that parse or convert are refused here, whichever path produced
    // them.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

template <>
QVariant Codec<double>::write(const double& value)
{
    return value;
}

template <>
std::optional<int> Codec<int>::read(const QVariant& stored)
{
    return readNumber<int>(stored, [](const QString& text, bool* ok) { return text.toInt(ok); });
}

template <>
QVariant Codec<int>::write(const int& value)
{
    return value;
}

template <>
std::optional<bool> Codec<bool>::read(const QVariant& stored)
{
    // A bool set in this run is taken as it is. File text is trimmed and lowercased, so "True"
    // reads as true, while "yes" gives nothing.
    if (stored.metaType().id() == QMetaType::Bool)
        return stored.toBool();
    if (!isText(stored))
        return std::nullopt;
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

template <>
QVariant Codec<bool>::write(const bool& value)
{
    return value;
}

template <>
std::optional<QTime> Codec<QTime>::read(const QVariant& stored)
{
    const std::optional<QString> text = Codec<QString>::read(stored);
    if (!text)
        return std::nullopt;
    // The whole trimmed text must match the format, otherwise the time is invalid and nothing is
    // returned.
    const QTime time = QTime::fromString(text->trimmed(), QStringLiteral("HH:mm"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

template <>
QVariant Codec<QTime>::write(const QTime& value)
{
    return value.toString(QStringLiteral("HH:mm"));
}

template <>
std::optional<std::optional<QString>> Codec<std::optional<QString>>::read(const QVariant& stored)
{
    const std::optional<QString> text = Codec<QString>::read(stored);
    // Empty text reads the same as an absent key, matching write(), which removes the key for it.
    if (!text || text->isEmpty())
        return std::nullopt;
    return std::optional<QString>(*text);
}

template <>
QVariant Codec<std::optional<QString>>::write(const std::optional<QString>& value)
{
    // An invalid QVariant tells save() to remove the key rather than store it.
    if (!value || value->isEmpty())
        return {};
    return *value;
}

template <>
std::optional<std::optional<QDateTime>> Codec<std::optional<QDateTime>>::read(const QVariant& stored)
{
    const std::optional<QString> text = Codec<QString>::read(stored);
    if (!text)
        return std::nullopt;
    const QDateTime instant = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    if (!instant.isValid())
        return std::nullopt;
    // The stored instant is in UTC and is handed back in local time.
    return std::optional<QDateTime>(instant.toLocalTime());
}

template <>
QVariant Codec<std::optional<QDateTime>>::write(const std::optional<QDateTime>& value)
{
    if (!value || !value->isValid())
        return {};
    // Whole seconds as they always were; a fraction is kept, so that a
    // failure in the same second as a good copy still reads as after it.
    const QDateTime utc = value->toUTC();
    // For example, 12:00:00.250 UTC is written with its milliseconds, while 12:00:00.000 is
    // written as whole seconds.
    return utc.toString(utc.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

namespace
{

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

} // namespace

template <>
std::optional<PrinterConfig::Kind> Codec<PrinterConfig::Kind>::read(const QVariant& stored)
{
    const std::optional<QString> word = Codec<QString>::read(stored);
    for (const KindWord& entry : kKindWords) {
        // Comparison is case-sensitive. An absent or unreadable word compares unequal to every
        // entry and gives nothing.
        if (word == QLatin1String(entry.word))
            return entry.kind;
    }
    return std::nullopt;
}

template <>
QVariant Codec<PrinterConfig::Kind>::write(const PrinterConfig::Kind& value)
{
    for (const KindWord& entry : kKindWords) {
        if (entry.kind == value)
            return QString::fromLatin1(entry.word);
    }
    // A kind not in the table is written as "none".
    return QStringLiteral("none");
}

std::optional<QString> lightOrDark(const QString& mode)
{
    if (mode == QLatin1String("dark") || mode == QLatin1String("light"))
        return mode;
    return std::nullopt;
}

std::optional<int> supportedWidth(const int& dots)
{
    if (!printing::isSupportedWidth(dots))
        return std::nullopt;
    return dots;
}

std::optional<int> drawerPin(const int& pin)
{
    if (pin != 0 && pin != 1)
        return std::nullopt;
    return pin;
}

std::optional<int> keepWithinBounds(const int& keep)
{
    // This rule never gives nothing: an out-of-range count is pulled to the nearer bound instead
    // of falling back.
    return std::clamp(keep, BackupPlan::kMinKeep, BackupPlan::kMaxKeep);
}

std::optional<QString> fileOrServer(const QString& kind)
{
    if (kind == QLatin1String("file") || kind == QLatin1String("server"))
        return kind;
    return std::nullopt;
}

std::optional<int> portNumber(const int& port)
{
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<QString> tillCode(const QString& code)
{
    if (!tills::isValidCode(code))
        return std::nullopt;
    return code;
}

std::optional<QTime> wholeMinute(const QTime& time)
{
    if (!time.isValid())
        return std::nullopt;
    // Seconds and milliseconds are dropped, so 08:30:45 becomes 08:30.
    return QTime(time.hour(), time.minute());
}

} // namespace settings

namespace
{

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
    // NoError also lands here, but save() calls this only after an error.
    return QStringLiteral("unknown error");
}

} // namespace

SettingsChanges& SettingsChanges::setPrinter(const PrinterConfig& printer)
{
    using namespace settings;
    // All seven printer keys go into one batch, so they are saved together.
    return set(kPrinterKind, printer.kind)
        .set(kPrinterAddress, printer.address)
        .set(kPrinterWidthDots, printer.widthDots)
        .set(kPrinterAutoPrint, printer.autoPrint)
        .set(kPrinterCut, printer.cut)
        .set(kPrinterDrawerCash, printer.drawerForCash)
        .set(kPrinterDrawerPin, printer.drawerPin);
}

SettingsChanges& SettingsChanges::setDatabaseTarget(const DatabaseTarget& target)
{
    using namespace settings;
    set(kDatabaseKind, target.isServer() ? QStringLiteral("server") : QStringLiteral("file"));
    set(kTillCode, target.tillCode);
    // Going back to the file keeps the server's address for a later return.
    if (target.isServer()) {
        set(kServerHost, target.server.host)
            .set(kServerPort, target.server.port)
            .set(kServerDatabase, target.server.database)
            .set(kServerUser, target.server.user);
    }
    // When going to the file, the server keys are left untouched.
    return *this;
}

SettingsChanges& SettingsChanges::setBackupPlan(const BackupPlan& plan)
{
    using namespace settings;
    return set(kBackupFolder, plan.folder).set(kBackupTime, plan.timeOfDay).set(kBackupKeep, plan.keep);
}

SettingsChanges& SettingsChanges::setBackupRecord(const BackupRecord& record)
{
    using namespace settings;
    set(kBackupLastGood, record.lastGood).set(kBackupFailedAt, record.failedAt);
    // The failure word is kept only while a failure time is. Otherwise its key is removed.
    if (record.failedAt)
        return set(kBackupFailure, record.failure);
    return remove(kBackupFailure);
}

SettingsService& SettingsService::instance()
{
    // Created on the first call and never deleted.
    static SettingsService* store = new SettingsService();
    return *store;
}

SettingsService::SettingsService(QObject* parent)
    : QObject(parent)
{ }

void SettingsService::load()
{
    const QSettings store;
    // Clearing first means keys removed from the file since the last load do not linger.
    m_values.clear();
    const QStringList keys = store.allKeys();
    for (const QString& key : keys)
        m_values.insert(key, store.value(key));
}

bool SettingsService::isDarkMode() const
{
    // Any value other than "dark" counts as light mode.
    return get(settings::kThemeMode) == QLatin1String("dark");
}

PrinterConfig SettingsService::printer() const
{
    using namespace settings;
    return {get(kPrinterKind), get(kPrinterAddress),    get(kPrinterWidthDots), get(kPrinterAutoPrint),
            get(kPrinterCut),  get(kPrinterDrawerCash), get(kPrinterDrawerPin)};
}

BackupPlan SettingsService::backupPlan() const
{
    using namespace settings;
    return {get(kBackupFolder), get(kBackupTime), get(kBackupKeep)};
}

DatabaseTarget SettingsService::databaseTarget() const
{
    using namespace settings;
    DatabaseTarget target;
    // Any kind but "server" means the file.
    target.kind =
        get(kDatabaseKind) == QLatin1String("server") ? DatabaseTarget::Kind::Server : DatabaseTarget::Kind::File;
    target.server.host = get(kServerHost);
    target.server.port = get(kServerPort);
    target.server.database = get(kServerDatabase);
    target.server.user = get(kServerUser);
    target.tillCode = get(kTillCode);
    return target;
}

void SettingsService::setDatabaseTarget(const DatabaseTarget& target)
{
    save(SettingsChanges().setDatabaseTarget(target));
}

BackupRecord SettingsService::backupRecord() const
{
    using namespace settings;
    return {get(kBackupLastGood), get(kBackupFailedAt), get(kBackupFailure)};
}

void SettingsService::save(const SettingsChanges& changes)
{
    if (changes.isEmpty())
        return;
    // The values in memory first, then the listeners, then the file.
    for (const auto& [key, value] : changes.m_writes) {
        if (value.isValid())
            m_values.insert(key, value);
        else
            m_values.remove(key);
    }
    Q_EMIT changed();

    QSettings store;
    QStringList keys;
    for (const auto& [key, value] : changes.m_writes) {
        if (value.isValid())
            store.setValue(key, value);
        else
            store.remove(key);
        keys << key;
    }
    // sync() flushes the writes and sets the status checked next.
    store.sync();
    if (store.status() != QSettings::NoError) {
        // A key set twice in one batch is named only once in the message.
        keys.removeDuplicates();
        throw SettingsWriteError(QStringLiteral("Could not save the settings %1: %2.")
                                     .arg(keys.join(QStringLiteral(", ")), statusText(store.status()))
                                     .toStdString());
    }
}
