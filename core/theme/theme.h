#pragma once
// The application's look: a fixed palette per brightness, Material 3 colour
// roles derived from the shop's accent colour, the Arabic text styles, and the
// QPalette / style sheet that dress Qt's standard widgets.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>

// The shop's accent colour until one is chosen, as the settings store it.
inline constexpr char kDefaultAccentText[] = "#1E88E5";

enum class TextStyle
{
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall
};

struct ThemePalette
{ // the look's fixed palette (dark or light values)
    QColor background, surface, border, textPrimary, textSecondary, textMuted, accent;
};

struct ColorScheme
{ // Material 3 roles derived from the accent colour
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, onSecondary, secondaryContainer,
        onSecondaryContainer, tertiary, onTertiary, tertiaryContainer, onTertiaryContainer, error, onError,
        errorContainer, onErrorContainer, surface, onSurface, surfaceVariant, onSurfaceVariant, surfaceContainerLowest,
        surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest, outline, outlineVariant,
        inverseSurface, onInverseSurface, inversePrimary, shadow, scrim, surfaceTint;
};

class AppTheme
{
public:
    // Builds the look for `accent` (the seed); builds only, changes nothing in force.
    static AppTheme build(const QColor& accent, bool dark);
    // The default accent colour.
    static QColor defaultAccent();

    bool dark() const;
    const ThemePalette& palette() const;
    const ColorScheme& scheme() const;
    QFont font(TextStyle style) const; // family "Cairo", pixel size and weight of the style
    QColor textColor(TextStyle style) const; // primary or secondary text colour of the style
    QPalette qpalette() const; // QPalette for Qt's standard widgets
    // Generated style sheet for the standard widgets. Hooks by dynamic property:
    // QPushButton "variant" = "filled" (the default) / "outlined" / "text";
    // QFrame "card" = true; QWidget "page" = true paints the page background;
    // QLabel "role" = "secondary" / "muted" for the secondary and muted text colours.
    QString styleSheet() const;

    // State colours with their light and dark values
    QColor soldOut() const; // 0xFFEF4444 / dark 0xFFF87171
    QColor lowStock() const; // 0xFFF59E0B / dark 0xFFFBBF24
    QColor available() const; // 0xFF22C55E / dark 0xFF4ADE80
    QColor highlight() const; // selling purple 0xFF6C5CE7 / dark 0xFF8B7BFF
    QColor danger() const; // confirming red 0xFFEF4444 / dark 0xFFF87171
    // The pale grounds under a stock level's pill, behind the colour above.
    QColor soldOutBackground() const; // 0xFFFEEBEB / dark 0xFF3A1D1D
    QColor lowStockBackground() const; // 0xFFFEF3E2 / dark 0xFF3A2F17
    QColor availableBackground() const; // 0xFFE7F8EE / dark 0xFF153226
    // Neutral information (a count of sizes, a total spent): 5.2 : 1 on white.
    QColor info() const; // 0xFF2563EB / dark 0xFF60A5FA

    // Text and icon colour on a filled background: the scheme's on-primary on
    // the primary colour; on any other fill white when it reads at 4.5 : 1 or
    // better, else whichever of white and the dark page colour reads better.
    QColor onFill(const QColor& fill) const;

private:
    bool m_dark = false;
    ThemePalette m_palette;
    ColorScheme m_scheme;
};

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

// Whether the look in force is the dark one.
bool isDark();

// The look in force; screens and the widget kit read it. setCurrentTheme emits ThemeNotifier::changed().
const AppTheme& currentTheme();
void setCurrentTheme(const AppTheme& theme);

class ThemeNotifier : public QObject
{
    Q_OBJECT
public:
    static ThemeNotifier* instance();
Q_SIGNALS:
    void changed();
};
