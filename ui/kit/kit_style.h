#pragma once
// Shared helpers of the widget kit: theme colours and fonts, colour tints, and
// restyling on theme changes.
#include <QColor>
#include <QFont>

#include <functional>

#include "core/theme/theme.h"

class QDialog;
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
// Takes a widget out of its window at once and deletes it once the event being
// handled has finished: for rows rebuilt from a click on one of their own
// buttons, which must not be deleted while that click is still running.
void retire(QWidget* widget);
// Registers the kit's accessibility interfaces for painted widgets (idempotent).
void ensureAccessibility();
// Keeps one of Qt's own dialogs (file, print, colour, message box) in the
// platform look: the generated style sheet dresses the application's window
// and everything it owns, so the dialog becomes a window of its own, modal
// over the window of `over`, centred on it and deleted with `over`. Call
// before showing it.
void keepPlatformLook(QDialog* dialog, QWidget* over);

} // namespace Kit
