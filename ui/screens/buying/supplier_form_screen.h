#pragma once
// Enters a new supplier or changes one. Ends with true after a save; the back
// control and "إلغاء" end it without a result.
#include "core/records/supplier.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

#include <QCoro/QCoroTask>

#include <optional>

class KitButton;
class KitForm;
class TextField;

class SupplierFormScreen : public Page
{
    Q_OBJECT
public:
    SupplierFormScreen(const AppContext& context, std::optional<Supplier> supplier, QWidget* parent = nullptr);

    bool isEditing() const { return m_supplier.has_value(); }
    bool isSaving() const { return m_saving; }
    TextField* nameField() const { return m_name; }
    TextField* phoneField() const { return m_phone; }
    TextField* addressField() const { return m_address; }
    TextField* notesField() const { return m_notes; }
    KitButton* saveButton() const { return m_saveButton; }
    // nullptr for a new supplier.
    KitButton* cancelButton() const { return m_cancelButton; }
    KitForm* form() const { return m_form; }

    QCoro::Task<void> save();

private:
    // The record the four fields describe, each trimmed; an edited supplier
    // keeps its id and its stored creation time.
    Supplier buildSupplier() const;

    AppContext m_context;
    std::optional<Supplier> m_supplier;
    KitForm* m_form = nullptr;
    TextField* m_name = nullptr;
    TextField* m_phone = nullptr;
    TextField* m_address = nullptr;
    TextField* m_notes = nullptr;
    KitButton* m_saveButton = nullptr;
    KitButton* m_cancelButton = nullptr;
    bool m_saving = false;
};
