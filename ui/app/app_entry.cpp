#include "ui/app/app_entry.h"

#include "core/db/areas/data_areas.h"
#include "core/db/backup_service.h"
#include "core/db/database_service.h"
#include "core/documents/excel_service.h"
#include "core/documents/image_service.h"
#include "core/documents/pdf_service.h"
#include "core/printing/printer_service.h"
#include "core/settings/credential_store.h"
#include "core/settings/settings_service.h"
#include "core/theme/fonts.h"
#include "ui/app/kit_dialog_provider.h"
#include "ui/app/sorvan_app.h"
#include "ui/kit/file_dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>

namespace
{

void printError(const QString& message)
{
    std::fprintf(stderr, "sorvan: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

// Loads the SQLite library by opening an in-memory database and closing it at
// once. The shop's database file itself is opened by the first data request.
bool initialiseSqlite(QString* error)
{
    int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    sqlite3_close(db);
    return true;
}

} // namespace

bool installQtArabic()
{
    static QTranslator* translator = nullptr;
    bool loaded = translator != nullptr;
    if (!translator) {
        auto* candidate = new QTranslator(qApp);
        loaded = candidate->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (loaded) {
            QCoreApplication::installTranslator(candidate);
            translator = candidate;
        } else {
            delete candidate;
        }
    }
    // The translator names Arabic a right-to-left language; the screens are
    // laid out left to right all the same.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    return loaded;
}

AppContext sharedAppContext()
{
    DataAreas& areas = DataAreas::shared();
    return {.db = DatabaseService::instance(),
            .catalogue = areas.catalogue,
            .sales = areas.sales,
            .ledger = areas.ledger,
            .purchases = areas.purchases,
            .reports = areas.reports,
            .settings = SettingsService::instance(),
            .images = ImageService::instance(),
            .pdf = PdfService::instance(),
            .excel = ExcelService::instance(),
            .printer = PrinterService::instance(),
            .backups = BackupService::instance(),
            .credentials = CredentialStore::instance(),
            .dialogs = *kitDialogProvider()};
}

bool sorvanMain(QWidget* window, const QStringList& arguments, SorvanApp::Start start)
{
    Q_UNUSED(arguments);
    if (!window) {
        printError(QStringLiteral("no window to show the application in"));
        return false;
    }

    QString error;
    if (!Fonts::load(&error)) {
        printError(error);
        return false;
    }
    if (!initialiseSqlite(&error)) {
        printError(QStringLiteral("the SQLite library cannot be used: ") + error);
        return false;
    }
    const AppContext context = sharedAppContext();
    context.settings.load();
    context.images.setDialogProvider(kitDialogProvider());
    FileDialogs::protectDatabase([&db = context.db] { return db.getDbPath(); });

    // Screens are laid out left to right; each Arabic text takes its own
    // direction from its letters. Numbers and dates stay in English (US).
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!installQtArabic())
        printError(QStringLiteral("Qt's Arabic translations (qtbase_ar.qm) are missing; its own dialogs stay English"));
    window->setWindowTitle(QStringLiteral("Sorvan"));

    auto* root = new SorvanApp(context, window, start);
    delete window->layout();
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(root);
    return true;
}
