#include "screen_registry.h"

#include "screens/customer_form_screen.h"
#include "screens/customer_history_screen.h"
#include "screens/customers_screen.h"
#include "screens/settings_screen.h"

#include "utils/theme.h"
#include "widgets/page_stack.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{

// Stands in for a section whose screen has not been written yet.
class PlaceholderScreen : public QWidget
{
public:
    PlaceholderScreen(const QString& title, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("placeholder_screen"));
        setAttribute(Qt::WA_StyledBackground, true);
        setAccessibleName(title);
        m_title = new QLabel(title, this);
        m_title->setObjectName(QStringLiteral("placeholder_title"));
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 12, 20, 12);
        layout->addWidget(m_title);
        layout->addStretch(1);
        applyTheme();
        connect(ThemeNotifier::instance(), &ThemeNotifier::changed, this, &PlaceholderScreen::applyTheme);
    }

private:
    void applyTheme()
    {
        const AppTheme& theme = currentTheme();
        setStyleSheet(QStringLiteral("#placeholder_screen { background: %1; } #placeholder_title { color: %2; background: transparent; }")
                          .arg(theme.palette().background.name(), theme.palette().textPrimary.name()));
        m_title->setFont(theme.font(TextStyle::TitleLarge));
    }

    QLabel* m_title = nullptr;
};

struct NamedScreen
{
    QString name;
    std::function<QWidget*(QWidget* parent)> create;
};

QWidget* sectionScreen(int index, QWidget* parent)
{
    return createSectionScreen(index, parent);
}

// Every screen the render tool can show. Pages are created without a parent
// and handed the tool's window.
const std::vector<NamedScreen>& namedScreens()
{
    static const std::vector<NamedScreen> screens = {
        { QStringLiteral("dashboard"), [](QWidget* p) { return sectionScreen(0, p); } },
        { QStringLiteral("pos"), [](QWidget* p) { return sectionScreen(1, p); } },
        { QStringLiteral("inventory"), [](QWidget* p) { return sectionScreen(2, p); } },
        { QStringLiteral("customers"), [](QWidget* p) { return sectionScreen(3, p); } },
        { QStringLiteral("suppliers"), [](QWidget* p) { return sectionScreen(4, p); } },
        { QStringLiteral("sales"), [](QWidget* p) { return sectionScreen(5, p); } },
        { QStringLiteral("reports"), [](QWidget* p) { return sectionScreen(6, p); } },
        { QStringLiteral("settings"), [](QWidget* p) -> QWidget* { auto* page = createSettingsPage(); page->setParent(p); return page; } },
        { QStringLiteral("customer_form"), [](QWidget* p) -> QWidget* { auto* page = new CustomerFormScreen(); page->setParent(p); return page; } },
        { QStringLiteral("customer_history"), [](QWidget* p) -> QWidget* { auto* page = createCustomerHistoryPreview(1); page->setParent(p); return page; } },
    };
    return screens;
}

} // namespace

namespace ScreenRegistry
{

const Section& section(int index)
{
    static const Section sections[kSectionCount] = {
        { QStringLiteral("لوحة التحكم"), QStringLiteral("space_dashboard") },
        { QStringLiteral("نقطة البيع"), QStringLiteral("point_of_sale") },
        { QStringLiteral("المخزون"), QStringLiteral("inventory_2") },
        { QStringLiteral("العملاء"), QStringLiteral("people") },
        { QStringLiteral("الموردون"), QStringLiteral("local_shipping") },
        { QStringLiteral("المبيعات"), QStringLiteral("receipt_long") },
        { QStringLiteral("التقارير"), QStringLiteral("bar_chart") },
    };
    return sections[std::clamp(index, 0, kSectionCount - 1)];
}

}

QWidget* createSectionScreen(int index, QWidget* parent)
{
    switch (index) {
    // One line per section with a screen of its own, e.g.
    // case 3: return new CustomersScreen(parent);
    case 3:
        return new CustomersScreen(parent);
    default:
        return new PlaceholderScreen(ScreenRegistry::section(index).label, parent);
    }
}

Page* createSettingsPage()
{
    return new SettingsScreen();
}

QStringList screenNames()
{
    QStringList names;
    for (const NamedScreen& screen : namedScreens())
        names << screen.name;
    return names;
}

QWidget* createScreenByName(const QString& name, QWidget* parent)
{
    for (const NamedScreen& screen : namedScreens()) {
        if (screen.name == name)
            return screen.create(parent);
    }
    return nullptr;
}
