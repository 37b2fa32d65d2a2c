#pragma once
// A yes/no question: "إلغاء" and a red confirming button. Only the confirming
// button answers yes; Escape, closing or cancelling answer no.
#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

// Result codes of the dialog, also the answers tests give through Dialogs::setNextAnswer.
namespace ConfirmDialog
{
constexpr int Cancelled = 0;
constexpr int Confirmed = 1;
} // namespace ConfirmDialog

QCoro::Task<bool> confirm(QWidget* parent, QString title, QString text, QString confirmLabel);
