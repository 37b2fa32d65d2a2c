/*
 * Builds the supplier form inside a KitForm and stores what it holds. The constructor adds four
 * text fields to the form's column, fills them from the supplier being edited, and connects both
 * the save button and the form's submitted signal to save(). save() validates through the form,
 * turns the fields into a record with buildSupplier(), and inserts or updates it depending on
 * whether the record carries an id. On success the page finishes with true; on failure it stays
 * open with a message. m_saving keeps a second save from starting while one is pending.
 */
#include "ui/screens/buying/supplier_form_screen.h"

#include "core/db/areas/catalogue_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/form.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/text_field.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

SupplierFormScreen::SupplierFormScreen(const AppContext& context, std::optional<Supplier> supplier, QWidget* parent)
    : Page(supplier ? QStringLiteral("تعديل مورد") : QStringLiteral("إضافة مورد"), parent)
    , m_context(context)
    , m_supplier(std::move(supplier))
{
    setObjectName(QStringLiteral("supplierFormScreen"));

    m_form = new KitForm(this);
    m_form->setObjectName(QStringLiteral("supplierFormContent"));
    QWidget* content = m_form->columnWidget();
    QVBoxLayout* column = m_form->column();
    column->setSpacing(16);

    // Each field is parented to the form's column widget, placed in the column and registered with
    // the form, so validate() and the submitted signal cover it. The lambda captures locals by
    // reference and is only called inside the constructor.
    auto addField = [&](const QString& label, const QString& icon, TextField::Keyboard keyboard, const char* name) {
        auto* field = new TextField(label, icon, content);
        field->setObjectName(QString::fromLatin1(name));
        field->setKeyboard(keyboard);
        column->addWidget(field);
        m_form->addField(field);
        return field;
    };
    m_name = addField(QStringLiteral("اسم المورد *"), QStringLiteral("local_shipping"), TextField::Keyboard::Text,
                      "nameField");
    // The name is the only field checked: the validator gives an empty string for a name with text
    // and a message for one that is empty after trimming, so a name of only spaces is refused.
    m_name->setValidator(
        [](const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("أدخل اسم المورد") : QString(); });
    m_phone = addField(QStringLiteral("رقم الهاتف"), QStringLiteral("phone"), TextField::Keyboard::Phone, "phoneField");
    m_address =
        addField(QStringLiteral("العنوان"), QStringLiteral("location_on"), TextField::Keyboard::Text, "addressField");
    m_notes = addField(QStringLiteral("ملاحظات"), QStringLiteral("notes"), TextField::Keyboard::Text, "notesField");
    m_notes->setLines(3);

    // When editing, the fields start from the stored values; a new supplier starts with empty
    // fields.
    if (m_supplier) {
        m_name->setText(m_supplier->name);
        m_phone->setText(m_supplier->phone);
        m_address->setText(m_supplier->address);
        m_notes->setText(m_supplier->notes);
    }

    column->addSpacing(8);
    m_saveButton = new KitButton(isEditing() ? QStringLiteral("حفظ التعديلات") : QStringLiteral("إضافة المورد"),
                                 QStringLiteral("save"), KitButton::Variant::Filled, content);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setFixedHeight(50);
    column->addWidget(m_saveButton);
    // The returned task is not awaited, so m_saving is what keeps a second click or a submit from
    // starting another store.
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { save(); });

    // Only an edit gets a cancel button; for a new supplier m_cancelButton stays nullptr.
    if (isEditing()) {
        m_cancelButton =
            new KitButton(QStringLiteral("إلغاء"), QStringLiteral("cancel"), KitButton::Variant::Text, content);
        m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
        column->addWidget(m_cancelButton);
        connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { goBack(); });
    }
    column->addStretch(1);

    QScrollArea* scroll = m_form->makeScrollArea();
    scroll->setObjectName(QStringLiteral("supplierFormScroll"));
    setBody(scroll);
    connect(m_form, &KitForm::submitted, this, [this] { save(); });
}

Supplier SupplierFormScreen::buildSupplier() const
{
    Supplier supplier;
    // The id decides insert or update in save(). The creation time is carried over from the edited
    // record, so an update sends the stored values rather than those of a fresh Supplier.
    if (m_supplier) {
        supplier.id = m_supplier->id;
        supplier.createdAt = m_supplier->createdAt;
        supplier.createdAtMicros = m_supplier->createdAtMicros;
    }
    supplier.name = m_name->text().trimmed();
    supplier.phone = m_phone->text().trimmed();
    supplier.address = m_address->text().trimmed();
    supplier.notes = m_notes->text().trimmed();
    return supplier;
}

QCoro::Task<void> SupplierFormScreen::save()
{
    // The flag is set only after validation passes, so an invalid form leaves the button usable
    // and nothing is stored.
    if (m_saving || !m_form->validate())
        co_return;
    // The page can be destroyed while the store is awaited. After each suspension, members are
    // touched only if self still points to it.
    QPointer<SupplierFormScreen> self(this);
    m_saving = true;
    m_saveButton->setBusy(true);
    const Supplier supplier = buildSupplier();
    CatalogueService& catalogue = m_context.catalogue;
    try {
        // A record with an id came from m_supplier and is updated; one without an id is inserted.
        if (supplier.id) {
            auto updating = catalogue.updateSupplier(supplier);
            co_await updating;
        } else {
            auto inserting = catalogue.insertSupplier(supplier);
            co_await inserting;
        }
    } catch (const std::exception& e) {
        // The reason depends only on the exception, so it is built before the self check.
        const QString reason = failures::reasonInArabic(e, "saving a supplier");
        if (!self)
            co_return;
        // Nothing was stored: the form stays as typed and can be saved again.
        m_saving = false;
        m_saveButton->setBusy(false);
        showMessage(this, QStringLiteral("تعذر حفظ المورد: ") + reason);
        co_return;
    }
    if (!self)
        co_return;
    // True tells the opener that a record was stored. SuppliersScreen::openForm reloads its list
    // only on this result.
    finish(true);
}
