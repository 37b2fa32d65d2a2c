#pragma once
// The services a screen works with, handed from the entry through the root,
// the shell and the screen factory to every screen and to the pages and
// dialogs it opens. There is one instance of each service for the whole run;
// the context only names them, so it is cheap to copy and a coroutine takes
// it by value.
class BackupService;
class DatabaseService;
class ExcelService;
class ImageService;
class PdfService;
class PrinterService;
class SettingsService;

struct AppContext
{
    DatabaseService& db;
    SettingsService& settings;
    ImageService& images;
    PdfService& pdf;
    ExcelService& excel;
    PrinterService& printer;
    BackupService& backups;
};
