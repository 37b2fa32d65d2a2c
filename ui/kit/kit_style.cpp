/*
 * Implements the Kit helpers and accessibility interfaces for painted kit widgets. Theme lookups
 * go through currentTheme(), and onThemeChanged ties a callback to ThemeNotifier for the owner's
 * lifetime. A factory, installed once by ensureAccessibility, gives Card and StatCard a role that
 * follows their clickability, with a name taken from their labels and a press action. Spinner gets
 * a progress-bar role and IconView a graphic role. The other helpers cover deferred deletion,
 * Enter as a button press, the focus ring, and taking Qt dialogs out of the styled window tree.
 */
#include "ui/kit/kit_style.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "ui/kit/card.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/spinner.h"

namespace
{

// Visible texts of the labels inside a widget, in layout order, for cards
// that carry no name of their own.
QString labelTexts(const QWidget* widget)
{
    QStringList parts;
    const auto labels = widget->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        // isVisibleTo the card rather than isVisible, so labels count even while the card itself
        // is hidden.
        if (label->isVisibleTo(const_cast<QWidget*>(widget)) && !label->text().isEmpty()) {
            parts << label->text();
        }
    }
    return parts.join(QLatin1Char(' '));
}

class CardAccessible : public QAccessibleWidget
{
public:
    explicit CardAccessible(Card* card)
        : QAccessibleWidget(card, QAccessible::Grouping)
    { }

    QAccessible::Role role() const override
    {
        // The role is read on every query, so a card can switch between button and group.
        return card()->isClickable() ? QAccessible::Button : QAccessible::Grouping;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString name = card()->accessibleName();
            // An explicit accessible name wins; the label fallback applies only to clickable
            // cards.
            if (name.isEmpty() && card()->isClickable()) {
                name = labelTexts(card());
            }
            return name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (card()->isClickable() && card()->isEnabled()) {
            // Prepending makes press the first, default action of a clickable, enabled card.
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && card()->isClickable() && card()->isEnabled()) {
            // Activation through assistive technology emits clicked() directly.
            Q_EMIT card()->clicked();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    Card* card() const { return static_cast<Card*>(widget()); }
};

class SpinnerAccessible : public QAccessibleWidget
{
public:
    explicit SpinnerAccessible(QWidget* w)
        : QAccessibleWidget(w, QAccessible::ProgressBar)
    { }
};

class IconAccessible : public QAccessibleWidget
{
public:
    explicit IconAccessible(QWidget* w)
        : QAccessibleWidget(w, QAccessible::Graphic)
    { }
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object)
{
    // Returning null lets Qt pick its default interface for this object.
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    // Matched by class name; a StatCard is handled through its Card part.
    if (className == QLatin1String("Card") || className == QLatin1String("StatCard")) {
        return new CardAccessible(static_cast<Card*>(object));
    }
    if (className == QLatin1String("Spinner")) {
        return new SpinnerAccessible(static_cast<QWidget*>(object));
    }
    if (className == QLatin1String("IconView")) {
        return new IconAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

namespace Kit
{

const AppTheme& theme()
{
    return currentTheme();
}

QFont font(TextStyle style)
{
    return currentTheme().font(style);
}

QFont font(int pixelSize, int weight)
{
    QFont f = currentTheme().font(TextStyle::BodyMedium);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Example: withAlpha(red, 0.12) gives the same red at 12 % opacity; the colour's own alpha is
    // replaced, not multiplied.
    color.setAlphaF(float(alpha));
    return color;
}

void onThemeChanged(QObject* owner, std::function<void()> restyle)
{
    // With owner as the context, the connection ends when owner is destroyed.
    QObject::connect(ThemeNotifier::instance(), &ThemeNotifier::changed, owner,
                     [restyle = std::move(restyle)] { restyle(); });
}

void retire(QWidget* widget)
{
    if (!widget)
        return;
    // Hidden first, so the widget disappears at once even though deletion waits for the event
    // loop.
    widget->hide();
    widget->setParent(nullptr); // leaves its layout and its parent's children
    widget->deleteLater();
}

bool isPressKey(const QKeyEvent* event)
{
    // The keypad modifier is masked off, so the keypad's Enter counts as a press too.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

bool pressOnEnter(QAbstractButton* button, QKeyEvent* event)
{
    if (!isPressKey(event))
        return false;
    // Repeats are still taken but do not click, so holding Enter presses once and never reaches
    // the page.
    if (!event->isAutoRepeat())
        button->click();
    event->accept();
    return true;
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& ground)
{
    const AppTheme& look = currentTheme();
    QColor ring = look.scheme().primary;
    // The ring changes colour only over an opaque ground whose contrast with the primary is below
    // 3:1; an invalid or translucent ground keeps the primary.
    if (ground.isValid() && ground.alpha() == 255 && contrastRatio(ring, ground) < 3.0)
        ring = look.onFill(ground);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void ensureAccessibility()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(kitFactory);
    }
}

void keepPlatformLook(QDialog* dialog, QWidget* over)
{
    QWidget* window = over ? over->window() : nullptr;
    // Without a parent inside the application no style sheet reaches the
    // dialog or its children.
    dialog->setParent(nullptr, dialog->windowFlags() | Qt::Dialog);
    if (!window)
        return;
    // Having no parent, the dialog is deleted explicitly when over goes.
    QObject::connect(over, &QObject::destroyed, dialog, [dialog] { delete dialog; });
    // open() makes the dialog window-modal, which blocks the windows it is
    // transient for.
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle())
        handle->setTransientParent(window->windowHandle());
    const QSize size = dialog->sizeHint().expandedTo(dialog->minimumSize());
    // Example: a 400×300 dialog over a window centred at (800, 500) is moved to (600, 350).
    dialog->move(window->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace Kit
