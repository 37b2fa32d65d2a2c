#pragma once
// The search of a list: the text typed in a SearchField is taken once typing
// has rested for a moment, at once when the box is cleared or Enter is
// pressed, and only when it differs from the text in force. Spaces around the
// text never narrow a list: every list searches for `normalized(typed)`.
#include <QObject>
#include <QString>

class QTimer;
class SearchField;

class SearchDelay : public QObject
{
    Q_OBJECT
public:
    // How long typing rests before the list is asked again.
    static constexpr int kDelayMs = 150;

    explicit SearchDelay(SearchField* field, int delayMs = kDelayMs);

    // What a list searches for when `typed` is in the box.
    static QString normalized(const QString& typed);

    // The text in force (the last one `edited` gave, or taken by takeNow).
    const QString& text() const { return m_text; }
    // Typing has not rested yet.
    bool isPending() const;
    // Puts the text typed so far in force at once, without `edited` (a tab
    // or a chip chosen while the pause runs reads with it); says whether it
    // changed.
    bool takeNow();

Q_SIGNALS:
    // The text in force changed; the list reads again for it.
    void edited(const QString& text);
    // A key changed the box: an answer for the text in force is about to go stale.
    void typing();

private:
    void take();

    SearchField* m_field;
    QTimer* m_timer;
    QString m_text;
};
