#pragma once
// A floating action button: fixed accent background, white icon and optional
// label, kept at the bottom trailing corner of the widget it floats over.
#include <QPushButton>
#include <QString>

class FloatingActionButton : public QPushButton
{
    Q_OBJECT
public:
    explicit FloatingActionButton(const QString& iconName, const QString& text = QString(), QWidget* host = nullptr);

    // Floats over `host` at `margin` from its bottom-right corner, following its size.
    void attachTo(QWidget* host, int margin = 24);

    QSize sizeHint() const override;
    // Icon and text colour: the colour that reads on the fixed accent.
    QColor contentColor() const;

protected:
    // Return and Enter press it as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reposition();

    QString m_iconName;
    QWidget* m_host = nullptr;
    int m_margin = 24;
};
