#pragma once
// A form: a column of fields and buttons kept to a readable width and centred
// on its page, with the keyboard rules every form follows. It opens with its
// first field focused; Tab runs through what the user can see, in reading
// order; Enter in a one-line field submits when every field is valid, and a
// failed check puts the focus on the first wrong field; Escape with unsaved
// changes asks before the page is left.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

class Page;
class QScrollArea;
class QVBoxLayout;
class TextField;

class KitForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    // The form acts for `page`: it answers the page's Escape and gives it its
    // first focus.
    explicit KitForm(Page* page, QWidget* parent = nullptr);

    // The column the form's pieces go into, and the widget that parents them.
    QVBoxLayout* column() const { return m_column; }
    QWidget* columnWidget() const { return m_columnWidget; }
    // A frameless scroll area over the whole page holding this form, to give
    // to Page::setBody().
    QScrollArea* makeScrollArea();
    // The page's body for a long form: its scroll area above a bar that
    // stays in sight, holding `actions` (the form's save button) in order at
    // the form's width, so they never scroll out of a small window.
    QWidget* makeBodyWithActions(const QList<QWidget*>& actions);

    // A field of the form, in reading order: its rule is checked on submit,
    // Enter in it submits, and its text counts for unsaved changes.
    void addField(TextField* field);
    QList<TextField*> fields() const;

    // Checks every field's rule, shows the messages, and on a failure puts
    // the focus on the first wrong field. True when all are valid.
    bool validate();
    // Submits through submitted() when the form is valid.
    void submit();

    // The texts as they are now count as saved.
    void markClean();
    bool hasChanges() const;

    // Asks before leaving when there are unsaved changes, then leaves the page.
    QCoro::Task<void> leave();

Q_SIGNALS:
    // Enter in a one-line field of a valid form.
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void opened();

    QPointer<Page> m_page;
    // The page as an object, for telling its events apart: a QPointer would
    // cast an object that is being destroyed.
    const QObject* m_pageObject = nullptr;
    QWidget* m_columnWidget = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<QPointer<TextField>> m_fields;
    QStringList m_savedTexts;
    bool m_opened = false;
    bool m_asking = false;
};
