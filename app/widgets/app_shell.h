#pragma once
// The main view once start-up is done: the sidebar with the shop's logo, the
// seven sections, the settings entry and the collapse button, beside the
// screen of the section on show.
#include <QWidget>

#include <QCoro/QCoroTask>

class QScrollArea;
class QVariantAnimation;
class SettingsService;

namespace shell_detail
{
class NavItem;
class LogoBlock;
class CollapseButton;
}

class AppShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kExpandedWidth = 250;
    static constexpr int kCollapsedWidth = 78;
    // hoveredIndex() of the settings entry; never equal to a section index.
    static constexpr int kSettingsIndex = 7;

    // Reads the shop's name and logo from `settings` (the application's store
    // when null) and follows its changes.
    explicit AppShell(QWidget* parent = nullptr, SettingsService* settings = nullptr);
    ~AppShell() override;

    int currentIndex() const;
    // Shows section `index` (0 … 6). A different section gets a new screen;
    // choosing the section on show keeps its screen.
    void setCurrentIndex(int index);
    int hoveredIndex() const;
    bool isCollapsed() const;
    void setCollapsed(bool collapsed);
    // The screen of the section on show.
    QWidget* currentScreen() const;

    // Opens the settings page over the shell and completes when it closes.
    QCoro::Task<void> openSettings();

Q_SIGNALS:
    void currentIndexChanged(int index);
    void collapsedChanged(bool collapsed);

private:
    void setHoveredIndex(int index, bool entered);
    void refresh();
    void applyTheme();

    SettingsService* m_settings = nullptr;
    int m_currentIndex = 0;
    int m_hoveredIndex = -1;
    bool m_collapsed = false;

    QWidget* m_sidebar = nullptr;
    QVariantAnimation* m_widthAnimation = nullptr;
    shell_detail::LogoBlock* m_logo = nullptr;
    QWidget* m_heading = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<shell_detail::NavItem*> m_items;   // the seven sections, then the settings entry
    shell_detail::CollapseButton* m_collapseButton = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_screen = nullptr;
};
