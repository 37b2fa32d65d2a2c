/*
 * Shows a kit dialog with a word-wrapped message, a cancel button and a danger-styled confirming
 * button, then waits for its result code without blocking. The answer is true only for the
 * Confirmed code.
 */
#include "ui/kit/confirm_dialog.h"

#include "ui/kit/text_label.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/kit_style.h"

QCoro::Task<bool> confirm(QWidget* parent, QString title, QString text, QString confirmLabel)
{
    // A QPointer so that a dialog destroyed during the wait is not touched afterwards.
    QPointer<KitDialog> dialog = new KitDialog(title, parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    auto* body = new TextLabel(text, TextStyle::BodyLarge, {}, dialog);
    body->setWordWrap(true);
    dialog->contentLayout()->addWidget(body);
    dialog->setContentWidth(360);
    dialog->addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, ConfirmDialog::Cancelled)
        ->setObjectName(QStringLiteral("cancelButton"));
    dialog->addButton(confirmLabel, KitButton::Variant::Danger, ConfirmDialog::Confirmed)
        ->setObjectName(QStringLiteral("confirmButton"));
    auto running = Dialogs::run(dialog);
    // A queued test answer is returned by Dialogs::run without opening the dialog.
    const int result = co_await running;
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    co_return result == ConfirmDialog::Confirmed;
}
