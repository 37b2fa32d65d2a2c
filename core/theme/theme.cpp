/*
 * Builds the application's look from an accent colour and a dark flag: a fixed house palette
 * chosen by the flag alone, plus a tonal-spot Material scheme seeded by the accent. Everything
 * else is derived from those two parts and nothing is cached: the QPalette, the style sheet, the
 * fonts, the status colours and the contrast choice for text on a fill. One theme is current for
 * the whole process. It is built lazily with the default accent in the light look on first access,
 * and replaced by setCurrentTheme, which then tells listeners through the notifier singleton.
 */
#include "core/theme/theme.h"

#include "core/theme/material_color/dynamic_scheme.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

using materialcolor::Role;

// The value is taken as a QRgb, with alpha in the top byte, so the scheme's alpha reaches the
// QColor unchanged.
QColor fromArgb(materialcolor::Argb argb)
{
    return QColor::fromRgba(argb);
}

// Depends only on the look, never on the accent. Its accent field is a separate fixed colour:
// styleSheet paints progress bars with it, and onFill gives it white text.
ThemePalette paletteFor(bool dark)
{
    ThemePalette p;
    if (dark) {
        p.background = QColor::fromRgba(0xFF141821);
        p.surface = QColor::fromRgba(0xFF1C212C);
        p.border = QColor::fromRgba(0xFF2A303C);
        p.textPrimary = QColor::fromRgba(0xFFF2F4FA);
        p.textSecondary = QColor::fromRgba(0xFFC7CDD9);
        p.textMuted = QColor::fromRgba(0xFF8A93A3);
        p.accent = QColor::fromRgba(0xFF8B7BFF);
    } else {
        p.background = QColor::fromRgba(0xFFF3F5F9);
        p.surface = QColor::fromRgba(0xFFFFFFFF);
        p.border = QColor::fromRgba(0xFFE7EAF0);
        p.textPrimary = QColor::fromRgba(0xFF0F1419);
        p.textSecondary = QColor::fromRgba(0xFF3A414D);
        p.textMuted = QColor::fromRgba(0xFF8A93A3);
        p.accent = QColor::fromRgba(0xFF6C5CE7);
    }
    return p;
}

// accent.rgb() drops the accent's alpha and forces it opaque before seeding, and the contrast
// level stays at the scheme's default. Each field reads exactly one role. The enum's
// InverseOnSurface lands in onInverseSurface.
ColorScheme schemeFor(const QColor& accent, bool dark)
{
    const auto s = materialcolor::DynamicScheme::tonalSpot(accent.rgb(), dark);
    auto c = [&s](Role role) { return fromArgb(s.color(role)); };
    ColorScheme cs;
    cs.primary = c(Role::Primary);
    cs.onPrimary = c(Role::OnPrimary);
    cs.primaryContainer = c(Role::PrimaryContainer);
    cs.onPrimaryContainer = c(Role::OnPrimaryContainer);
    cs.secondary = c(Role::Secondary);
    cs.onSecondary = c(Role::OnSecondary);
    cs.secondaryContainer = c(Role::SecondaryContainer);
    cs.onSecondaryContainer = c(Role::OnSecondaryContainer);
    cs.tertiary = c(Role::Tertiary);
    cs.onTertiary = c(Role::OnTertiary);
    cs.tertiaryContainer = c(Role::TertiaryContainer);
    cs.onTertiaryContainer = c(Role::OnTertiaryContainer);
    cs.error = c(Role::Error);
    cs.onError = c(Role::OnError);
    cs.errorContainer = c(Role::ErrorContainer);
    cs.onErrorContainer = c(Role::OnErrorContainer);
    cs.surface = c(Role::Surface);
    cs.onSurface = c(Role::OnSurface);
    cs.surfaceVariant = c(Role::SurfaceVariant);
    cs.onSurfaceVariant = c(Role::OnSurfaceVariant);
    cs.surfaceContainerLowest = c(Role::SurfaceContainerLowest);
    cs.surfaceContainerLow = c(Role::SurfaceContainerLow);
    cs.surfaceContainer = c(Role::SurfaceContainer);
    cs.surfaceContainerHigh = c(Role::SurfaceContainerHigh);
    cs.surfaceContainerHighest = c(Role::SurfaceContainerHighest);
    cs.outline = c(Role::Outline);
    cs.outlineVariant = c(Role::OutlineVariant);
    cs.inverseSurface = c(Role::InverseSurface);
    cs.onInverseSurface = c(Role::InverseOnSurface);
    cs.inversePrimary = c(Role::InversePrimary);
    cs.shadow = c(Role::Shadow);
    cs.scrim = c(Role::Scrim);
    cs.surfaceTint = c(Role::SurfaceTint);
    return cs;
}

