#pragma once
// The page on which a customer is added or edited. Closes with true after a
// successful save; the back control and "إلغاء" close it without a result.
#include "core/records/customer.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

#include <QCoro/QCoroTask>

#include <optional>

class KitButton;
class KitForm;
class TextField;

class CustomerFormScreen : public Page
{
    Q_OBJECT
public:
    explicit CustomerFormScreen(const AppContext& context, std::optional<Customer> customer = std::nullopt,
                                QWidget* parent = nullptr);

    bool isEditing() const { return m_customer.has_value(); }
    bool isSaving() const { return m_saving; }
    TextField* nameField() const { return m_name; }
    TextField* phoneField() const { return m_phone; }
    TextField* emailField() const { return m_email; }
    TextField* addressField() const { return m_address; }
    TextField* notesField() const { return m_notes; }
    KitButton* saveButton() const { return m_saveButton; }
    KitButton* cancelButton() const { return m_cancelButton; }
    KitForm* form() const { return m_form; }
    // The id of the customer stored by the last successful save.
    std::optional<qint64> savedId() const { return m_savedId; }

    QCoro::Task<void> save();

private:
    // The record the five fields describe, each trimmed; an edited customer
    // keeps its id and its stored creation time.
    Customer buildCustomer() const;

    AppContext m_context;
    std::optional<Customer> m_customer;
    KitForm* m_form = nullptr;
    TextField* m_name = nullptr;
    TextField* m_phone = nullptr;
    TextField* m_email = nullptr;
    TextField* m_address = nullptr;
    TextField* m_notes = nullptr;
    KitButton* m_saveButton = nullptr;
    KitButton* m_cancelButton = nullptr;
    bool m_saving = false;
    std::optional<qint64> m_savedId;
};
