#pragma once
// A filled text field: floating label, leading icon, hint, an optional
// trailing clear button, and a validation message shown under the box in the
// danger colour. One line by default; several lines with setLines(). The
// typed text and the message start at the left edge, where the label and the
// icon are, whatever the direction of their own letters.
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class TextLabel;
class QLineEdit;
class QPlainTextEdit;
class IconButton;
class TextFieldBox;

class TextField : public QWidget
{
    Q_OBJECT
public:
    enum class Keyboard
    {
        Text,
        Phone,
        Number,
        Email,
    };

    explicit TextField(const QString& label = QString(), const QString& iconName = QString(),
                       QWidget* parent = nullptr);
    ~TextField() override;

    QString text() const;
    void setText(const QString& text);
    void clear();

    void setLabel(const QString& label);
    QString label() const;
    // Leading Material icon by name; empty for none.
    void setIconName(const QString& name);
    // Shown inside the box while it is empty and focused (or when there is no label).
    void setHint(const QString& hint);
    QString hint() const;
    void setKeyboard(Keyboard keyboard);
    Keyboard keyboard() const;
    // Number of visible lines (default 1); more than one uses a plain text editor.
    void setLines(int lines);
    int lines() const;
    // A trailing button that empties the field, shown only while it holds text.
    void setClearButtonEnabled(bool enabled);
    void setReadOnly(bool readOnly);

    // The message under the box; an empty text hides it.
    void setValidationMessage(const QString& message);
    QString validationMessage() const;
    // The rule validate() applies: gives the message for a text, empty when valid.
    void setValidator(std::function<QString(const QString&)> validator);
    // Applies the rule, shows or clears its message, and returns true when valid.
    bool validate();

    // The single-line editor (nullptr in multi-line mode) and the multi-line
    // editor (nullptr in single-line mode).
    QLineEdit* lineEdit() const;
    QPlainTextEdit* plainTextEdit() const;
    // The editor in use, whichever it is.
    QWidget* editor() const;

    void setFocus();

Q_SIGNALS:
    void textChanged(const QString& text);
    // Enter in a single-line field.
    void returnPressed();
    // The clear button emptied the field (textChanged is emitted as well).
    void cleared();

private:
    void applyTheme();
    void updateHint();
    void updateClearButton();
    void emitTextChanged();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TextFieldBox* m_box = nullptr;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    TextLabel* m_message = nullptr;
    IconButton* m_clearButtonWidget = nullptr;
    QString m_label;
    QString m_hint;
    QString m_iconName;
    std::function<QString(const QString&)> m_validator;
    Keyboard m_keyboard = Keyboard::Text;
    int m_lines = 1;
    bool m_clearButton = false;
    friend class TextFieldBox;
};