// pixelSize is in pixels, not points. weight goes straight into QFont::Weight (400 regular, 700
// bold). primaryText picks the palette text colour in textColor.
struct StyleMetrics
{
    int pixelSize;
    int weight;
    bool primaryText;
};

// Display, headline and title styles use primary text and labels and body use secondary; for
// example TitleMedium gives 16 px at weight 600 in primary text. The return after the switch is
// reached only for a value outside the enumerators and falls back to the BodyMedium metrics.
StyleMetrics metricsOf(TextStyle style)
{
    switch (style) {
    case TextStyle::DisplayLarge:
        return {57, 700, true};
    case TextStyle::DisplayMedium:
        return {45, 700, true};
    case TextStyle::DisplaySmall:
        return {36, 700, true};
    case TextStyle::HeadlineLarge:
        return {32, 700, true};
    case TextStyle::HeadlineMedium:
        return {28, 700, true};
    case TextStyle::HeadlineSmall:
        return {24, 700, true};
    case TextStyle::TitleLarge:
        return {22, 700, true};
    case TextStyle::TitleMedium:
        return {16, 600, true};
    case TextStyle::TitleSmall:
        return {14, 600, true};
    case TextStyle::BodyLarge:
        return {16, 400, false};
    case TextStyle::BodyMedium:
        return {14, 400, false};
    case TextStyle::BodySmall:
        return {12, 400, false};
    case TextStyle::LabelLarge:
        return {14, 600, false};
    case TextStyle::LabelMedium:
        return {12, 500, false};
    case TextStyle::LabelSmall:
        return {11, 500, false};
    }
    return {14, 400, false};
}

// `color` laid over `base` at `opacity`, the way Material state layers tint a surface.
QColor overlay(const QColor& base, const QColor& color, double opacity)
{
    // Interpolates each channel in gamma-encoded sRGB and returns an opaque colour, ignoring both
    // inputs' alpha. For example, a base red of 0.2 under a colour red of 1.0 at opacity 0.08
    // gives 0.2 + 0.8 × 0.08 = 0.264.
    return QColor::fromRgbF(float(base.redF() + (color.redF() - base.redF()) * opacity),
                            float(base.greenF() + (color.greenF() - base.greenF()) * opacity),
                            float(base.blueF() + (color.blueF() - base.blueF()) * opacity));
}

// Opaque colours come out as #rrggbb. Others come out as rgba() with alpha as an integer from 0 to
// 255, the form Qt style sheets read.
QString css(const QColor& color)
{
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Takes the colour by value, so the caller's colour keeps its alpha. alpha runs from 0 (clear) to
// 1 (opaque).
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Stays empty until currentTheme or setCurrentTheme first fills it. There is no locking around it.
std::optional<AppTheme> g_current;

} // namespace

// The palette and the scheme are independent, so their order here does not matter. Only the scheme
// uses the accent.
AppTheme AppTheme::build(const QColor& accent, bool dark)
{
    AppTheme theme;
    theme.m_dark = dark;
    theme.m_palette = paletteFor(dark);
    theme.m_scheme = schemeFor(accent, dark);
    return theme;
}

bool AppTheme::dark() const
{
    return m_dark;
}

const ThemePalette& AppTheme::palette() const
{
    return m_palette;
}

const ColorScheme& AppTheme::scheme() const
{
    return m_scheme;
}

