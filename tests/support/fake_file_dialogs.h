#pragma once
// The file dialogs of a test: the open and save dialogs are answered in order
// from `answers` (an empty answer, or none left, is a cancel) and every
// request is kept in `requests` (and by kind in `opened` and `saved`) to check
// its title, name and filter.
#include <QList>
#include <QString>

#include <deque>
#include <vector>

#include "core/documents/file_dialog_provider.h"

class FakeDialogs : public FileDialogProvider
{
public:
    std::deque<QString> answers;
    QList<FileDialogRequest> requests;
    std::vector<FileDialogRequest> opened;
    std::vector<FileDialogRequest> saved;

    QCoro::Task<QString> openFile(FileDialogRequest request) override
    {
        requests << request;
        opened.push_back(request);
        co_return next();
    }
    QCoro::Task<QString> saveFile(FileDialogRequest request) override
    {
        requests << request;
        saved.push_back(request);
        co_return next();
    }

private:
    QString next()
    {
        if (answers.empty())
            return QString();
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
