#pragma once
// The shop's own details as the settings page and the first start's set-up
// show them: the name, the phone, the logo (stored as soon as it is chosen),
// the currency and the tax rate, with the rules they are saved by.
#include "core/settings/settings_service.h"
#include "ui/app/app_context.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class Card;
class IconButton;
class IconView;
class KitButton;
class SettingsColumn;
class TextField;

class ShopFields : public QObject
{
    Q_OBJECT
public:
    // `owner` shows the messages (a failed logo); it parents this object.
    ShopFields(const AppContext& context, QWidget* owner);

    // The card of the shop's details under its heading, in `column`.
    static Card* addSection(SettingsColumn& column);
    // Each adds its field (or row) to `card` in `column`'s form.
    TextField* addName(SettingsColumn& column, Card* card);
    TextField* addPhone(SettingsColumn& column, Card* card);
    void addLogo(Card* card);
    TextField* addCurrency(SettingsColumn& column, Card* card);
    TextField* addTax(SettingsColumn& column, Card* card);

    // The fields added show the stored values.
    void showStored();
    // The logo row follows the stored logo (and the look).
    void refreshLogo();

    // The typed details as one set of changes: an empty name or currency is
    // the default one. Nothing when the tax rate is refused: its reason shows
    // under the field, which takes the focus.
    std::optional<SettingsChanges> changes() const;

    QCoro::Task<void> uploadLogo();
    void removeLogo();

    // "فشل الحفظ: " and the reason, on `where`'s window; the detail on
    // standard error.
    static void showSaveFailure(QWidget* where, const std::exception& e);

private:
    bool store(const SettingsChanges& changes);

    AppContext m_context;
    QWidget* m_owner;
    TextField* m_name = nullptr;
    TextField* m_phone = nullptr;
    TextField* m_currency = nullptr;
    TextField* m_tax = nullptr;
    QWidget* m_logoImage = nullptr;
    IconView* m_logoPlaceholder = nullptr;
    IconButton* m_removeLogoButton = nullptr;
    KitButton* m_uploadButton = nullptr;
};