// Only the family, pixel size and weight are set, so every other font property keeps QFont's
// default. primaryText is ignored here and used by textColor.
QFont AppTheme::font(TextStyle style) const
{
    const StyleMetrics m = metricsOf(style);
    QFont font;
    font.setFamilies({QStringLiteral("Cairo")});
    font.setPixelSize(m.pixelSize);
    font.setWeight(QFont::Weight(m.weight));
    return font;
}

// For example, TitleSmall gives textPrimary and LabelLarge gives textSecondary, even though both
// are 14 px at weight 600.
QColor AppTheme::textColor(TextStyle style) const
{
    return metricsOf(style).primaryText ? m_palette.textPrimary : m_palette.textSecondary;
}

// The same roles are set for Active, Inactive and Disabled. Disabled differs only in the text
// colours, Highlight and HighlightedText. Surfaces, borders and text come from the house palette,
// and selection, links, tool tips and shadow come from the scheme. AlternateBase is the surface
// moved 60% of the way toward the background.
QPalette AppTheme::qpalette() const
{
    const ThemePalette& p = m_palette;
    const ColorScheme& s = m_scheme;
    QPalette qp;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? p.textMuted : p.textPrimary;
        qp.setColor(group, QPalette::Window, p.background);
        qp.setColor(group, QPalette::WindowText, text);
        qp.setColor(group, QPalette::Base, p.surface);
        qp.setColor(group, QPalette::AlternateBase, overlay(p.surface, p.background, 0.6));
        qp.setColor(group, QPalette::Text, text);
        qp.setColor(group, QPalette::PlaceholderText, p.textMuted);
        qp.setColor(group, QPalette::Button, p.surface);
        qp.setColor(group, QPalette::ButtonText, text);
        qp.setColor(group, QPalette::BrightText, s.onError);
        qp.setColor(group, QPalette::Highlight, disabled ? p.border : s.primary);
        qp.setColor(group, QPalette::HighlightedText, disabled ? p.textMuted : s.onPrimary);
        qp.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
        qp.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
        qp.setColor(group, QPalette::Link, s.primary);
        qp.setColor(group, QPalette::LinkVisited, s.primary);
        qp.setColor(group, QPalette::Light, p.surface);
        qp.setColor(group, QPalette::Midlight, p.border);
        qp.setColor(group, QPalette::Mid, p.border);
        qp.setColor(group, QPalette::Dark, p.textMuted);
        qp.setColor(group, QPalette::Shadow, s.shadow);
    }
    return qp;
}

