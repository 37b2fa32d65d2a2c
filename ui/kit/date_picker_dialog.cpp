/*
 * Builds a modal month calendar in a kit dialog and returns the chosen day asynchronously.
 * pickDate first normalises the range and the initial day, then runs a private DatePickerDialog
 * through Dialogs::run. That dialog hides the calendar's own navigation bar and headers and
 * supplies its own instead: a selected-date heading, previous and next buttons around a month
 * title, and a row of Arabic weekday names. Calendar signals for page and selection changes
 * refresh those texts, and theme changes restyle everything.
 */
#include "ui/kit/date_picker_dialog.h"

#include "ui/kit/text_label.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_style.h"

namespace
{

// The week starts on Saturday, as it does in the shops' calendars.
constexpr int kFirstDay = Qt::Saturday;

QString arabicDayName(int dayOfWeek)
{
    // Monday first, as QDate::dayOfWeek counts.
    static const char* const names[] = {"الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت", "الأحد"};
    // A dayOfWeek of 1 (Monday) maps to index 0 and 7 (Sunday) to index 6.
    return QString::fromUtf8(names[(dayOfWeek - 1) % 7]);
}

// A month calendar with an Arabic month title and its own navigation.
class DatePickerDialog : public KitDialog
{
public:
    DatePickerDialog(const QString& title, QDate initial, QDate first, QDate last, QWidget* parent)
        : KitDialog(title, parent)
    {
        setObjectName(QStringLiteral("datePickerDialog"));
        m_selectedLabel = new TextLabel(TextStyle::HeadlineSmall, TextColor::Role::TextPrimary, this);
        m_selectedLabel->setObjectName(QStringLiteral("selectedDate"));
        contentLayout()->addWidget(m_selectedLabel);

        auto* nav = new QHBoxLayout;
        m_previous = new IconButton(QStringLiteral("chevron_left"), QStringLiteral("الشهر السابق"), this);
        m_next = new IconButton(QStringLiteral("chevron_right"), QStringLiteral("الشهر التالي"), this);
        // The screens run left to right: the earlier month is on the left and
        // its chevron points there.
        m_previous->setObjectName(QStringLiteral("previousMonth"));
        m_next->setObjectName(QStringLiteral("nextMonth"));
        m_monthLabel = new TextLabel(TextStyle::TitleMedium, TextColor::Role::TextPrimary, this);
        m_monthLabel->setAlignment(Qt::AlignCenter);
        m_monthLabel->setObjectName(QStringLiteral("shownMonth"));
        nav->addWidget(m_previous);
        nav->addWidget(m_monthLabel, 1);
        nav->addWidget(m_next);
        contentLayout()->addLayout(nav);

        // The weekdays are named in Arabic over the calendar's columns: the
        // calendar names them in the program's locale, which is English for
        // its digits.
        auto* weekdays = new QHBoxLayout;
        weekdays->setContentsMargins(0, 0, 0, 0);
        weekdays->setSpacing(0);
        for (int column = 0; column < 7; ++column) {
            // Turns a column into a dayOfWeek starting from kFirstDay. With Saturday (6), column 0
            // gives 6, column 1 gives 7 and column 2 gives 1, matching the calendar's
            // setFirstDayOfWeek.
            auto* name = new TextLabel(arabicDayName((kFirstDay - 1 + column) % 7 + 1), TextStyle::LabelSmall,
                                       TextColor::Role::TextMuted, this);
            name->setObjectName(QStringLiteral("weekday"));
            name->setAlignment(Qt::AlignCenter);
            weekdays->addWidget(name, 1);
        }
        contentLayout()->addLayout(weekdays);

        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        // A locale of its own: standing in a window whose locale starts the
        // week on another day would move the days under the marked cell
        // (the 1st chosen, the 3rd marked) and away from the names above.
        m_calendar->setLocale(QLocale());
        m_calendar->setNavigationBarVisible(false);
        // Both headers are hidden, because the labels above stand in for them.
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
        m_calendar->setFirstDayOfWeek(Qt::DayOfWeek(kFirstDay));
        m_calendar->setGridVisible(false);
        // The range is set before the selection, so the initial day lies within it.
        m_calendar->setDateRange(first, last);
        m_calendar->setSelectedDate(initial);
        m_calendar->setMinimumSize(320, 240);
        contentLayout()->addWidget(m_calendar);

        addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected);
        addButton(QStringLiteral("اختيار"), KitButton::Variant::Filled, QDialog::Accepted)
            ->setObjectName(QStringLiteral("confirmButton"));
        setContentWidth(340);

