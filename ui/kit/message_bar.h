#pragma once
// Short messages at the bottom of the window: a floating rounded bar above
// everything in the window (pages included) for four seconds. A new message
// replaces the one shown.
// showMessage(w, text, MessageLife::UntilDismissed) keeps the bar, with a
// dismiss button, until the user closes it (or another message replaces it).
// The bar never covers the focused control (the button just pressed): it
// moves above it, or below when there is no room above.
// A message may offer one action, a button beside its text that closes the
// bar and runs the callback: showMessage(w, text, life, MessageAction{label, callback}).
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class TextLabel;
class KitButton;
class QTimer;

enum class MessageLife
{
    Timed, // gone after DurationMs
    UntilDismissed, // stays until its dismiss button is pressed
};

// The one button a message may offer ("إعادة الطباعة" after a failed print).
struct MessageAction
{
    QString label;
    std::function<void()> callback;
};

class MessageBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 4000;

    // The bar shown in the window of `anyWidgetInWindow`, or nullptr.
    static MessageBar* current(QWidget* anyWidgetInWindow);

    QString text() const;
    bool isSticky() const;
    // The dismiss button of a message that stays; nullptr for a timed one.
    KitButton* dismissButton() const;
    // The action's button; nullptr when the message offers none.
    KitButton* actionButton() const;
    // Milliseconds until a timed message leaves; -1 for one that stays.
    int remainingMs() const;
    // Closes the bar now.
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MessageBar(QWidget* window, const QString& text);
    void reposition();
    void applyTheme();

    void setLife(MessageLife life);
    void setAction(MessageAction action);
    void runAction();

    TextLabel* m_label = nullptr;
    KitButton* m_action = nullptr;
    std::function<void()> m_callback;
    KitButton* m_dismiss = nullptr;
    QPointer<QWidget> m_avoid; // the control the message answers, kept uncovered
    QTimer* m_timer = nullptr;
    friend void showMessage(QWidget* anyWidgetInWindow, const QString& text, MessageLife life, MessageAction action);
};

// Shows `text` in the window of `anyWidgetInWindow`; does nothing when null.
void showMessage(QWidget* anyWidgetInWindow, const QString& text, MessageLife life = MessageLife::Timed);
// The same with an action: its button, named by its label for the keyboard
// and for accessibility, closes the bar and then calls the callback.
void showMessage(QWidget* anyWidgetInWindow, const QString& text, MessageLife life, MessageAction action);