// Rebuilt on every call. When two rules have equal specificity the later one wins, so the variant
// and state rules must follow the base rules they refine.
QString AppTheme::styleSheet() const
{
    const ThemePalette& p = m_palette;
    const ColorScheme& s = m_scheme;
    // Filled-button states blend onPrimary into primary and stay opaque. The outlined and text
    // variants below instead use translucent primary, which tints whatever lies beneath.
    const QColor filledHover = overlay(s.primary, s.onPrimary, 0.08);
    const QColor filledPressed = overlay(s.primary, s.onPrimary, 0.12);
    const QColor disabledFill = withAlpha(s.onSurface, 0.12);
    const QColor disabledText = withAlpha(s.onSurface, 0.38);
    const QColor primaryHover = withAlpha(s.primary, 0.08);
    const QColor primaryPressed = withAlpha(s.primary, 0.12);

    QString q;
    // Text colours and fonts come from the QPalette and the application font;
    // the sheet never sets them on every widget, so colours a screen gives a
    // widget through its palette stay in force. Only windows, dialogs and
    // widgets marked as pages paint the page background; everything else stays
    // transparent and shows the card or page it sits on.
    q += QStringLiteral("QMainWindow, QWidget[page=\"true\"] { background-color: %1; }\n").arg(css(p.background));
    // Each %n is filled by the matching .arg value in order. A multi-argument arg fills %1, %2 and
    // onward in one pass.
    q += QStringLiteral("QToolBar { background-color: %1; border: none; color: %2; }\n")
             .arg(css(p.background), css(p.textPrimary));
    // Dialogs take the surface colour rather than the page background.
    q += QStringLiteral("QDialog { background-color: %1; }\n").arg(css(p.surface));

    // Labels opt into the secondary and muted text colours.
    q += QStringLiteral("QLabel[role=\"secondary\"] { color: %1; }\n").arg(css(p.textSecondary));
    // Only labels that carry a role property matching one of these two values change colour. All
    // other labels keep the palette's text colour.
    q += QStringLiteral("QLabel[role=\"muted\"] { color: %1; }\n").arg(css(p.textMuted));

    // Dividers.
    q += QStringLiteral("QFrame[frameShape=\"4\"] { border: none; background-color: %1; min-height: 1px; "
                        "max-height: 1px; }\n")
             .arg(css(p.border));
    // frameShape values 4 and 5 are QFrame::HLine and QFrame::VLine, so these two rules turn
    // horizontal and vertical lines into 1 px bars in the border colour.
    q += QStringLiteral("QFrame[frameShape=\"5\"] { border: none; background-color: %1; min-width: 1px; "
                        "max-width: 1px; }\n")
             .arg(css(p.border));

    // Cards.
    q += QStringLiteral("QFrame[card=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: 16px; }\n")
             .arg(css(p.surface), css(p.border));

    // Buttons: filled by default, outlined and text variants by property. The
    // selectors name the exact class so painted button subclasses keep their
    // own fonts and metrics.
    q += QStringLiteral(".QPushButton, .QPushButton[variant=\"filled\"] { background-color: %1; color: %2; "
                        "border: none; border-radius: 12px; padding: 14px 20px; font-size: 15px; font-weight: 600; }\n")
             .arg(css(s.primary), css(s.onPrimary));
    // Because the plain .QPushButton selector shares these rules, a button without a variant
    // property behaves exactly like a filled one.
    q += QStringLiteral(".QPushButton:hover, .QPushButton[variant=\"filled\"]:hover { background-color: %1; }\n")
             .arg(css(filledHover));
    q += QStringLiteral(".QPushButton:pressed, .QPushButton[variant=\"filled\"]:pressed { background-color: %1; }\n")
             .arg(css(filledPressed));
    // Disabled filled buttons use onSurface at 12% alpha for the fill and 38% for the text. The
    // same disabled text colour is reused by the other two variants.
    q += QStringLiteral(".QPushButton:disabled, .QPushButton[variant=\"filled\"]:disabled { background-color: %1; "
                        "color: %2; }\n")
             .arg(css(disabledFill), css(disabledText));
    // The padding of 13/19 px is the filled padding of 14/20 minus the 1 px border, so outlined
    // and filled buttons end up the same outer size.
    q += QStringLiteral(".QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1; "
                        "border: 1px solid %2; border-radius: 12px; padding: 13px 19px; font-size: 15px; "
                        "font-weight: 600; }\n")
             .arg(css(p.textPrimary), css(p.border));
    q += QStringLiteral(".QPushButton[variant=\"outlined\"]:hover { background-color: %1; }\n").arg(css(primaryHover));
    q += QStringLiteral(".QPushButton[variant=\"outlined\"]:pressed { background-color: %1; }\n")
             .arg(css(primaryPressed));
    // Only the border colour changes here. The width and style still come from the outlined base
    // rule.
    q += QStringLiteral(".QPushButton[variant=\"outlined\"]:disabled { background-color: transparent; color: %1; "
                        "border-color: %2; }\n")
             .arg(css(disabledText), css(withAlpha(s.onSurface, 0.12)));
    q += QStringLiteral(".QPushButton[variant=\"text\"] { background-color: transparent; color: %1; border: none; "
                        "border-radius: 12px; padding: 10px 12px; font-size: 15px; font-weight: 600; }\n")
             .arg(css(s.primary));
    q += QStringLiteral(".QPushButton[variant=\"text\"]:hover { background-color: %1; }\n").arg(css(primaryHover));
    q += QStringLiteral(".QPushButton[variant=\"text\"]:pressed { background-color: %1; }\n").arg(css(primaryPressed));
    q += QStringLiteral(".QPushButton[variant=\"text\"]:disabled { background-color: transparent; color: %1; }\n")
             .arg(css(disabledText));

    // Text fields: filled with the surface, outlined, the primary colour when
    // focused. The focused border is one pixel wider, so the padding gives one back.
    const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox");
    // The six arguments fill %1 to %6 in order, and the selector list from fields goes into %1.
    q += QStringLiteral("%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: 12px; "
                        "padding: 14px 16px; selection-background-color: %5; selection-color: %6; }\n")
             .arg(fields, css(p.surface), css(p.textPrimary), css(p.border), css(s.primary), css(s.onPrimary));
    // Must follow the shared field rule: both selectors have the same specificity, so this smaller
    // padding wins only by coming later.
    q += QStringLiteral("QTextEdit, QPlainTextEdit { padding: 10px 12px; }\n");
    // A 2 px border with 13/15 padding keeps the 14/16 outer size of the 1 px state. Text edits
    // are left out because their unfocused padding is different.
    q += QStringLiteral("QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus { "
                        "border: 2px solid %1; padding: 13px 15px; }\n")
             .arg(css(s.primary));
    // Same one-pixel trade for text edits: 9/11 plus the 2 px border matches the unfocused 10/12
    // plus 1 px.
    q += QStringLiteral("QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid %1; padding: 9px 11px; }\n")
             .arg(css(s.primary));
    q += QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled, "
                        "QSpinBox:disabled, QDoubleSpinBox:disabled { color: %1; }\n")
             .arg(css(p.textMuted));
    // The combo box's drop-down list marks its selected row with the secondary-container pair, not
    // with primary.
    q += QStringLiteral("QComboBox QAbstractItemView { background-color: %1; color: %2; border: 1px solid %3; "
                        "selection-background-color: %4; selection-color: %5; outline: none; }\n")
             .arg(css(p.surface), css(p.textPrimary), css(p.border), css(s.secondaryContainer),
                  css(s.onSecondaryContainer));

    // Check boxes.
    q += QStringLiteral("QCheckBox { color: %1; spacing: 8px; background: transparent; }\n").arg(css(p.textSecondary));
    // Disabled check boxes use muted text, like disabled fields.
    q += QStringLiteral("QCheckBox:disabled { color: %1; }\n").arg(css(p.textMuted));

    // Scroll bars: thin, no arrows, a handle that darkens under the pointer.
    q += QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; border: none; }\n"
                        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; border: none; }\n"
                        "QScrollBar::handle { background-color: %1; border-radius: 2px; }\n"
                        "QScrollBar::handle:vertical { min-height: 32px; }\n"
                        "QScrollBar::handle:horizontal { min-width: 32px; }\n"
                        "QScrollBar::handle:hover { background-color: %2; }\n"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
                        "background: none; }\n"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
             .arg(css(p.border), css(p.textMuted));

    // Tabs: the selected tab's label and indicator in the primary colour.
    q += QStringLiteral("QTabWidget::pane { border: none; }\n"
                        "QTabBar::tab { background: transparent; color: %1; padding: 10px 16px; border: none; "
                        "border-bottom: 2px solid transparent; font-weight: 600; }\n"
                        "QTabBar::tab:hover { color: %2; }\n"
                        "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %3; }\n")
             .arg(css(p.textSecondary), css(p.textPrimary), css(s.primary));

    // Tool tips and menus.
    q += QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; padding: 6px 8px; }\n")
             .arg(css(s.inverseSurface), css(s.onInverseSurface));
    // %3 is used twice, for the menu border and for the separator.
    q += QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; padding: 6px 0px; }\n"
                        "QMenu::item { padding: 8px 20px; background: transparent; }\n"
                        "QMenu::item:selected { background-color: %4; }\n"
                        "QMenu::item:disabled { color: %5; }\n"
                        "QMenu::separator { height: 1px; background-color: %3; margin: 4px 0px; }\n")
             .arg(css(p.surface), css(p.textPrimary), css(p.border), css(primaryHover), css(p.textMuted));

    // Progress indicators keep the fixed accent whatever the shop's colour.
    q += QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 3px; color: %2; "
                        "text-align: center; }\n"
                        "QProgressBar::chunk { background-color: %3; border-radius: 3px; }\n")
             .arg(css(p.border), css(p.textSecondary), css(p.accent));
    // The returned sheet still has to be applied by the caller. Nothing here installs it.
    return q;
}

