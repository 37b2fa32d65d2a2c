/*
 * Builds a form column centred on its page at most kMaxWidth wide, and wraps it either in a scroll
 * area alone or in a scroll area above a fixed action bar. Fields registered through addField are
 * kept as guarded pointers beside a snapshot of their texts, matched by index: markClean retakes
 * the snapshot and hasChanges compares against it. The form filters its page's events. The page's
 * first Show runs opened(), which clears Tab focus from the containers, takes the snapshot and
 * focuses the first field. Escape on the page runs leave(), which asks through confirm() when
 * texts changed and then goes back.
 */
#include "ui/kit/form.h"

#include "ui/kit/confirm_dialog.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_field.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

KitForm::KitForm(Page* page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_pageObject(page)
{
    setObjectName(QStringLiteral("kitForm"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);
    auto* centring = new QHBoxLayout(this);
    centring->setContentsMargins(24, 24, 24, 24);
    m_columnWidget = new QWidget(this);
    m_columnWidget->setObjectName(QStringLiteral("kitFormColumn"));
    m_columnWidget->setAttribute(Qt::WA_StyledBackground, true);
    m_columnWidget->setProperty("page", true);
    m_columnWidget->setMaximumWidth(kMaxWidth);
    // Stretch factors 1, 100 and 1 give the column nearly all the width up to kMaxWidth; beyond
    // that the two equal stretches share what is left, so the column stays centred.
    centring->addStretch(1);
    centring->addWidget(m_columnWidget, 100);
    centring->addStretch(1);
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Without a page nothing reaches eventFilter, so opened() never runs, and leave() returns at
    // once.
    if (m_page)
        m_page->installEventFilter(this);
}

QScrollArea* KitForm::makeScrollArea()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The area shows the focused field; it is no Tab stop. It scrolls by
    // itself only for Tab pressed inside it: the keyboard coming in from a
    // control outside it (Tab round from the last button) is followed here.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(this);
    // Held as a QWidget and cast when used: while the area is being
    // destroyed, its children's focus moves with only its QWidget part left.
    QPointer<QWidget> held(scroll);
    // The scroll area is the connection's context, so the connection is dropped when the area is
    // destroyed; isAncestorOf limits the scrolling to widgets inside this form.
    connect(qApp, &QApplication::focusChanged, scroll, [this, held](QWidget*, QWidget* now) {
        auto* area = qobject_cast<QScrollArea*>(held.data());
        if (area && now && isAncestorOf(now))
            area->ensureWidgetVisible(now);
    });
    return scroll;
}

QWidget* KitForm::makeBodyWithActions(const QList<QWidget*>& actions)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("kitFormBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeScrollArea(), 1);

    auto* bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("kitFormActions"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setProperty("page", true);
    auto* centring = new QHBoxLayout(bar);
    centring->setContentsMargins(24, 8, 24, 16);
    auto* column = new QWidget(bar);
    column->setMaximumWidth(kMaxWidth);
    auto* stacked = new QVBoxLayout(column);
    stacked->setContentsMargins(0, 0, 0, 0);
    stacked->setSpacing(4);
    for (QWidget* action : actions)
        stacked->addWidget(action);
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    layout->addWidget(bar);
    return body;
}

void KitForm::addField(TextField* field)
{
    m_fields.append(field);
    // The saved text is taken at registration, so a newly added field starts unchanged and
    // m_savedTexts stays the same length as m_fields.
    m_savedTexts.append(field->text());
    connect(field, &TextField::returnPressed, this, &KitForm::submit);
}

QList<TextField*> KitForm::fields() const
{
    QList<TextField*> list;
    // Destroyed fields leave null pointers in m_fields; they are left out of the result but keep
    // their slot, so indices still match m_savedTexts.
    for (const auto& field : m_fields) {
        if (field)
            list.append(field);
    }
    return list;
}

bool KitForm::validate()
{
    TextField* firstWrong = nullptr;
    // Every field is checked, not only those up to the first failure, so all messages show at
    // once; only the first failing field in reading order takes focus.
    for (TextField* field : fields()) {
        if (!field->validate() && !firstWrong)
            firstWrong = field;
    }
    if (firstWrong)
        firstWrong->setFocus();
    return !firstWrong;
}

void KitForm::submit()
{
    if (validate())
        Q_EMIT submitted();
}

void KitForm::markClean()
{
    m_savedTexts.clear();
    // A destroyed field gets an empty entry, so the two lists keep the same length.
    for (const auto& field : m_fields)
        m_savedTexts.append(field ? field->text() : QString());
}

bool KitForm::hasChanges() const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        // Example: a field saved as "12" that now reads "13" returns true at its index, whatever
        // the later fields hold.
        if (m_fields[i] && m_fields[i]->text() != m_savedTexts.value(i))
            return true;
    }
    return false;
}

QCoro::Task<void> KitForm::leave()
{
    // While a confirmation is open, a second Escape does nothing instead of opening another one.
    if (m_asking || !m_page)
        co_return;
    QPointer<KitForm> self(this);
    QPointer<Page> page(m_page);
    if (hasChanges()) {
        m_asking = true;
        auto asking = confirm(page, QStringLiteral("تجاهل التغييرات؟"),
                              QStringLiteral("لم تحفظ التغييرات. هل تريد المغادرة دون حفظ؟"), QStringLiteral("مغادرة"));
        const bool leaving = co_await asking;
        // The form or page may be destroyed while the dialog waits, so both guarded pointers are
        // checked before any member is touched.
        if (!self || !page)
            co_return;
        m_asking = false;
        if (!leaving)
            co_return;
    }
    page->goBack();
}

bool KitForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pageObject) {
        // Only the first Show runs opened(); later shows keep the current focus and the saved
        // texts.
        if (event->type() == QEvent::Show && !m_opened) {
            opened();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                // The task is not awaited here; the key is taken at once, so Escape goes no
                // further than the page.
                leave();
                key->accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KitForm::opened()
{
    m_opened = true;
    // The containers between the form and its page are no Tab stops: Tab
    // moves only between the fields and buttons the user sees.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->focusPolicy() & Qt::TabFocus)
            w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
        if (w == m_page)
            break;
    }
    // The snapshot is taken at the first show, so texts set before then count as saved.
    markClean();
    const QList<TextField*> list = fields();
    if (!list.isEmpty())
        list.first()->setFocus();
}
