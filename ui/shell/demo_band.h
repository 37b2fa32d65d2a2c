#pragma once
// The band at the top of the window while the demo shop is open: it says that
// the shop on show is made up and kept apart from the real one, with a button
// that leaves it. It lies over the top of its window, across its width, above
// the shell and the pages alike (PageStack::keepTopClear).
#include <QWidget>

class IconView;
class KitButton;
class TextLabel;

class DemoBand : public QWidget
{
    Q_OBJECT
public:
    // `window` is the top-level widget the band lies across.
    explicit DemoBand(QWidget* window);
    ~DemoBand() override;

    KitButton* leaveButton() const { return m_leave; }
    TextLabel* textLabel() const { return m_text; }

Q_SIGNALS:
    void leaveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void place();

    IconView* m_icon = nullptr;
    TextLabel* m_text = nullptr;
    KitButton* m_leave = nullptr;
};