// The status colours below are fixed per look and ignore both the accent and the scheme.
QColor AppTheme::soldOut() const
{
    return QColor::fromRgba(m_dark ? 0xFFF87171 : 0xFFEF4444);
}

QColor AppTheme::lowStock() const
{
    return QColor::fromRgba(m_dark ? 0xFFFBBF24 : 0xFFF59E0B);
}

QColor AppTheme::available() const
{
    return QColor::fromRgba(m_dark ? 0xFF4ADE80 : 0xFF22C55E);
}

// Returns the same value as the palette's accent in each look, so onFill gives a highlight fill
// white text.
QColor AppTheme::highlight() const
{
    return QColor::fromRgba(m_dark ? 0xFF8B7BFF : 0xFF6C5CE7);
}

QColor AppTheme::danger() const
{
    // Has the same values as soldOut in each look. Because onFill matches by colour value, a
    // soldOut fill also gets white text.
    return QColor::fromRgba(m_dark ? 0xFFF87171 : 0xFFEF4444);
}

QColor AppTheme::soldOutBackground() const
{
    return QColor::fromRgba(m_dark ? 0xFF3A1D1D : 0xFFFEEBEB);
}

QColor AppTheme::lowStockBackground() const
{
    return QColor::fromRgba(m_dark ? 0xFF3A2F17 : 0xFFFEF3E2);
}

