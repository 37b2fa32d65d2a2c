#include "widgets/kit/file_dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include "widgets/kit/dialogs.h"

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
    QPointer<QFileDialog> dialog = raw;
    const int result = co_await Dialogs::runUnhooked(raw);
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
    auto* dialog = new QFileDialog(parent, title, startFolder(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    co_return co_await runFileDialog(dialog);
}

QCoro::Task<QString> saveFile(QWidget* parent, QString title, QString suggestedName, QString filter)
{
    if (!nextAnswers().isEmpty()) {
        co_return nextAnswers().takeFirst();
    }
    auto* dialog = new QFileDialog(parent, title, startFolder(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(firstSuffix(filter));
    dialog->selectFile(suggestedName);
    co_return co_await runFileDialog(dialog);
}

void setNextAnswer(const QString& path)
{
    nextAnswers().append(path);
}

void resetTestHooks()
{
    nextAnswers().clear();
}

} // namespace FileDialogs
