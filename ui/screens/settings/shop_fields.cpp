/*
 * Builds the shop-detail fields that both the settings page and the first-start set-up use, and
 * reads them back. A caller makes the card with addSection, adds whichever fields it wants through
 * the add methods, then calls showStored to fill them and changes to collect them. Each add method
 * keeps its widget in a member, and showStored and changes skip any field that was never added.
 * The logo works differently: upload and removal are written to the settings at once through
 * store. refreshLogo then redraws the logo row whenever the settings service reports a change or
 * the theme changes. Save failures are shown on the owner widget.
 */
#include "ui/screens/settings/shop_fields.h"

#include "core/base/helpers.h"
#include "core/documents/image_service.h"
#include "core/rules/shop_details.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/cover_picture.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/text_field.h"
#include "ui/screens/settings/settings_column.h"
#include "ui/screens/settings/settings_screen.h"

#include <QAbstractButton>
#include <QPointer>

namespace
{

// The message the tax field's validator shows when shopDetails::readTaxRate refuses the typed
// text.
const QString kTaxRefused = QStringLiteral("أدخل نسبة ضريبة من 0 إلى 100");

} // namespace

ShopFields::ShopFields(const AppContext& context, QWidget* owner)
    : QObject(owner)
    , m_context(context)
    , m_owner(owner)
{
    // The remove button's colour is set once when it is built, so a theme change sets it again
    // from the new theme. The button exists only after addLogo has run, hence the check.
    Kit::onThemeChanged(owner, [this] {
        if (m_removeLogoButton)
            m_removeLogoButton->setColor(Kit::theme().danger());
        refreshLogo();
    });
    // Any saved settings change redraws the logo row, including this object's own upload or
    // removal. refreshLogo returns at once until addLogo has built the row.
    connect(&m_context.settings, &SettingsService::changed, this, &ShopFields::refreshLogo);
}

Card* ShopFields::addSection(SettingsColumn& column)
{
    return column.section(QStringLiteral("بيانات المحل"));
}

TextField* ShopFields::addName(SettingsColumn& column, Card* card)
{
    m_name = column.field(card, QStringLiteral("اسم المحل"), QStringLiteral("storefront"), "storeNameField");
    return m_name;
}

TextField* ShopFields::addPhone(SettingsColumn& column, Card* card)
{
    m_phone = column.field(card, QStringLiteral("رقم الهاتف"), QStringLiteral("phone"), "phoneField");
    // The phone field asks for the phone keyboard; its text is still saved as typed, only trimmed,
    // in changes().
    m_phone->setKeyboard(TextField::Keyboard::Phone);
    return m_phone;
}

void ShopFields::addLogo(Card* card)
{
    // The picture and the placeholder icon share this 64 × 64 box at the same spot, and
    // refreshLogo shows exactly one of them.
    auto* logoBox = new QWidget(card);
    logoBox->setFixedSize(64, 64);
    auto* logoImage = new CoverPicture(12, logoBox);
    logoImage->setFixedSize(64, 64);
    logoImage->setAccessibleName(QStringLiteral("شعار المحل"));
    logoImage->setObjectName(QStringLiteral("logoImage"));
    // Kept as a plain QWidget pointer, but refreshLogo casts it back to CoverPicture, so it must
    // only ever hold one.
    m_logoImage = logoImage;
    m_logoPlaceholder = new IconView(QStringLiteral("store"), 28, QColor(), logoBox);
    m_logoPlaceholder->setObjectName(QStringLiteral("logoPlaceholder"));
    m_logoPlaceholder->setTile(64, 0.12, 12);
    m_logoPlaceholder->setFixedSize(64, 64);
    m_logoPlaceholder->setAccessibleName(QStringLiteral("شعار المحل"));
    QHBoxLayout* logoRow = SettingsColumn::settingRow(card, logoBox, QStringLiteral("شعار المحل"),
                                                      QStringLiteral("يظهر في الفاتورة عند الطباعة"));
    m_removeLogoButton = new IconButton(QStringLiteral("delete"), QStringLiteral("إزالة الشعار"), card);
    m_removeLogoButton->setObjectName(QStringLiteral("removeLogoButton"));
    m_removeLogoButton->setColor(Kit::theme().danger());
    logoRow->addWidget(m_removeLogoButton);
    // The upload and remove handlers run straight from the click. The upload coroutine's task is
    // not awaited here.
    connect(m_removeLogoButton, &QAbstractButton::clicked, this, [this] { removeLogo(); });
    m_uploadButton =
        new KitButton(QStringLiteral("رفع"), QStringLiteral("add_photo_alternate"), KitButton::Variant::Outlined, card);
    m_uploadButton->setObjectName(QStringLiteral("uploadLogoButton"));
    logoRow->addWidget(m_uploadButton);
    connect(m_uploadButton, &QAbstractButton::clicked, this, [this] { uploadLogo(); });
    // The row takes its first state from the stored logo before any settings change arrives.
    refreshLogo();
}

