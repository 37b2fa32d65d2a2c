/*
 * Builds a filled text field. A painted box holds a one-line or multi-line editor, a floating
 * label, an optional leading icon and a clear button, with a validation message underneath.
 * TextField owns the editor and its state; the nested box reads that state to set its margins and
 * to paint the border, icon and label. setLines destroys and rebuilds the editor, so every editor
 * setting is reapplied there from stored members. An event filter catches focus changes to move
 * the label and hint. Text changes refresh the clear button and repaint the box before they are
 * re-emitted.
 */
#include "ui/kit/text_field.h"

#include "ui/kit/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "core/theme/icons.h"
#include "ui/kit/field_box.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_style.h"

namespace
{
using namespace FieldBox;
// This top margin leaves room for the floating label above the typed text.
constexpr int EditorTopWithLabel = 24;
// The plain text editor's document margin before its first letter.
constexpr int TextIndent = 4;
// Typed text starts at the left edge of the box, under the label and after
// the icon, whatever the direction of its own letters.
constexpr Qt::Alignment LeadingEdge = Qt::AlignLeft | Qt::AlignAbsolute;
} // namespace

// The filled, rounded box that holds the editor and paints the icon and the label.
class TextFieldBox : public QWidget
{
public:
    explicit TextFieldBox(TextField* field)
        : QWidget(field)
        , m_field(field)
    {
        m_layout = new QHBoxLayout(this);
        m_layout->setSpacing(4);
    }

    QHBoxLayout* rowLayout() const { return m_layout; }

    bool editorFocused() const
    {
        QWidget* editor = m_field->editor();
        return editor && editor->hasFocus();
    }

    // The label floats only if there is one and the editor has focus or text; otherwise it rests
    // inside the box where text would go.
    bool labelFloats() const { return !m_field->m_label.isEmpty() && (editorFocused() || !m_field->text().isEmpty()); }

