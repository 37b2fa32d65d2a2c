#pragma once
// The stock list opened in a test window over the test database, and its
// tiles found by product name. Tests derive from it beside QObject.
#include "core/settings/settings_service.h"
#include "support/screen_harness.h"
#include "ui/kit/card.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/lazy_list.h"
#include "ui/screens/stock/inventory_screen.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <memory>

class InventoryScreenFixture
{
protected:
    std::unique_ptr<ScreenHarness> m_harness;
    std::unique_ptr<SettingsService> m_settings;
    QPointer<InventoryScreen> m_screen;

    // Opens the screen with the low-stock threshold `threshold` in the
    // preferences and waits for its first page.
    void openScreen(int threshold = 5)
    {
        QSettings().setValue(QStringLiteral("low_stock_threshold"), threshold);
        m_settings = std::make_unique<SettingsService>();
        m_settings->load();
        m_screen = new InventoryScreen(ScreenHarness::context(m_settings.get()));
        m_harness->show(m_screen);
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        QTRY_VERIFY(!m_screen->isLoading());
        settle();
    }

    // The built tile of the product named `name`, or null.
    Card* tileOf(const QString& name)
    {
        LazyList* list = m_screen->list();
        for (int index : list->builtIndexes()) {
            auto* tile = qobject_cast<Card*>(list->itemWidget(index));
            if (tile && tile->accessibleName() == name)
                return tile;
        }
        return nullptr;
    }

    void closeScreen()
    {
        Dialogs::resetTestHooks();
        m_screen = nullptr;
        m_harness.reset();
        m_settings.reset();
    }
};