        connect(m_previous, &QAbstractButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
        connect(m_next, &QAbstractButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
        // Both page and selection changes refresh the heading and the enabled state of the arrows.
        connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this] { updateTexts(); });
        connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { updateTexts(); });
        // Activating a day, for example by double-clicking it, accepts the dialog at once.
        connect(m_calendar, &QCalendarWidget::activated, this, [this] { done(QDialog::Accepted); });
        applyTheme();
        Kit::onThemeChanged(this, [this] { applyTheme(); });
    }

    QDate selectedDate() const { return m_calendar->selectedDate(); }

private:
    // Builds the heading from the selected day and the title from the page shown. The arrows
    // follow the range: previous needs the first of the shown month to be after the minimum date,
    // and next needs the first of the following month to be no later than the maximum.
    void updateTexts()
    {
        const QDate d = m_calendar->selectedDate();
        m_selectedLabel->setText(
            QStringLiteral("%1 %2 %3").arg(arabicDayName(d.dayOfWeek())).arg(d.day()).arg(arabicMonthName(d.month()))
            + QLatin1Char(' ') + QString::number(d.year()));
        m_monthLabel->setText(arabicMonthName(m_calendar->monthShown()) + QLatin1Char(' ')
                              + QString::number(m_calendar->yearShown()));
        const QDate shownFirst(m_calendar->yearShown(), m_calendar->monthShown(), 1);
        // If the minimum is the 15th of the month shown, its 1st comes earlier, so going back is
        // disabled.
        m_previous->setEnabled(shownFirst > m_calendar->minimumDate());
        m_next->setEnabled(shownFirst.addMonths(1) <= m_calendar->maximumDate());
    }

    void applyTheme()
    {
        const auto& theme = Kit::theme();
        const auto& pal = theme.palette();
        m_calendar->setFont(Kit::font(TextStyle::BodyMedium));
        // The placeholders are taken in order: surface, text, primary, muted, then onPrimary for
        // the selection text.
        m_calendar->setStyleSheet(
            QStringLiteral("QCalendarWidget QAbstractItemView { background: %1; color: %2; border: none;"
                           " selection-background-color: %3; selection-color: %5; outline: none;"
                           " font-family: Cairo; font-size: 14px; }"
                           "QCalendarWidget QAbstractItemView:disabled { color: %4; }")
                .arg(pal.surface.name(), pal.textPrimary.name(), theme.scheme().primary.name(), pal.textMuted.name(),
                     theme.scheme().onPrimary.name()));
        QTextCharFormat header;
        header.setForeground(pal.textMuted);
        header.setBackground(pal.surface);
        header.setFont(Kit::font(TextStyle::LabelMedium));
        m_calendar->setHeaderTextFormat(header);
        QTextCharFormat weekday;
        weekday.setForeground(pal.textPrimary);
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
        }
        QTextCharFormat today;
        today.setForeground(theme.scheme().primary);
        today.setFontWeight(QFont::Bold);
        // A null date clears all per-date formats, so reapplying the theme does not leave an older
        // day marked as today.
        m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
        m_calendar->setDateTextFormat(QDate::currentDate(), today);
        // The texts are refreshed last, after the fonts and formats are in place.
        updateTexts();
    }

    TextLabel* m_selectedLabel = nullptr;
    TextLabel* m_monthLabel = nullptr;
    IconButton* m_previous = nullptr;
    IconButton* m_next = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace

QString arabicMonthName(int month)
{
    static const char* const names[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                        "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
    // Months outside 1 to 12 give an empty string.
    if (month < 1 || month > 12) {
        return QString();
    }
    return QString::fromUtf8(names[month - 1]);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString title, QDate initial, QDate first, QDate last)
{
    // An invalid first becomes the 1st of January 1900. An invalid last, or one before first,
    // becomes today, or first if first is later.
    if (!first.isValid()) {
        first = QDate(1900, 1, 1);
    }
    if (!last.isValid() || last < first) {
        last = qMax(first, QDate::currentDate());
    }
    if (!initial.isValid()) {
        initial = QDate::currentDate();
    }
    // After the defaults are filled in, qBound needs first ≤ last, which the steps above ensure.
    initial = qBound(first, initial, last);
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(title, initial, first, last, parent);
    auto running = Dialogs::run(dialog.data());
    const int result = co_await running;
    std::optional<QDate> picked;
    if (result == QDialog::Accepted) {
        // If the dialog was destroyed while accepted, the clamped initial day is returned.
        picked = dialog ? dialog->selectedDate() : initial;
    }
    // Hiding before deleteLater removes the dialog from view at once; deletion waits for the event
    // loop.
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    co_return picked;
}
