#pragma once
// The one place that knows which screen stands behind each section of the
// sidebar, which page the settings entry opens, and the name of every screen
// for the render tool.
#include <QString>
#include <QStringList>

class Page;
class QWidget;

namespace ScreenRegistry
{

constexpr int kSectionCount = 7;

// Label and icon (Material name; outlined when not selected, filled when
// selected) of a section in sidebar order.
struct Section
{
    QString label;
    QString icon;
};
const Section& section(int index);

}

// A new screen for section `index` (0 … 6); an empty placeholder page titled
// with the section's label while the section has no screen of its own.
QWidget* createSectionScreen(int index, QWidget* parent);

// The page the settings entry opens.
Page* createSettingsPage();

// Names of every screen the render tool can show ("dashboard", "pos", …).
QStringList screenNames();

// A new screen of that name; nullptr for an unknown name.
QWidget* createScreenByName(const QString& name, QWidget* parent);
