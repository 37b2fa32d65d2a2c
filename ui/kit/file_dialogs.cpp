#include "ui/kit/file_dialogs.h"

#include "core/db/database_files.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/file_name_icon_provider.h"
#include "ui/kit/kit_style.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

namespace
{

QList<QString>& nextAnswers()
{
    static QList<QString> answers;
    return answers;
}

std::function<QString()>& protectedDatabase()
{
    static std::function<QString()> databasePath;
    return databasePath;
}

bool isProtected(const QString& path)
{
    const auto& databasePath = protectedDatabase();
    return databasePath && databaseFiles::isOwnFile(path, databasePath());
}

// The extension of the first pattern of a filter ("Files (*.db)" gives "db").
QString firstSuffix(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const auto match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString startFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Qt's file dialog made safe for the folder that holds the shop's database
// (see the header). It is made on the file system's root and turned to the
// documents folder only once the icon provider is in place: the dialog starts
// listing its first folder, on a thread of its own, as soon as it is made.
class SafeFileDialog : public QFileDialog
{
public:
    SafeFileDialog(QWidget* parent, const QString& title, const QString& filter)
        : QFileDialog(parent, title, QDir::rootPath(), filter)
    {
#ifndef Q_OS_WIN
        setOption(QFileDialog::DontUseNativeDialog);
#endif
        setIconProvider(&iconProvider());
        setDirectory(startFolder());
    }

    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        if (!isProtected(chosen)) {
            QFileDialog::accept();
            return;
        }
        auto* note = new QMessageBox(
            QMessageBox::Warning, windowTitle(),
            QStringLiteral("هذا ملف بيانات المتجر نفسه، يستخدمه البرنامج الآن. اختر ملفاً آخر."), QMessageBox::Ok, this);
        note->setObjectName(QStringLiteral("protectedFileNote"));
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->setWindowModality(Qt::WindowModal);
        note->open();
    }

private:
    // Shared by every dialog and used from their listing threads; it keeps
    // no state.
    static FileNameIconProvider& iconProvider()
    {
        static FileNameIconProvider provider;
        return provider;
    }
};

QCoro::Task<QString> runFileDialog(QFileDialog* raw)
{
    QPointer<QFileDialog> dialog = raw;
    auto running = Dialogs::runUnhooked(raw);
    const int result = co_await running;
    QString path;
    if (dialog && result == QDialog::Accepted) {
        path = dialog->selectedFiles().value(0);
    }
    if (dialog) {
        dialog->deleteLater();
    }
    co_return path;
}

} // namespace

namespace FileDialogs
{

QCoro::Task<QString> openFile(QWidget* parent, QString title, QString filter)
{
    if (!nextAnswers().isEmpty()) {
        co_return nextAnswers().takeFirst();
    }
    auto* dialog = new SafeFileDialog(parent, title, filter);
    Kit::keepPlatformLook(dialog, parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    auto choosing = runFileDialog(dialog);
    co_return co_await choosing;
}

QCoro::Task<QString> saveFile(QWidget* parent, QString title, QString suggestedName, QString filter)
{
    if (!nextAnswers().isEmpty()) {
        co_return nextAnswers().takeFirst();
    }
    auto* dialog = new SafeFileDialog(parent, title, filter);
    Kit::keepPlatformLook(dialog, parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(firstSuffix(filter));
    dialog->selectFile(suggestedName);
    auto choosing = runFileDialog(dialog);
    co_return co_await choosing;
}

void protectDatabase(std::function<QString()> databasePath)
{
    protectedDatabase() = std::move(databasePath);
}

void setNextAnswer(const QString& path)
{
    nextAnswers().append(path);
}

void resetTestHooks()
{
    nextAnswers().clear();
}

QCoro::Task<QString> chooseFolder(QWidget* parent, QString title, QString start)
{
    if (!nextAnswers().isEmpty()) {
        co_return nextAnswers().takeFirst();
    }
    // Only folders are listed, but the dialog is the same safe one: its list
    // is made by the same model and icon provider.
    auto* dialog = new SafeFileDialog(parent, title, QString());
    if (QFileInfo(start).isDir())
        dialog->setDirectory(start);
    Kit::keepPlatformLook(dialog, parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    auto choosing = runFileDialog(dialog);
    co_return co_await choosing;
}

} // namespace FileDialogs
