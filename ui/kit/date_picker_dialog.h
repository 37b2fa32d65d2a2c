#pragma once
// A themed month calendar in a dialog: the user picks a day between `first`
// and `last` and confirms it. Nothing when cancelled or closed.
#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;
class QCalendarWidget;

// `initial` is moved into the range [first, last].
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString title, QDate initial, QDate first, QDate last);

// Arabic month names, January first, as used on screen.
QString arabicMonthName(int month);
