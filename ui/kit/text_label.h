#pragma once
// The kit's one way to show text: a label with a font role and a colour role
// that restyles itself whenever the look changes. Screens never colour a
// label through a style sheet or a palette of their own.
#include <QColor>
#include <QFont>
#include <QLabel>

#include <optional>

#include "core/theme/theme.h"

// The font of a text: a text style of the look, or a fixed font for the few
// painted surfaces that keep their own sizes (the sidebar).
class TextFont
{
public:
    TextFont(TextStyle style)
        : m_style(style)
    { }
    TextFont(const QFont& font)
        : m_font(font)
    { }

    QFont resolve(const AppTheme& theme) const { return m_font ? *m_font : theme.font(m_style); }
    TextStyle style() const { return m_style; }
    bool isFixed() const { return m_font.has_value(); }

private:
    TextStyle m_style = TextStyle::BodyMedium;
    std::optional<QFont> m_font;
};

// The colour of a text: a named role of the look in force, or a fixed
// semantic colour with its light and dark values.
class TextColor
{
public:
    enum class Role
    {
        ForStyle, // the primary or secondary text colour of the label's text style
        TextPrimary,
        TextSecondary,
        TextMuted,
        Primary, // the scheme's primary (accent) colour
        OnInverseSurface,
        Danger,
        SoldOut,
        LowStock,
        Available,
        Highlight,
        Info,
    };

    TextColor(Role role = Role::ForStyle)
        : m_role(role)
    { }
    // The same colour in both looks, or one per look.
    static TextColor fixed(const QColor& color) { return fixed(color, color); }
    static TextColor fixed(const QColor& light, const QColor& dark);

    QColor resolve(const AppTheme& theme, TextStyle style) const;
    bool operator==(const TextColor& other) const = default;

private:
    Role m_role = Role::ForStyle;
    std::optional<QColor> m_light;
    std::optional<QColor> m_dark;
};

class TextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, TextFont font = TextStyle::BodyMedium, TextColor color = {},
                       QWidget* parent = nullptr);
    explicit TextLabel(TextFont font = TextStyle::BodyMedium, TextColor color = {}, QWidget* parent = nullptr);

    void setTextFont(TextFont font);
    void setTextColor(TextColor color);
    // The colour the text is drawn in under the look in force.
    QColor shownColor() const { return m_shownColor; }

    // An elided label never asks for more width than it gets and cuts its
    // one line with an ellipsis; assistive technology still reads the whole
    // text.
    void setElided(bool elided);
    bool isElided() const { return m_elided; }
    // Where an elided text is cut: at its logical end (the default), or in
    // its middle for names that differ only at their end ("… موديل 1116"),
    // so the end that tells them apart stays in sight.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    // The text as drawn (cut when elided): at the end, the ellipsis follows
    // the last kept word in the text's own direction (on the left of Arabic
    // text).
    QString shownText() const;
    // The direction the text runs in: its own, from its first strong letter.
    Qt::LayoutDirection textDirection() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    TextFont m_font;
    TextColor m_color;
    QColor m_shownColor;
    bool m_elided = false;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
