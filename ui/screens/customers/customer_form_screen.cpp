/*
 * Lays out five text fields and a save button in a scrolling KitForm, fills them from the given
 * customer when editing, and stores the record through the catalogue service. The save button and
 * the form's submitted signal both lead to save(). save() validates the form, marks the page busy,
 * then updates the customer when the record has an id or inserts it and keeps the returned id. A
 * failure leaves the form as typed and usable again. A success records the id and finishes the
 * page with true.
 */
#include "ui/screens/customers/customer_form_screen.h"

#include "core/db/areas/catalogue_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/form.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/text_field.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// The title follows whether a customer was passed in: with one the page edits, without one it
// adds.
CustomerFormScreen::CustomerFormScreen(const AppContext& context, std::optional<Customer> customer, QWidget* parent)
    : Page(customer ? QStringLiteral("تعديل عميل") : QStringLiteral("إضافة عميل"), parent)
    , m_context(context)
    , m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("customerFormScreen"));

    m_form = new KitForm(this);
    m_form->setObjectName(QStringLiteral("customerFormContent"));
    QWidget* content = m_form->columnWidget();
    QVBoxLayout* column = m_form->column();
    column->setSpacing(16);

    // Each field is parented to the form's column widget, added to the column in call order and
    // registered with the form so validate() checks it; the order of the calls below is the order
    // on screen.
    auto addField = [&](const QString& label, const QString& icon, TextField::Keyboard keyboard, const char* name) {
        auto* field = new TextField(label, icon, content);
        field->setObjectName(QString::fromLatin1(name));
        field->setKeyboard(keyboard);
        column->addWidget(field);
        m_form->addField(field);
        return field;
    };
    m_name = addField(QStringLiteral("اسم العميل *"), QStringLiteral("person"), TextField::Keyboard::Text, "nameField");
    // Only the name has a rule: text that is empty after trimming, such as "   ", gives the error
    // text, and an empty QString means the field is valid.
    m_name->setValidator(
        [](const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("أدخل اسم العميل") : QString(); });
    m_phone = addField(QStringLiteral("رقم الهاتف"), QStringLiteral("phone"), TextField::Keyboard::Phone, "phoneField");
    m_email = addField(QStringLiteral("البريد الإلكتروني"), QStringLiteral("email"), TextField::Keyboard::Email,
                       "emailField");
    m_address =
        addField(QStringLiteral("العنوان"), QStringLiteral("location_on"), TextField::Keyboard::Text, "addressField");
    m_notes = addField(QStringLiteral("ملاحظات"), QStringLiteral("notes"), TextField::Keyboard::Text, "notesField");
    m_notes->setLines(3);

    // Editing starts from the stored values; buildCustomer trims them again when saving, so
    // untouched fields are stored trimmed.
    if (m_customer) {
        m_name->setText(m_customer->name);
        m_phone->setText(m_customer->phone);
        m_email->setText(m_customer->email);
        m_address->setText(m_customer->address);
        m_notes->setText(m_customer->notes);
    }

    column->addSpacing(8);
    m_saveButton = new KitButton(isEditing() ? QStringLiteral("حفظ التعديلات") : QStringLiteral("إضافة العميل"),
                                 QStringLiteral("save"), KitButton::Variant::Filled, content);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setFixedHeight(50);
    column->addWidget(m_saveButton);
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { save(); });

    // Only the edit page gets a cancel button; the add page is left through the back control
    // alone.
    if (isEditing()) {
        m_cancelButton =
            new KitButton(QStringLiteral("إلغاء"), QStringLiteral("cancel"), KitButton::Variant::Text, content);
        m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
        column->addWidget(m_cancelButton);
        connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { goBack(); });
    }
    column->addStretch(1);

    QScrollArea* scroll = m_form->makeScrollArea();
    scroll->setObjectName(QStringLiteral("customerFormScroll"));
    setBody(scroll);
    // The form's submitted signal takes the same path as the button, so the m_saving guard in
    // save() is what stops two triggers from storing twice.
    connect(m_form, &KitForm::submitted, this, [this] { save(); });
}

Customer CustomerFormScreen::buildCustomer() const
{
    Customer customer;
    // A new customer keeps an empty id, which is what makes save() insert rather than update.
    if (m_customer) {
        customer.id = m_customer->id;
        customer.createdAt = m_customer->createdAt;
        customer.createdAtMicros = m_customer->createdAtMicros;
    }
    customer.name = m_name->text().trimmed();
    customer.phone = m_phone->text().trimmed();
    customer.email = m_email->text().trimmed();
    customer.address = m_address->text().trimmed();
    customer.notes = m_notes->text().trimmed();
    return customer;
}

QCoro::Task<void> CustomerFormScreen::save()
{
    // A second trigger while a save is in flight is ignored, and an invalid form stores nothing.
    if (m_saving || !m_form->validate())
        co_return;
    // Lets the code after each co_await tell whether the page was destroyed while the database
    // call ran.
    QPointer<CustomerFormScreen> self(this);
    m_saving = true;
    m_saveButton->setBusy(true);
    const Customer customer = buildCustomer();
    CatalogueService& catalogue = m_context.catalogue;
    // Starts as the edited customer's id; on an insert it is replaced by the id the service
    // returns.
    std::optional<qint64> id = customer.id;
    try {
        if (customer.id) {
            auto updating = catalogue.updateCustomer(customer);
            co_await updating;
        } else {
            auto inserting = catalogue.insertCustomer(customer);
            id = co_await inserting;
        }
    } catch (const std::exception& e) {
        // The reason is worked out before the page check because it needs only the exception.
        const QString reason = failures::reasonInArabic(e, "saving a customer");
        if (!self)
            co_return;
        // Nothing was stored: the form stays as typed and can be saved again.
        m_saving = false;
        m_saveButton->setBusy(false);
        showMessage(this, QStringLiteral("فشل الحفظ: ") + reason);
        co_return;
    }
    // On success m_saving and the busy button are left set, so nothing can be saved again while
    // the page finishes with true.
    if (!self)
        co_return;
    m_savedId = id;
    finish(true);
}
