/*
 * Builds the page shown at the first start of a new shop: an intro, a demo card that only emits
 * demoChosen, and a ShopFields card filled from the stored settings, all above a start button. The
 * start button and the form's own submit both run save. save merges the fields' changes with the
 * set-up-done flag and saves them in one call. Only a successful save marks the form clean and
 * emits shopReady. The logo is not part of that call: ShopFields saves it as soon as it is chosen.
 */
#include "ui/screens/settings/shop_set_up_screen.h"

#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/form.h"
#include "ui/kit/text_label.h"
#include "ui/screens/settings/settings_column.h"
#include "ui/screens/settings/shop_fields.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QScrollArea>

ShopSetUpScreen::ShopSetUpScreen(const AppContext& context, QWidget* parent)
    : Page(QStringLiteral("أهلاً بك"), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("shopSetUpScreen"));
    // The first page of the program: there is nothing to go back to.
    setBackEnabled(false);

    m_form = new KitForm(this);
    m_form->setObjectName(QStringLiteral("shopSetUpForm"));
    m_form->column()->setSpacing(12);
    SettingsColumn column(m_form);

    auto* intro = new TextLabel(QStringLiteral("أدخل بيانات محلك لتبدأ البيع، ويمكنك تغييرها في أي وقت من الإعدادات."),
                                TextStyle::BodyLarge, TextColor::Role::TextSecondary, column.host());
    intro->setObjectName(QStringLiteral("setUpIntro"));
    intro->setWordWrap(true);
    intro->setAlignment(SettingsColumn::kLeadingEdge);
    column.layout()->addWidget(intro);

    // Trying the program first is offered before the details, where it is seen.
    auto* demo = new Card(column.host());
    column.layout()->addWidget(demo);
    // With no leading widget the row holds only its two texts, and the demo button is added at its
    // end.
    QHBoxLayout* demoRow =
        SettingsColumn::settingRow(demo, nullptr, QStringLiteral("جرّب البرنامج أولاً"),
                                   QStringLiteral("منتجات ومبيعات من نسج الخيال، في ملف منفصل لا يمس بيانات محلك"));
    m_demoButton = new KitButton(QStringLiteral("فتح المتجر التجريبي"), QStringLiteral("launch"),
                                 KitButton::Variant::Outlined, demo);
    m_demoButton->setObjectName(QStringLiteral("tryDemoButton"));
    demoRow->addWidget(m_demoButton);
    // The page does not open the demo itself; whoever listens to demoChosen does.
    connect(m_demoButton, &QAbstractButton::clicked, this, [this] { Q_EMIT demoChosen(); });

    // addSection is static, so the card exists before the ShopFields object that fills it.
    Card* shop = ShopFields::addSection(column);
    // The page is the owner, so logo save failures show on this page and the fields object goes
    // with it.
    m_fields = new ShopFields(m_context, this);
    m_fields->addName(column, shop);
    m_fields->addPhone(column, shop);
    m_fields->addLogo(shop);
    m_fields->addCurrency(column, shop);
    m_fields->addTax(column, shop);
    // Runs after every field exists, since showStored fills only the fields already added.
    m_fields->showStored();

    column.layout()->addSpacing(4);
    m_startButton = new KitButton(QStringLiteral("حفظ وبدء العمل"), QStringLiteral("storefront"),
                                  KitButton::Variant::Filled, column.host());
    m_startButton->setObjectName(QStringLiteral("startShopButton"));
    m_startButton->setFixedHeight(52);
    column.layout()->addWidget(m_startButton);
    connect(m_startButton, &QAbstractButton::clicked, this, [this] { save(); });
    // Submitting the form, for example from a field, saves exactly as the start button does.
    connect(m_form, &KitForm::submitted, this, [this] { save(); });

    // The stretch keeps the content at the top when the page is taller than the form.
    column.layout()->addStretch(1);

    QScrollArea* scroll = m_form->makeScrollArea();
    scroll->setObjectName(QStringLiteral("shopSetUpScroll"));
    setBody(scroll);
}

void ShopSetUpScreen::save()
{
    // Nothing comes back when the tax rate is refused; the field already shows the reason and has
    // the focus.
    std::optional<SettingsChanges> changes = m_fields->changes();
    if (!changes)
        return;
    // The set-up flag goes into the same save as the details, so a failed save leaves the set-up
    // undone.
    changes->set(settings::kShopSetUpDone, true);
    try {
        m_context.settings.save(*changes);
    } catch (const std::exception& e) {
        // A failed save returns without marking the form clean or emitting, so the page stays as
        // it was.
        ShopFields::showSaveFailure(this, e);
        return;
    }
    // The form is marked clean before shopReady is emitted, so whatever reacts to the signal finds
    // no unsaved edits.
    m_form->markClean();
    Q_EMIT shopReady();
}
