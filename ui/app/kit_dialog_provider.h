#pragma once
// The program's file dialogs as a provider: the kit's open and save dialogs,
// opened over the active window. One instance serves the whole run: the
// application context hands it to the screens, and the image service asks it
// for pictures and backups.
#include "core/documents/file_dialog_provider.h"

#include <memory>

class KitDialogProvider : public FileDialogProvider
{
public:
    QCoro::Task<QString> openFile(FileDialogRequest request) override;
    QCoro::Task<QString> saveFile(FileDialogRequest request) override;

    // The filter in Qt's form: the name part of the shown filter followed by
    // the patterns separated by spaces ("Images (*.bmp *.gif)"), because Qt
    // reads a comma-separated list as one pattern.
    static QString qtFilter(const FileDialogRequest& request);
};

// The one instance; it lives until exit like the services.
std::shared_ptr<FileDialogProvider> kitDialogProvider();