    void updateMargins()
    {
        const int left = textLeft(!m_field->m_iconName.isEmpty());
        const bool hasLabel = !m_field->m_label.isEmpty();
        if (m_field->m_lines > 1) {
            // Multi-line editors sit 4 px further left to offset their document margin
            // (TextIndent), so both editor kinds start their text at the same x.
            m_layout->setContentsMargins(left - 4, hasLabel ? EditorTopWithLabel : 10, 8, 8);
        } else {
            m_layout->setContentsMargins(left, hasLabel ? EditorTopWithLabel : 0, 8, hasLabel ? 4 : 0);
        }
        int h = kSingleLineHeight;
        if (m_field->m_lines > 1) {
            const QFontMetrics fm(Kit::font(TextStyle::BodyLarge));
            // Example: with a label and 3 lines of 22 px spacing, the box is 24 + 66 + 18 = 108 px
            // high.
            h = (hasLabel ? EditorTopWithLabel : 10) + m_field->m_lines * fm.lineSpacing() + 18;
        }
        setFixedHeight(h);
        // The validation message starts where the typed text does.
        m_field->m_message->setContentsMargins(m_field->m_lines > 1 ? left - 4 + TextIndent : left, 0, kPadX, 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& theme = Kit::theme();
        const auto& pal = theme.palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = editorFocused();
        // Any non-empty message counts as an error, and the danger colour overrides the focus
        // colour for the border, icon and label.
        const bool error = !m_field->validationMessage().isEmpty();
        QColor border = pal.border;
        qreal borderWidth = 1.0;
        if (focused) {
            border = theme.scheme().primary;
            borderWidth = 1.5;
        }
        if (error) {
            border = theme.danger();
        }
        // The rectangle is inset by half the border width so the stroke is not clipped at the
        // widget edge.
        const qreal inset = borderWidth / 2.0;
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        p.setPen(QPen(border, borderWidth));
        p.setBrush(isEnabled() ? pal.surface : Kit::withAlpha(pal.surface, 0.6));
        p.drawRoundedRect(r, kRadius, kRadius);

        if (!m_field->m_iconName.isEmpty()) {
            // Multi-line fields pin the icon near the top; single-line fields centre it.
            const qreal iconY = m_field->m_lines > 1 ? 16 : (height() - kIconSize) / 2.0;
            Icons::paint(p, QRectF(kPadX, iconY, kIconSize, kIconSize), m_field->m_iconName, IconStyle::Round,
                         error ? theme.danger() : pal.textMuted);
        }
        if (!m_field->m_label.isEmpty()) {
            const int left = textLeft(!m_field->m_iconName.isEmpty());
            const QColor labelColor = error ? theme.danger() : pal.textMuted;
            p.setPen(labelColor);
            if (labelFloats()) {
                paintFloatingLabel(p, width(), left, m_field->m_label, labelColor);
            } else {
                QFont f = Kit::font(TextStyle::BodyLarge);
                p.setFont(f);
                const QFontMetrics fm(f);
                const int top = m_field->m_lines > 1 ? 8 : 0;
                // In a multi-line box the resting label sits over the first two lines instead of
                // the box centre.
                const int h = m_field->m_lines > 1 ? 2 * fm.height() : height();
                p.drawText(QRect(left, top, width() - left - kPadX, h), Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(m_field->m_label, Qt::ElideRight, width() - left - kPadX));
            }
        }
    }

    void mousePressEvent(QMouseEvent*) override
    {
        // A click on the padding around the editor gives the editor focus.
        if (QWidget* editor = m_field->editor()) {
            editor->setFocus(Qt::MouseFocusReason);
        }
    }

private:
    TextField* m_field;
    QHBoxLayout* m_layout;
};

TextField::TextField(const QString& label, const QString& iconName, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_iconName(iconName)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_box = new TextFieldBox(this);
    column->addWidget(m_box);
    m_message = new TextLabel(TextStyle::BodySmall, TextColor::Role::Danger, this);
    m_message->setWordWrap(true);
    m_message->setAlignment(LeadingEdge | Qt::AlignTop);
    m_message->setContentsMargins(kPadX, 0, kPadX, 0);
    m_message->hide();
    column->addWidget(m_message);

    m_clearButtonWidget = new IconButton(QStringLiteral("close"), QStringLiteral("مسح"), m_box);
    m_clearButtonWidget->setSizes(32, 18);
    m_clearButtonWidget->hide();
    // Clears the text, announces it, and returns focus to the editor so typing can continue.
    connect(m_clearButtonWidget, &QAbstractButton::clicked, this, [this] {
        clear();
        Q_EMIT cleared();
        if (QWidget* e = editor()) {
            e->setFocus();
        }
    });

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // setLines creates the first editor; nothing that needs an editor works before this call.
    setLines(1);
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

TextField::~TextField() = default;

QString TextField::text() const
{
    if (m_line) {
        return m_line->text();
    }
    return m_plain ? m_plain->toPlainText() : QString();
}

void TextField::setText(const QString& text)
{
    if (m_line) {
        m_line->setText(text);
    } else if (m_plain) {
        m_plain->setPlainText(text);
    }
}

void TextField::clear()
{
    setText(QString());
}

void TextField::setLabel(const QString& label)
{
    m_label = label;
    updateHint();
    m_box->updateMargins();
}

QString TextField::label() const
{
    return m_label;
}

void TextField::setIconName(const QString& name)
{
    m_iconName = name;
    m_box->updateMargins();
}

void TextField::setHint(const QString& hint)
{
    m_hint = hint;
    updateHint();
}

QString TextField::hint() const
{
    return m_hint;
}

void TextField::setKeyboard(Keyboard keyboard)
{
    m_keyboard = keyboard;
    // Each keyboard maps to an input method hint; Text keeps none.
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (keyboard) {
    case Keyboard::Text:
        break;
    case Keyboard::Phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case Keyboard::Number:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case Keyboard::Email:
        hints = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
        break;
    }
    if (QWidget* e = editor()) {
        e->setInputMethodHints(hints);
    }
}

TextField::Keyboard TextField::keyboard() const
{
    return m_keyboard;
}

void TextField::setLines(int lines)
{
    // Line counts below 1 are raised to 1.
    lines = qMax(1, lines);
    // The text is read before the editor is deleted so it can be put into the new one.
    const QString current = text();
    const bool hadEditor = editor() != nullptr;
    m_lines = lines;
    delete m_line;
    delete m_plain;
    m_line = nullptr;
    m_plain = nullptr;
    auto* row = m_box->rowLayout();
    // After this, exactly one of m_line and m_plain is set, and editor() returns that one.
    if (lines == 1) {
        m_line = new QLineEdit(m_box);
        m_line->setFrame(false);
        m_line->setAlignment(LeadingEdge | Qt::AlignVCenter);
        connect(m_line, &QLineEdit::textChanged, this, [this] { emitTextChanged(); });
        connect(m_line, &QLineEdit::returnPressed, this, &TextField::returnPressed);
        // Index 0 keeps the editor ahead of the clear button in the row.
        row->insertWidget(0, m_line, 1);
    } else {
        m_plain = new QPlainTextEdit(m_box);
        m_plain->setFrameShape(QFrame::NoFrame);
        // Tab moves focus instead of inserting a tab character.
        m_plain->setTabChangesFocus(true);
        QTextOption option = m_plain->document()->defaultTextOption();
        option.setAlignment(LeadingEdge);
        m_plain->document()->setDefaultTextOption(option);
        m_plain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] { emitTextChanged(); });
        row->insertWidget(0, m_plain, 1);
    }
    // Re-adding the clear button keeps it at the end of the row, aligned to suit the editor kind.
    row->removeWidget(m_clearButtonWidget);
    row->addWidget(m_clearButtonWidget, 0, lines == 1 ? Qt::AlignVCenter : Qt::AlignTop);
    // The filter passes the new editor's focus changes to eventFilter, which moves the hint.
    editor()->installEventFilter(this);
    setFocusProxy(editor());
    // The new editor gets the stored keyboard, stylesheet and margins, since it starts without
    // them.
    setKeyboard(m_keyboard);
    applyTheme();
    if (hadEditor) {
        // Signals are blocked so that restoring the old text does not emit textChanged as if the
        // user had typed it.
        QSignalBlocker blocker(this);
        setText(current);
    }
    updateHint();
    updateClearButton();
}

