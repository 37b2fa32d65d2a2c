#pragma once
// The first start of a new shop: the shop's own details (name, phone, logo,
// currency, tax) saved as the settings page saves them, or the demo shop to
// try the program first.
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

class KitButton;
class KitForm;
class ShopFields;

class ShopSetUpScreen : public Page
{
    Q_OBJECT
public:
    explicit ShopSetUpScreen(const AppContext& context, QWidget* parent = nullptr);

    KitForm* form() const { return m_form; }
    KitButton* startButton() const { return m_startButton; }
    KitButton* demoButton() const { return m_demoButton; }

    // Saves the details and marks the set-up done, then emits shopReady();
    // a refused tax rate or a failed save is shown and nothing is emitted.
    void save();

Q_SIGNALS:
    void shopReady();
    void demoChosen();

private:
    AppContext m_context;
    KitForm* m_form = nullptr;
    ShopFields* m_fields = nullptr;
    KitButton* m_startButton = nullptr;
    KitButton* m_demoButton = nullptr;
};
