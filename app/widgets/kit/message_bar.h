#pragma once
// Short messages at the bottom of the window: a floating rounded bar above
// everything in the window (pages included) for four seconds. A new message
// replaces the one shown.
#include <QString>
#include <QWidget>

class TextLabel;
class QTimer;

class MessageBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 4000;

    // The bar shown in the window of `anyWidgetInWindow`, or nullptr.
    static MessageBar* current(QWidget* anyWidgetInWindow);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MessageBar(QWidget* window, const QString& text);
    void reposition();
    void applyTheme();

    TextLabel* m_label = nullptr;
    QTimer* m_timer = nullptr;
    friend void showMessage(QWidget* anyWidgetInWindow, const QString& text);
};

// Shows `text` in the window of `anyWidgetInWindow`; does nothing when null.
void showMessage(QWidget* anyWidgetInWindow, const QString& text);
