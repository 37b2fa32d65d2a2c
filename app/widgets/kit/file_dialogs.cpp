/*
 * Opens Qt file dialogs through Dialogs::runUnhooked and completes with the first selected path,
 * or an empty text when cancelled. Each public call first takes the oldest queued answer from a
 * process-wide list and completes with it without creating a dialog; setNextAnswer appends to that
 * list and resetTestHooks clears it. Dialogs start in the user's documents folder unless a valid
 * start folder is given.
 */
#include "widgets/kit/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include "widgets/kit/dialogs.h"
#include "widgets/kit/kit_style.h"

namespace
{

QList<QString>& nextAnswers()
{
    static QList<QString> answers;
    return answers;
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

QCoro::Task<QString> runFileDialog(QFileDialog* raw)
{
    // The guard tells whether the dialog still exists after the await, for example when its parent
    // was destroyed meanwhile.
    QPointer<QFileDialog> dialog = raw;
    auto running = Dialogs::runUnhooked(raw);
    const int result = co_await running;
    QString path;
    // A dialog that is gone counts as cancelled.
    if (dialog && result == QDialog::Accepted) {
        path = dialog->selectedFiles().value(0);
    }
    if (dialog) {
        // Deferred deletion lets the dialog finish its own event handling before it is destroyed.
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
        // A queued empty text is consumed like any other answer and reads as a cancel.
        co_return nextAnswers().takeFirst();
    }
    auto* dialog = new QFileDialog(parent, title, startFolder(), filter);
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
    auto* dialog = new QFileDialog(parent, title, startFolder(), filter);
    Kit::keepPlatformLook(dialog, parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // "Images (*.png *.jpg)" gives "png", so a typed name without extension is saved as .png. A
    // filter without a pattern gives an empty suffix, and nothing is appended.
    dialog->setDefaultSuffix(firstSuffix(filter));
    dialog->selectFile(suggestedName);
    auto choosing = runFileDialog(dialog);
    co_return co_await choosing;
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
    // `start` is used only when it names an existing folder.
    auto* dialog = new QFileDialog(parent, title, QFileInfo(start).isDir() ? start : startFolder());
    Kit::keepPlatformLook(dialog, parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    auto choosing = runFileDialog(dialog);
    co_return co_await choosing;
}

} // namespace FileDialogs
