/*
 * Resolves a label's font role and colour role against the look in force and applies them through
 * the label's own style sheet. This is redone on every theme change and on each new font or
 * colour. An elided label reports no width, so layouts may give it any width, and it paints its
 * single line itself, cut to the width it got; otherwise QLabel paints it as usual.
 */
#include "ui/kit/text_label.h"

#include "ui/kit/kit_style.h"

#include <QPainter>

TextColor TextColor::fixed(const QColor& light, const QColor& dark)
{
    TextColor color;
    color.m_light = light;
    color.m_dark = dark;
    return color;
}

QColor TextColor::resolve(const AppTheme& theme, TextStyle style) const
{
    // Both values are filled only by fixed(), so testing the light one alone is enough; a
    // role-built colour has neither.
    if (m_light)
        return theme.dark() ? *m_dark : *m_light;
    const ThemePalette& p = theme.palette();
    switch (m_role) {
    case Role::ForStyle:
        return theme.textColor(style);
    case Role::TextPrimary:
        return p.textPrimary;
    case Role::TextSecondary:
        return p.textSecondary;
    case Role::TextMuted:
        return p.textMuted;
    case Role::Primary:
        return theme.scheme().primary;
    case Role::OnInverseSurface:
        return theme.scheme().onInverseSurface;
    case Role::Danger:
        return theme.danger();
    case Role::SoldOut:
        return theme.soldOut();
    case Role::LowStock:
        return theme.lowStock();
    case Role::Available:
        return theme.available();
    case Role::Highlight:
        return theme.highlight();
    case Role::Info:
        return theme.info();
    }
    // Reached only for a role value outside the listed ones.
    return p.textPrimary;
}

TextLabel::TextLabel(const QString& text, TextFont font, TextColor color, QWidget* parent)
    : QLabel(text, parent)
    , m_font(font)
    , m_color(color)
{
    restyle();
    // Each theme change resolves the font and colour again, so the label follows the look without
    // its owner doing anything.
    Kit::onThemeChanged(this, [this] { restyle(); });
}

TextLabel::TextLabel(TextFont font, TextColor color, QWidget* parent)
    : TextLabel(QString(), font, color, parent)
{ }

void TextLabel::setTextFont(TextFont font)
{
    m_font = font;
    restyle();
}

void TextLabel::setTextColor(TextColor color)
{
    m_color = color;
    restyle();
}

void TextLabel::setElided(bool elided)
{
    if (elided == m_elided)
        return;
    m_elided = elided;
    if (elided) {
        // Ignored lets the layout give the label less width than its text needs; the text is then
        // cut when painted.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(0);
        setWordWrap(false);
    }
    updateGeometry();
    update();
}

void TextLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elideMode)
        return;
    m_elideMode = mode;
    update();
}

QString TextLabel::shownText() const
{
    if (!m_elided)
        return text();
    // Cut to the contents width, which leaves out the label's margins.
    return fontMetrics().elidedText(text(), m_elideMode, contentsRect().width());
}

QSize TextLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    // Width 0 asks for no room, so a long text never widens its row; the height is kept so one
    // line still fits.
    return m_elided ? QSize(0, hint.height()) : hint;
}

QSize TextLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return m_elided ? QSize(0, hint.height()) : hint;
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    if (!m_elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_shownColor);
    painter.setFont(font());
    // Drawn in the text's own direction, so a cut Arabic text shows its
    // ellipsis on the left, where it ends, not beside its first word.
    const int direction = textDirection() == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    // AlignAbsolute keeps left and right as screen sides, whatever the layout direction.
    painter.drawText(contentsRect(), int(alignment()) | Qt::AlignAbsolute | Qt::TextSingleLine | direction,
                     shownText());
}

Qt::LayoutDirection TextLabel::textDirection() const
{
    return text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void TextLabel::restyle()
{
    const AppTheme& theme = Kit::theme();
    const QFont f = m_font.resolve(theme);
    m_shownColor = m_color.resolve(theme, m_font.style());
    setFont(f);
    if (m_font.isFixed()) {
        // A fixed font keeps what a style sheet cannot say (letter spacing):
        // only the colour goes through the sheet.
        setStyleSheet(QStringLiteral("color: %1;").arg(m_shownColor.name(QColor::HexArgb)));
    } else {
        // The colour and the font travel together in the label's own sheet:
        // the application's sheet would otherwise reset a palette colour on
        // polish, and a colour-only sheet drops the font.
        const int size = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 4.0 / 3.0);
        setStyleSheet(QStringLiteral("color: %1; font-family: \"%2\"; font-size: %3px; font-weight: %4;")
                          .arg(m_shownColor.name(QColor::HexArgb), f.family())
                          .arg(size)
                          .arg(int(f.weight())));
    }
    update();
}
