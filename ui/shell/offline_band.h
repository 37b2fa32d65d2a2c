#pragma once
// The band across the top of the window while the shop's server does not
// answer: it says so, and that the cart is kept and selling goes on once the
// server answers again (the database reconnects by itself). It lies over the
// top of its window like the demo's band, above the shell and the pages, and
// shows only while the database is offline; the root keeps the shell and the
// pages below it (PageStack::keepTopClear).
#include <QWidget>

class DatabaseService;
class IconView;
class TextLabel;

class OfflineBand : public QWidget
{
    Q_OBJECT
public:
    // `window` is the top-level widget the band lies across.
    OfflineBand(QWidget* window, DatabaseService& db);

    // The database is offline: the band is to be shown.
    bool isOffline() const { return m_offline; }
    // The band's top edge in its window (below another band).
    void setTop(int top);
    TextLabel* textLabel() const { return m_text; }

    // The text shown; written once here.
    static QString text();

Q_SIGNALS:
    // The database went offline or came back: the band was shown or hidden.
    void offlineChanged(bool offline);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool online);
    void applyTheme();
    void place();

    IconView* m_icon = nullptr;
    TextLabel* m_text = nullptr;
    bool m_offline = false;
    int m_top = 0;
};