QColor AppTheme::availableBackground() const
{
    return QColor::fromRgba(m_dark ? 0xFF153226 : 0xFFE7F8EE);
}

QColor AppTheme::info() const
{
    return QColor::fromRgba(m_dark ? 0xFF60A5FA : 0xFF2563EB);
}

// Colours are compared by rgb(), so alpha is ignored. Checks run in order: a scheme primary fill
// gets onPrimary, a fixed accent or danger fill gets white, then white if it reaches 4.5:1.
// Otherwise the result is whichever of white and the dark colour contrasts more. For example, a
// white fill gives 1:1 against white, so the dark colour wins.
QColor AppTheme::onFill(const QColor& fill) const
{
    if (fill.rgb() == m_scheme.primary.rgb())
        return m_scheme.onPrimary;
    const QColor white(Qt::white);
    // The fixed fills of the house look (the selling purple, the danger red)
    // keep their white text in both looks.
    if (fill.rgb() == m_palette.accent.rgb() || fill.rgb() == danger().rgb())
        return white;
    // The 4.5 threshold is the WCAG minimum contrast for normal-size text.
    const double onWhite = contrastRatio(white, fill);
    if (onWhite >= 4.5)
        return white;
    // Has the same value as the dark look's page background.
    const QColor dark = QColor::fromRgba(0xFF141821);
    return contrastRatio(dark, fill) > onWhite ? dark : white;
}

// WCAG contrast: each channel is linearised from sRGB, weighted into a relative luminance, and the
// ratio is taken with 0.05 added to both. Alpha is ignored and the argument order does not matter.
// For example, white on black gives (1 + 0.05) / (0 + 0.05) = 21.
double contrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Parsed from text through QColor's name constructor on every call.
QColor AppTheme::defaultAccent()
{
    return QColor(QLatin1String(kDefaultAccentText));
}

// Builds the default theme as a side effect if no theme has been set yet.
bool isDark()
{
    return currentTheme().dark();
}

// The reference points into g_current. After setCurrentTheme, the same reference reads the new
// theme's values.
const AppTheme& currentTheme()
{
    if (!g_current)
        g_current = AppTheme::build(AppTheme::defaultAccent(), false);
    return *g_current;
}

// Stores the theme before emitting, so slots that call currentTheme already see the new theme. If
// this runs before any read, the default theme is never built.
void setCurrentTheme(const AppTheme& theme)
{
    g_current = theme;
    Q_EMIT ThemeNotifier::instance()->changed();
}

// The pointer is created on the first call, and C++ initialises a function-local static only once,
// even when first calls happen at the same time.
ThemeNotifier* ThemeNotifier::instance()
{
    // Deliberately never destroyed: widgets may disconnect from it during exit.
    static ThemeNotifier* notifier = new ThemeNotifier;
    return notifier;
}