TextField* ShopFields::addCurrency(SettingsColumn& column, Card* card)
{
    m_currency = column.field(card, QStringLiteral("العملة"), QStringLiteral("payments"), "currencyField");
    return m_currency;
}

TextField* ShopFields::addTax(SettingsColumn& column, Card* card)
{
    m_tax = column.field(card, QStringLiteral("نسبة الضريبة (%)"), QStringLiteral("percent"), "taxField");
    m_tax->setKeyboard(TextField::Keyboard::Number);
    // An empty string from the validator marks the text as accepted. Any text readTaxRate returns
    // nothing for gets the refusal message.
    m_tax->setValidator([](const QString& text) { return shopDetails::readTaxRate(text) ? QString() : kTaxRefused; });
    return m_tax;
}

void ShopFields::showStored()
{
    SettingsService& stored = m_context.settings;
    if (m_name)
        m_name->setText(stored.get(settings::kStoreName));
    if (m_phone)
        m_phone->setText(stored.get(settings::kStorePhone));
    if (m_currency)
        m_currency->setText(stored.get(settings::kCurrency));
    if (m_tax)
        m_tax->setText(SettingsScreen::formatRate(stored.get(settings::kTaxRate)));
}

void ShopFields::refreshLogo()
{
    if (!m_logoImage)
        return;
    // productImageFile turns the stored logo value into a file path, or nothing when there is none
    // to show.
    const std::optional<QString> logo = helpers::productImageFile(m_context.settings.get(settings::kStoreLogo));
    auto* image = static_cast<CoverPicture*>(m_logoImage);
    // A new path is given to the picture only when a file was found; with none, the old picture is
    // simply hidden.
    if (logo)
        image->setPath(logo);
    // A stored file that fails to load still shows the placeholder. The remove button stays
    // visible, so that logo can still be removed.
    const bool showPicture = logo && image->hasPicture();
    m_logoImage->setVisible(showPicture);
    m_logoPlaceholder->setVisible(!showPicture);
    m_removeLogoButton->setVisible(logo.has_value());
}

std::optional<SettingsChanges> ShopFields::changes() const
{
    SettingsChanges changes;
    if (m_tax) {
        // The tax rate is checked first. A refused rate returns nothing before any other field is
        // read, and validate() puts its reason under the field.
        const std::optional<double> tax = shopDetails::readTaxRate(m_tax->text());
        if (!tax) {
            m_tax->validate();
            m_tax->setFocus();
            return std::nullopt;
        }
        changes.set(settings::kTaxRate, *tax);
    }
    if (m_name) {
        const QString name = m_name->text().trimmed();
        // A name left blank or made only of spaces is saved as the key's fallback name. The phone,
        // by contrast, may be saved empty.
        changes.set(settings::kStoreName, name.isEmpty() ? settings::kStoreName.fallback : name);
    }
    if (m_phone)
        changes.set(settings::kStorePhone, m_phone->text().trimmed());
    if (m_currency) {
        const QString currency = m_currency->text().trimmed();
        // Blank currency text falls back to the key's default in the same way as the name.
        changes.set(settings::kCurrency, currency.isEmpty() ? settings::kCurrency.fallback : currency);
    }
    return changes;
}

QCoro::Task<void> ShopFields::uploadLogo()
{
    // The picker can stay open while the screen closes. The QPointer tells whether this object
    // still exists after the await.
    QPointer<ShopFields> self(this);
    ImageService& images = m_context.images;
    std::optional<QString> path;
    try {
        auto picking = images.pickAndCopyImage();
        // An empty result stores nothing; a path is the copied image, which is saved as the logo
        // straight away.
        path = co_await picking;
    } catch (const std::exception& e) {
        // The failure is shown only if this object survived the await, since m_owner is read
        // through it.
        if (self)
            showSaveFailure(m_owner, e);
        co_return;
    }
    if (self && path)
        store(SettingsChanges().set(settings::kStoreLogo, path));
}

void ShopFields::removeLogo()
{
    // The removal is saved at once rather than waiting for changes() and the page's save.
    store(SettingsChanges().remove(settings::kStoreLogo));
}

// Returns false after the failure has been shown; the logo handlers above do not look at the
// result.
bool ShopFields::store(const SettingsChanges& changes)
{
    try {
        m_context.settings.save(changes);
    } catch (const std::exception& e) {
        showSaveFailure(m_owner, e);
        return false;
    }
    return true;
}

void ShopFields::showSaveFailure(QWidget* where, const std::exception& e)
{
    // The reason text comes from failures::reasonInArabic, which is given an English context for
    // what was being done.
    showMessage(where, QStringLiteral("فشل الحفظ: ") + failures::reasonInArabic(e, "saving a setting"));
}
