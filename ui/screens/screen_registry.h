#pragma once
// The one place that knows which screen stands behind each section of the
// sidebar, which page the settings entry opens, and the name of every screen
// for the render tool: one table of entries.
#include "ui/app/app_context.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
struct ShellSections;

namespace ScreenRegistry
{

// A screen the program can build. Sidebar sections carry a label and an icon
// (Material name; outlined when not selected, filled when selected); pages
// opened from elsewhere carry neither. Pages are created without a parent
// when `parent` is null and handed to the page stack.
struct Entry
{
    QString name;
    QString label;
    QString icon;
    std::function<QWidget*(const AppContext& context, QWidget* parent)> create;

    bool isSection() const { return !label.isEmpty(); }
};

// Every entry: the seven sidebar sections in sidebar order, then the pages.
const std::vector<Entry>& entries();
// The entry with that name; nullptr for an unknown name.
const Entry* find(const QString& name);

// Names of every entry ("dashboard", "pos", …).
QStringList screenNames();

// The sections and the settings page as the shell shows them, each screen
// built with `context`. `databaseChosen`, when given, runs once the settings
// page has saved another database to work on.
ShellSections shellSections(const AppContext& context, std::function<void()> databaseChosen = {});

} // namespace ScreenRegistry
