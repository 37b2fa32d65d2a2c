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
// Runs `restyle` on every theme change for as long as `owner` lives.
void onThemeChanged(QObject* owner, std::function<void()> restyle);
// Registers the kit's accessibility interfaces for painted widgets (idempotent).
void ensureAccessibility();

} // namespace Kit
