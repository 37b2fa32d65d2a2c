/*
 * Debounces the search box. Each text change restarts a single-shot timer and emits typing() at
 * once. The timer's timeout, clearing the box or pressing Enter all call take(). take() compares
 * the trimmed text with the text in force and emits edited() only when they differ.
 */
#include "ui/kit/search_delay.h"

#include "ui/kit/search_field.h"

#include <QTimer>

SearchDelay::SearchDelay(SearchField* field, int delayMs)
    : QObject(field)
    , m_field(field)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(delayMs);
    connect(m_timer, &QTimer::timeout, this, &SearchDelay::take);
    connect(field, &TextField::textChanged, this, [this] {
        m_timer->start();
        Q_EMIT typing();
    });
    connect(field, &TextField::cleared, this, &SearchDelay::take);
    connect(field, &TextField::returnPressed, this, &SearchDelay::take);
}

QString SearchDelay::normalized(const QString& typed)
{
    return typed.trimmed();
}

bool SearchDelay::isPending() const
{
    return m_timer->isActive();
}

bool SearchDelay::takeNow()
{
    m_timer->stop();
    const QString typed = normalized(m_field->text());
    // Typing that changes only the surrounding spaces leaves the text in force, and the list,
    // untouched.
    if (typed == m_text)
        return false;
    m_text = typed;
    return true;
}

void SearchDelay::take()
{
    if (takeNow())
        Q_EMIT edited(m_text);
}
