#pragma once
// The services a screen works with, and the file dialogs it asks where to
// open or save a file, handed from the entry through the root,
// the shell and the screen factory to every screen and to the pages and
// dialogs it opens. There is one instance of each service for the whole run;
// the context only names them, so it is cheap to copy and a coroutine takes
// it by value. A screen includes the header of each data area it works with
// (services/catalogue_service.h, ...); `db` is the file itself: where it is,
// backups and restores, and whether it can be written; `credentials` keeps
// the password of a shop's server.
class BackupService;
class CatalogueService;
class CredentialStore;
class DatabaseService;
class ExcelService;
class FileDialogProvider;
class ImageService;
class LedgerService;
class PdfService;
class PrinterService;
class PurchasesService;
class ReportsService;
class SalesService;
class SettingsService;

struct AppContext
{
    DatabaseService& db;
    CatalogueService& catalogue;
    SalesService& sales;
    LedgerService& ledger;
    PurchasesService& purchases;
    ReportsService& reports;
    SettingsService& settings;
    ImageService& images;
    PdfService& pdf;
    ExcelService& excel;
    PrinterService& printer;
    BackupService& backups;
    CredentialStore& credentials;
    FileDialogProvider& dialogs;
};
