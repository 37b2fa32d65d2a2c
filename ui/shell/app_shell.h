#pragma once
// The main view once start-up is done: the sidebar with the shop's logo, the
// seven sections, the settings entry and the collapse button, beside the
// screen of the section on show.
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class Page;
class QScrollArea;
class QVariantAnimation;
class SettingsService;

// One section of the sidebar: its label, its icon (Material name; outlined
// when not selected, filled when selected) and how to build its screen.
struct ShellSection
{
    QString label;
    QString icon;
    std::function<QWidget*(QWidget* parent)> create;
};

class AppShell;

// What the shell shows, handed to it by the root: the sections in sidebar
// order and the page the settings entry opens. `connectScreen`, when given,
// is called with every section screen the shell builds, to connect the
// requests a screen makes of the shell (the dashboard's way to the stock
// list's "منخفض" tab).
struct ShellSections
{
    QList<ShellSection> sections;
    std::function<Page*()> settingsPage;
    std::function<void(AppShell& shell, QWidget* screen)> connectScreen;
};

namespace shell_detail
{
class NavItem;
class LogoBlock;
class CollapseButton;
} // namespace shell_detail

class AppShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kExpandedWidth = 250;
    static constexpr int kCollapsedWidth = 78;
    // hoveredIndex() of the settings entry; never equal to a section index.
    static constexpr int kSettingsIndex = 7;

    // Reads the shop's name and logo from `settings` and follows its changes;
    // shows `sections`, which must hold seven sections.
    AppShell(SettingsService& settings, ShellSections sections, QWidget* parent = nullptr);
    ~AppShell() override;

    int sectionCount() const { return int(m_sections.sections.size()); }
    const ShellSection& section(int index) const { return m_sections.sections.at(index); }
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
    ShellSections m_sections;
    int m_currentIndex = 0;
    int m_hoveredIndex = -1;
    bool m_collapsed = false;

    QWidget* m_sidebar = nullptr;
    QVariantAnimation* m_widthAnimation = nullptr;
    shell_detail::LogoBlock* m_logo = nullptr;
    QWidget* m_heading = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<shell_detail::NavItem*> m_items; // the seven sections, then the settings entry
    shell_detail::CollapseButton* m_collapseButton = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_screen = nullptr;
};
