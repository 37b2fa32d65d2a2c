/*
 * Lists the app's screens: each entry pairs a name with a label, an icon and a function that
 * builds the screen from the app context and a parent. find and screenNames look entries up by
 * name; shellSections turns the entries that count as sections into the shell's list, binding each
 * builder to a copy of the context, and gives the settings page its own builder. Dashboard and
 * reports build a page showing only their title.
 */
#include "screen_registry.h"

#include "screens/customer_form_screen.h"
#include "screens/customers_screen.h"
#include "screens/inventory_screen.h"
#include "screens/pos_screen.h"
#include "screens/sales_screen.h"
#include "screens/settings_screen.h"
#include "screens/suppliers_screen.h"

#include "widgets/app_shell.h"
#include "widgets/kit/text_label.h"
#include "widgets/page_stack.h"

#include <QVBoxLayout>

namespace
{

// Stands in for a section whose screen has not been written yet.
class PlaceholderScreen : public QWidget
{
public:
    PlaceholderScreen(const QString& title, QWidget* parent)
        : QWidget(parent)
    {
        // Shows only its title as a heading, pushed to the top by a stretch.
        setObjectName(QStringLiteral("placeholder_screen"));
        setAttribute(Qt::WA_StyledBackground, true);
        setProperty("page", true);
        setAccessibleName(title);
        auto* heading = new TextLabel(title, TextStyle::TitleLarge, TextColor::Role::TextPrimary, this);
        heading->setObjectName(QStringLiteral("placeholder_title"));
        heading->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 12, 20, 12);
        layout->addWidget(heading);
        layout->addStretch(1);
    }
};

// A section without a screen of its own yet.
ScreenRegistry::Entry placeholder(const QString& name, const QString& label, const QString& icon)
{
    // The label is captured by value, so each built page gets its own title.
    return {name, label, icon,
            [label](const AppContext&, QWidget* parent) -> QWidget* { return new PlaceholderScreen(label, parent); }};
}

} // namespace

namespace ScreenRegistry
{

const std::vector<Entry>& entries()
{
    // Built once on first call; the references and pointers handed out stay valid for the rest of
    // the program, and shellSections keeps this order.
    static const std::vector<Entry> table = {
        placeholder(QStringLiteral("dashboard"), QStringLiteral("لوحة التحكم"), QStringLiteral("space_dashboard")),
        {QStringLiteral("pos"), QStringLiteral("نقطة البيع"), QStringLiteral("point_of_sale"),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new PosScreen(context, parent); }},
        {QStringLiteral("inventory"), QStringLiteral("المخزون"), QStringLiteral("inventory_2"),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new InventoryScreen(context, parent); }},
        {QStringLiteral("customers"), QStringLiteral("العملاء"), QStringLiteral("people"),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new CustomersScreen(context, parent); }},
        {QStringLiteral("suppliers"), QStringLiteral("الموردون"), QStringLiteral("local_shipping"),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new SuppliersScreen(context, parent); }},
        {QStringLiteral("sales"), QStringLiteral("المبيعات"), QStringLiteral("receipt_long"),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new SalesScreen(context, parent); }},
        placeholder(QStringLiteral("reports"), QStringLiteral("التقارير"), QStringLiteral("bar_chart")),
        {QStringLiteral("settings"), QString(), QString(),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new SettingsScreen(context, parent); }},
        {QStringLiteral("customer_form"), QString(), QString(),
         [](const AppContext& context, QWidget* parent) -> QWidget* {
             // The customer form is built with std::nullopt for its customer.
             return new CustomerFormScreen(context, std::nullopt, parent);
         }},
    };
    return table;
}

const Entry* find(const QString& name)
{
    // The first entry with that name wins; an unknown name gives nullptr.
    for (const Entry& entry : entries()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QStringList screenNames()
{
    QStringList names;
    for (const Entry& entry : entries())
        names << entry.name;
    return names;
}

ShellSections shellSections(const AppContext& context)
{
    ShellSections shown;
    for (const Entry& entry : entries()) {
        if (!entry.isSection())
            continue;
        // The builder is copied out so the section's function owns it along with its copy of the
        // context.
        const auto create = entry.create;
        shown.sections.append(
            {entry.label, entry.icon, [context, create](QWidget* parent) { return create(context, parent); }});
    }
    // The settings page is built with no parent, from its own copy of the context.
    shown.settingsPage = [context] { return new SettingsScreen(context); };
    return shown;
}

} // namespace ScreenRegistry
