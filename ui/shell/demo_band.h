#pragma once
// The band above the shell while the demo shop is open: it says that the shop
// on show is made up and kept apart from the real one, with a button that
// leaves it.
#include <QWidget>

class IconView;
class KitButton;
class TextLabel;

class DemoBand : public QWidget
{
    Q_OBJECT
public:
    explicit DemoBand(QWidget* parent = nullptr);

    KitButton* leaveButton() const { return m_leave; }
    TextLabel* textLabel() const { return m_text; }

Q_SIGNALS:
    void leaveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    IconView* m_icon = nullptr;
    TextLabel* m_text = nullptr;
    KitButton* m_leave = nullptr;
};
