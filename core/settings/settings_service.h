#pragma once
// The shop's preferences: held in memory for the whole run, loaded once at
// start-up, written back by every save. The preferences themselves are
// declared in settings_keys.h; this is where they are read and written.
//
// A save puts its values in memory, emits changed() once and then writes
// them to the preferences file before it returns; it throws
// SettingsWriteError when the file cannot be written (the values in memory
// stay changed, as the listeners were told).
#include "core/db/database_target.h"
#include "core/printing/printer_config.h"
#include "core/rules/backup_schedule.h"
#include "core/settings/settings_keys.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <type_traits>
#include <utility>

// A preference could not be written to the preferences store.
class SettingsWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Values saved together: one changed(), one write of the file. Each value
// passes its key's rule on the way in, as it would on the next load.
class SettingsChanges
{
public:
    template <typename T>
    SettingsChanges& set(const settings::Key<T>& key, const std::type_identity_t<T>& value)
    {
        m_writes.append({QString::fromLatin1(key.name), settings::Codec<T>::write(key.fitted(value))});
        return *this;
    }
    // The key goes from the file; it reads as its fallback.
    template <typename T>
    SettingsChanges& remove(const settings::Key<T>& key)
    {
        m_writes.append({QString::fromLatin1(key.name), QVariant()});
        return *this;
    }

    // The values kept under several keys.
    SettingsChanges& setPrinter(const PrinterConfig& printer);
    SettingsChanges& setBackupPlan(const BackupPlan& plan);
    // An absent time removes its key; the failure's word goes with its time.
    SettingsChanges& setBackupRecord(const BackupRecord& record);
    // The kind of database, this PC's till and, for a server, its address
    // and user; never the password. The file's path is not a preference.
    SettingsChanges& setDatabaseTarget(const DatabaseTarget& target);

    bool isEmpty() const { return m_writes.isEmpty(); }

private:
    friend class SettingsService;
    // In order; an invalid value removes its key.
    QList<std::pair<QString, QVariant>> m_writes;
};

class SettingsService : public QObject
{
    Q_OBJECT

public:
    // The application's one store (created with the defaults on first use).
    static SettingsService& instance();

    // Tests build their own stores; the application uses instance().
    explicit SettingsService(QObject* parent = nullptr);

    // Reads the preferences file (default location of the application's
    // organisation and name). Does not emit changed().
    void load();

    // The value in force: the stored one when it reads as the key's type and
    // passes its rule, else the key's fallback.
    template <typename T>
    T get(const settings::Key<T>& key) const
    {
        const std::optional<T> read = settings::Codec<T>::read(m_values.value(QString::fromLatin1(key.name)));
        return read ? key.fitted(*read) : key.fallback;
    }
    // Exactly "dark" (the rule of the theme key keeps any other text light).
    bool isDarkMode() const;
    // The values kept under several keys.
    PrinterConfig printer() const;
    BackupPlan backupPlan() const;
    BackupRecord backupRecord() const;
    // The database chosen for this PC, without a password (the credential
    // store holds it) and without a file path (the documents folder's).
    DatabaseTarget databaseTarget() const;
    void setDatabaseTarget(const DatabaseTarget& target);

    void save(const SettingsChanges& changes);
    template <typename T>
    void set(const settings::Key<T>& key, const std::type_identity_t<T>& value)
    {
        save(SettingsChanges().set(key, value));
    }

Q_SIGNALS:
    // Once per save, after the values changed in memory and before they are
    // written.
    void changed();

private:
    // What the file holds (or will once written), by key.
    QHash<QString, QVariant> m_values;
};
