#pragma once
// The file dialogs behind ImageService: the kit's open and save dialogs,
// opened over the active window.
#include "services/image_service.h"

class ImageDialogProvider : public FileDialogProvider
{
public:
    QCoro::Task<QString> openFile(FileDialogRequest request) override;
    QCoro::Task<QString> saveFile(FileDialogRequest request) override;

    // The filter in Qt's form: the name part of the shown filter followed by
    // the patterns separated by spaces ("Images (*.bmp *.gif)"), because Qt
    // reads a comma-separated list as one pattern.
    static QString qtFilter(const FileDialogRequest& request);
};

// Makes `images` use these dialogs; the entry calls it once at start-up.
void installImageDialogProvider(ImageService& images);
