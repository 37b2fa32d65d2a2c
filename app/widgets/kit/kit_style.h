#pragma once
// Shared helpers of the widget kit: theme colours and fonts, colour tints, and
// restyling on theme changes.
#include <QColor>
#include <QFont>

#include <functional>

#include "utils/theme.h"

class QObject;
class QWidget;

namespace Kit
{

const AppTheme& theme();
QFont font(TextStyle style);
// The Cairo font at a pixel size and weight that no text style has (buttons use 15 / 600).
QFont font(int pixelSize, int weight);
QColor withAlpha(QColor color, qreal alpha);
// Gives a label its text colour together with the font it already has, both
// through its own style sheet: the application's style sheet would otherwise
// reset a palette colour on polish, and a colour-only sheet drops the font.
void setTextColor(QWidget* widget, const QColor& color);
// Runs `restyle` on every theme change for as long as `owner` lives.
void onThemeChanged(QObject* owner, std::function<void()> restyle);
// Registers the kit's accessibility interfaces for painted widgets (idempotent).
void ensureAccessibility();

} // namespace Kit