int TextField::lines() const
{
    return m_lines;
}

void TextField::setClearButtonEnabled(bool enabled)
{
    m_clearButton = enabled;
    updateClearButton();
}

void TextField::setReadOnly(bool readOnly)
{
    if (m_line) {
        m_line->setReadOnly(readOnly);
    } else if (m_plain) {
        m_plain->setReadOnly(readOnly);
    }
}

void TextField::setValidationMessage(const QString& message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    if (QWidget* e = editor()) {
        // While a message is shown it replaces the hint as the accessible description; the hint
        // returns when the message clears.
        e->setAccessibleDescription(message.isEmpty() ? m_hint : message);
    }
    m_box->update();
}

QString TextField::validationMessage() const
{
    return m_message->text();
}

void TextField::setValidator(std::function<QString(const QString&)> validator)
{
    m_validator = std::move(validator);
}

bool TextField::validate()
{
    // With no validator every text is valid, and any old message is cleared.
    const QString message = m_validator ? m_validator(text()) : QString();
    setValidationMessage(message);
    return message.isEmpty();
}

QLineEdit* TextField::lineEdit() const
{
    return m_line;
}

QPlainTextEdit* TextField::plainTextEdit() const
{
    return m_plain;
}

QWidget* TextField::editor() const
{
    if (m_line) {
        return m_line;
    }
    return m_plain;
}

void TextField::setFocus()
{
    if (QWidget* e = editor()) {
        e->setFocus(Qt::OtherFocusReason);
    }
}

void TextField::applyTheme()
{
    const auto& theme = Kit::theme();
    const auto& pal = theme.palette();
    // The stylesheet makes the editor transparent and borderless, so the box's painting shows
    // through.
    const QString css =
        QStringLiteral("background: transparent; border: none; padding: 0px; color: %1;"
                       " font-family: Cairo; font-size: 16px; font-weight: 400;"
                       " selection-background-color: %2; selection-color: %3;")
            .arg(pal.textPrimary.name(), theme.scheme().primary.name(), theme.scheme().onPrimary.name());
    if (QWidget* e = editor()) {
        e->setFont(Kit::font(TextStyle::BodyLarge));
        if (m_line) {
            m_line->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(css));
        } else {
            m_plain->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(css));
        }
        QPalette editorPalette = e->palette();
        editorPalette.setColor(QPalette::PlaceholderText, pal.textMuted);
        editorPalette.setColor(QPalette::Text, pal.textPrimary);
        e->setPalette(editorPalette);
    }
    m_box->updateMargins();
}

void TextField::updateHint()
{
    // The hint shows only where it cannot collide with the resting label.
    const bool showHint = m_label.isEmpty() || m_box->editorFocused();
    const QString placeholder = showHint ? m_hint : QString();
    if (m_line) {
        m_line->setPlaceholderText(placeholder);
    } else if (m_plain) {
        m_plain->setPlaceholderText(placeholder);
    }
    if (QWidget* e = editor()) {
        // The label names the editor for assistive technology; with no label, the hint names it.
        e->setAccessibleName(m_label.isEmpty() ? m_hint : m_label);
        // A shown validation message keeps its place as the description.
        if (m_message->text().isEmpty()) {
            e->setAccessibleDescription(m_hint);
        }
    }
    m_box->update();
}

void TextField::updateClearButton()
{
    // The clear button shows only when it is enabled and there is text to clear.
    m_clearButtonWidget->setVisible(m_clearButton && !text().isEmpty());
}

void TextField::emitTextChanged()
{
    updateClearButton();
    m_box->update();
    Q_EMIT textChanged(text());
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateHint();
    }
    // Returns the base result, so focus events still reach the editor.
    return QWidget::eventFilter(watched, event);
}
