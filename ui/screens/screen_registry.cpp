/*
 * Keeps one table of screens, built on first use as a function-local static, and answers every
 * question about screens from it: lookup by name, the list of names, and what the shell shows.
 * shellSections walks the same table, keeps only entries with a label as sidebar sections in table
 * order, and wraps each factory so it is built with the given context. It also hands the shell a
 * settings page factory and the connectScreen hook. That hook finds a section's sidebar position
 * through sectionIndex, which counts labelled entries only.
 */
#include "ui/screens/screen_registry.h"

#include "ui/screens/buying/suppliers_screen.h"
#include "ui/screens/customers/customer_form_screen.h"
#include "ui/screens/customers/customers_screen.h"
#include "ui/screens/figures/dashboard_screen.h"
#include "ui/screens/figures/reports_screen.h"
#include "ui/screens/sales/sales_screen.h"
#include "ui/screens/selling/pos_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/stock/inventory_screen.h"

#include "ui/kit/page_stack.h"
#include "ui/shell/app_shell.h"

namespace ScreenRegistry
{

const std::vector<Entry>& entries()
{
    // Order is the sidebar order. The two last entries have empty labels, so isSection is false
    // for them and they never appear in the sidebar. The static lives until exit, which keeps the
    // pointers that find returns valid.
    static const std::vector<Entry> table = {
        {QStringLiteral("dashboard"), QStringLiteral("لوحة التحكم"), QStringLiteral("space_dashboard"),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new DashboardScreen(context, parent); }},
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
        {QStringLiteral("reports"), QStringLiteral("التقارير"), QStringLiteral("bar_chart"),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new ReportsScreen(context, parent); }},
        {QStringLiteral("settings"), QString(), QString(),
         [](const AppContext& context, QWidget* parent) -> QWidget* { return new SettingsScreen(context, parent); }},
        {QStringLiteral("customer_form"), QString(), QString(),
         [](const AppContext& context, QWidget* parent) -> QWidget* {
             return new CustomerFormScreen(context, std::nullopt, parent);
         }},
    };
    return table;
}

// A linear scan where the first entry with that name wins.
const Entry* find(const QString& name)
{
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

namespace
{

// The position of a section in the sidebar.
int sectionIndex(const QString& name)
{
    // Only sections are counted, so pages are skipped. For example "inventory" is the third
    // labelled entry and gives 2. A page such as "settings", or an unknown name, runs off the end
    // and gives -1.
    int index = 0;
    for (const Entry& entry : entries()) {
        if (!entry.isSection())
            continue;
        if (entry.name == name)
            return index;
        ++index;
    }
    return -1;
}

// The requests a section screen makes of the shell.
void connectScreen(AppShell& shell, QWidget* screen)
{
    if (auto* dashboard = qobject_cast<DashboardScreen*>(screen)) {
        // The shell is the connection's context, so the connection goes when the shell does. The
        // section is switched first, so currentScreen is the inventory screen when the cast runs.
        // If it is not an InventoryScreen the cast yields null and no tab is set.
        QObject::connect(dashboard, &DashboardScreen::lowStockListRequested, &shell, [&shell] {
            shell.setCurrentIndex(sectionIndex(QStringLiteral("inventory")));
            if (auto* stock = qobject_cast<InventoryScreen*>(shell.currentScreen()))
                stock->setTab(stock::Tab::Low);
        });
    }
}

} // namespace

ShellSections shellSections(const AppContext& context, std::function<void()> databaseChosen)
{
    ShellSections shown;
    shown.connectScreen = connectScreen;
    for (const Entry& entry : entries()) {
        if (!entry.isSection())
            continue;
        // The factory and the context are copied into each section's lambda, so every section
        // keeps its own copy of both.
        const auto create = entry.create;
        shown.sections.append(
            {entry.label, entry.icon, [context, create](QWidget* parent) { return create(context, parent); }});
    }
    // The settings page is built without a parent for the page stack. An empty databaseChosen is
    // not connected, and the connection uses the page as its context, so it ends with the page.
    shown.settingsPage = [context, databaseChosen] {
        auto* page = new SettingsScreen(context);
        if (databaseChosen)
            QObject::connect(page, &SettingsScreen::databaseChosen, page, databaseChosen);
        return page;
    };
    return shown;
}

} // namespace ScreenRegistry
