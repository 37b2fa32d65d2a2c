#pragma once
// Shared helpers of the widget kit: theme colours and fonts, colour tints, and
// restyling on theme changes.
#include <QColor>
#include <QFont>

#include <functional>

#include "core/theme/theme.h"

class QAbstractButton;
class QDialog;
class QKeyEvent;
class QObject;
class QPainter;
class QRectF;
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
// Return or Enter (the keypad's too) with no other modifier: the keys that
// press a focused kit button, as Space does, instead of reaching the page.
bool isPressKey(const QKeyEvent* event);
// A kit button's handling of those keys: presses `button` once per key press
// (not on the key's repeats) and takes the event; false for any other key.
bool pressOnEnter(QAbstractButton* button, QKeyEvent* event);
// The keyboard focus ring of a kit control: a 2 px rounded outline along
// `rect`, in the primary colour of the look, or, drawn over a fill the
// primary does not stand out on (a filled button), in the colour that reads
// on that fill.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& ground = QColor());
// Registers the kit's accessibility interfaces for painted widgets (idempotent).
void ensureAccessibility();
// Keeps one of Qt's own dialogs (file, print, colour, message box) in the
// platform look: the generated style sheet dresses the application's window
// and everything it owns, so the dialog becomes a window of its own, modal
// over the window of `over`, centred on it and deleted with `over`. Call
// before showing it.
void keepPlatformLook(QDialog* dialog, QWidget* over);

} // namespace Kit
