#pragma once
// The shop's settings: details (name, phone, address, logo), the look (light
// or dark, accent colour), currency and rates, the receipt printer, backing up
// and restoring the database, and the scheduled copies (folder, time of day,
// how many to keep: stored as soon as they are chosen), and the database (the
// file on this PC or a shop's server). The look and the logo take effect as
// soon as they are chosen; the text fields, the printer and the database when
// "حفظ الإعدادات" is pressed, in one save, which also closes the page. A
// server is tested before it is saved, and its password goes to the
// credential store.
#include "core/db/database_target.h"
#include "core/documents/file_dialog_provider.h"
#include "core/printing/printer_config.h"
#include "core/rules/backup_schedule.h"
#include "core/settings/settings_service.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

#include <QColor>
#include <QList>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class BackupStateLine;
class DatabaseSection;
class DropDown;
class IconButton;
class IconView;
class KitButton;
class KitForm;
class QAbstractButton;
class RestoreError;
class SettingsColumn;
class SettingsService;
class ShopFields;
class Switch;
class TextField;
class TextLabel;

class SettingsScreen : public Page
{
    Q_OBJECT
public:
    explicit SettingsScreen(const AppContext& context, QWidget* parent = nullptr);

    // The accent colours offered by the colour picker, in their order.
    static const QList<QColor>& accentChoices();
    // A rate as the field shows it: the shortest decimal text, always with a
    // decimal point (14 gives "14.0", 2.5 gives "2.5").
    static QString formatRate(double rate);
    // A rate as typed, read as every number the user types is (Arabic or
    // ASCII digits, "." or "٫"); text that is not a number gives 0.
    static double parseRate(const QString& text);
    // "sorvan_backup_" + the date as yyyy-MM-dd + ".db".
    static QString backupFileName(const QDate& date);
    // The dialogs that ask where to save a backup taken on `day` and which
    // backup to restore: the shop's .db files, under their titles.
    static FileDialogRequest backupSaveRequest(const QDate& day);
    static FileDialogRequest restoreOpenRequest();
    // What the user reads after "فشل الاسترجاع: " for a refused restore.
    static QString restoreFailureText(const RestoreError& error);

    TextField* storeNameField() const { return m_storeName; }
    TextField* phoneField() const { return m_phone; }
    TextField* addressField() const { return m_address; }
    TextField* currencyField() const { return m_currency; }
    TextField* taxField() const { return m_tax; }
    TextField* commissionField() const { return m_commission; }
    Switch* themeSwitch() const { return m_themeSwitch; }
    KitForm* form() const { return m_form; }
    DropDown* printerKindChoice() const { return m_printerKind; }
    TextField* printerAddressField() const { return m_printerAddress; }
    DropDown* printerQueueChoice() const { return m_printerQueue; }
    DropDown* backupTimeChoice() const { return m_backupTime; }
    DropDown* backupKeepChoice() const { return m_backupKeep; }
    KitButton* backupNowButton() const { return m_backupNowButton; }
    BackupStateLine* backupStateLine() const { return m_backupState; }
    DatabaseSection* databaseSection() const { return m_database; }

    // The receipt printer as the card shows it now, or nothing while its
    // address is refused (the reason shows under the field).
    std::optional<PrinterConfig> printerFromCard();
    // Why an address cannot be used by a printer of `kind`; empty when it can.
    static QString printerAddressProblem(PrinterConfig::Kind kind, const QString& address);

    // Where a copy taken by hand goes: a file the user names, or the
    // scheduled copies' folder (counted as one of them).
    enum class BackupTarget
    {
        ChosenFile,
        ScheduleFolder,
    };

    void save();
    QCoro::Task<void> pickColor();
    QCoro::Task<void> uploadLogo();
    void removeLogo();
    QCoro::Task<void> backup(BackupTarget target);
    QCoro::Task<void> restore();
    // ThermalReceipt's test page on the printer the card shows.
    QCoro::Task<void> printTestPage();
    // The scheduled copies: a folder chosen through the folder dialog, the
    // schedule turned off (the folder forgotten).
    QCoro::Task<void> chooseBackupFolder();
    void stopScheduledBackups();

Q_SIGNALS:
    // Another database or till was saved: the program switches to it.
    void databaseChosen();

private:
    // The page's cards, top to bottom.
    void buildShopCard(SettingsColumn& column);
    void buildLookCard(SettingsColumn& column);
    void buildPrinterCard(SettingsColumn& column);
    void buildDataCard(SettingsColumn& column);
    void buildScheduleCard(SettingsColumn& column);
    // Everything that shows a stored value other than the text fields.
    void refreshFromStore();
    void setThemeMode(bool dark);
    SettingsService& store() const { return m_context.settings; }
    QColor accentColor() const;
    void showPrinter(const PrinterConfig& printer);
    // Shows the fields the chosen kind of printer uses.
    void refreshPrinterKind();
    PrinterConfig::Kind chosenPrinterKind() const;
    // The spooler's queues, asked off the window's thread.
    QCoro::Task<void> loadQueues();
    // The scheduled copies' card from the service's plan and state.
    void showBackupPlan();
    // Saves to the store (or the backup plan); a failure is shown, and false.
    bool storeSettings(const SettingsChanges& changes);
    void storeBackupPlan(const BackupPlan& plan);
    void showSaveFailure(const std::exception& e);
    // The rest of a save that switches the database: the server tested, its
    // password kept, then the preferences with `changes`.
    QCoro::Task<void> saveWithDatabase(SettingsChanges changes, DatabaseTarget target);

    AppContext m_context;
    KitForm* m_form = nullptr;
    TextField* m_storeName = nullptr;
    TextField* m_phone = nullptr;
    TextField* m_address = nullptr;
    TextField* m_currency = nullptr;
    TextField* m_tax = nullptr;
    TextField* m_commission = nullptr;
    ShopFields* m_shop = nullptr; // the name, phone, logo, currency and tax fields
    DatabaseSection* m_database = nullptr;
    IconView* m_themeIcon = nullptr;
    Switch* m_themeSwitch = nullptr;
    IconView* m_paletteIcon = nullptr;
    QAbstractButton* m_colorButton = nullptr;
    KitButton* m_backupButton = nullptr;
    KitButton* m_restoreButton = nullptr;
    KitButton* m_saveButton = nullptr;
    DropDown* m_printerKind = nullptr;
    TextField* m_printerAddress = nullptr;
    DropDown* m_printerQueue = nullptr;
    DropDown* m_printerWidth = nullptr;
    Switch* m_autoPrint = nullptr;
    Switch* m_cut = nullptr;
    Switch* m_drawerForCash = nullptr;
    QList<QWidget*> m_printerOptions; // usable only when a printer is chosen
    KitButton* m_testPageButton = nullptr;
    TextLabel* m_backupFolderNote = nullptr;
    KitButton* m_chooseFolderButton = nullptr;
    IconButton* m_stopBackupsButton = nullptr;
    DropDown* m_backupTime = nullptr;
    DropDown* m_backupKeep = nullptr;
    KitButton* m_backupNowButton = nullptr;
    BackupStateLine* m_backupState = nullptr;
    QString m_savedQueue; // the stored queue, offered even when the spooler does not list it
    bool m_queuesLoaded = false;
};
