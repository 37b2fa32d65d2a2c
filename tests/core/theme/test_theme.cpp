// The look: the dark flag, the scheme following the accent while the fixed
// accent and state colours do not, the Arabic text styles and the generated
// style sheet.
#include "core/theme/theme.h"
#include "support/source_paths.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSignalSpy>

namespace
{

// Gives the lowercase #rrggbb form without alpha, so colours compare directly with the expected
// string literals.
QString hex(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

// The declarations of the first rule whose selector list names `selector`.
QString ruleFor(const QString& sheet, const QString& selector)
{
    // Each match captures the selector text up to an opening brace and the body up to the first
    // closing brace; being static, the pattern is compiled only once.
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    auto it = rule.globalMatch(sheet);
    while (it.hasNext()) {
        const auto match = it.next();
        // A rule such as "QLineEdit, QComboBox {...}" yields two selectors, each trimmed before an
        // exact comparison, so "QLineEdit:focus" never matches a search for "QLineEdit".
        const QStringList selectors = match.captured(1).split(QLatin1Char(','));
        for (const QString& s : selectors) {
            if (s.trimmed() == selector) {
                return match.captured(2);
            }
        }
    }
    // An empty body when no rule names the selector, which valueOf then turns into an empty value.
    return {};
}

// The value of `property` in a rule body ("" when absent).
QString valueOf(const QString& declarations, const QString& property)
{
    // Only the first colon splits a declaration, so a value containing colons stays whole. The
    // empty piece after a trailing ';' is skipped because it has no colon.
    for (const QString& declaration : declarations.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        // The first matching declaration wins, and colon > 0 rejects pieces that start with a
        // colon.
        if (colon > 0 && declaration.left(colon).trimmed() == property) {
            return declaration.mid(colon + 1).trimmed();
        }
    }
    return {};
}

// Empty when either the selector or the property is missing, which lets tests check that a rule
// sets no value.
QString styleValue(const AppTheme& theme, const QString& selector, const QString& property)
{
    return valueOf(ruleFor(theme.styleSheet(), selector), property);
}

const QColor kBlue(0x1E, 0x88, 0xE5);
const QColor kRed(0xE5, 0x39, 0x35);

} // namespace

TEST(AppTheme, BuildLeavesTheLookInForceAlone)
{
    // Each case builds looks in order; expected is the dark flag of the last one built.
    struct Case
    {
        std::vector<bool> builds;
        bool expected;
    };
    const Case cases[] = {
        {{true}, true},
        {{false}, false},
        {{true, false}, false},
        {{false, true}, true},
    };
    for (const Case& c : cases) {
        bool lastBuilt = false;
        for (bool dark : c.builds) {
            // Each built theme must report the dark flag it was built with.
            lastBuilt = AppTheme::build(kBlue, dark).dark();
            EXPECT_EQ(lastBuilt, dark);
        }
        EXPECT_EQ(lastBuilt, c.expected);
        // Building a look leaves the look in force alone.
        EXPECT_FALSE(isDark());
    }
}

// The scheme's primary follows the accent; the fixed accent, the highlight and
// the state colours depend only on the look.
TEST(AppTheme, AccentReachesOnlyTheScheme)
{
    struct Case
    {
        QColor accent;
        bool dark;
        const char* primary;
    };
    // The expected primaries are the scheme results for these accents and looks, while the fixed
    // accent takes one value per look whatever the accent.
    const Case cases[] = {
        {kBlue, false, "#39608f"},
        {kBlue, true, "#a3c9fe"},
        {kRed, false, "#904a44"},
        {kRed, true, "#ffb4ac"},
        {QColor(0x6C, 0x5C, 0xE7), false, "#5d5791"},
        {QColor(0x2E, 0x7D, 0x32), true, "#a1d39a"},
    };
    for (const Case& c : cases) {
        // Labels failures with the accent and look, e.g. "#1e88e5 light" for the blue accent.
        SCOPED_TRACE(hex(c.accent).toStdString() + (c.dark ? " dark" : " light"));
        const AppTheme theme = AppTheme::build(c.accent, c.dark);
        EXPECT_EQ(hex(theme.scheme().primary), QLatin1String(c.primary));
        // The surface tint must equal the primary in every case.
        EXPECT_EQ(hex(theme.scheme().surfaceTint), QLatin1String(c.primary));
        // The fixed accent depends only on the dark flag, and the highlight must equal it rather
        // than the accent-derived primary.
        const char* fixed = c.dark ? "#8b7bff" : "#6c5ce7";
        EXPECT_EQ(hex(theme.palette().accent), QLatin1String(fixed));
        EXPECT_EQ(hex(theme.highlight()), QLatin1String(fixed));
    }
}

TEST(AppTheme, StateColoursPerLook)
{
    const AppTheme light = AppTheme::build(kRed, false);
    const AppTheme dark = AppTheme::build(kRed, true);
    struct Case
    {
        const char* name;
        // Pointer to a const member returning a colour, so one loop checks every getter against
        // both looks.
        QColor (AppTheme::*color)() const;
        // Expected colours are ARGB values with a full alpha high byte, compared against rgba().
        QRgb light;
        QRgb dark;
    };
    const Case cases[] = {
        {"soldOut", &AppTheme::soldOut, 0xFFEF4444, 0xFFF87171},
        {"lowStock", &AppTheme::lowStock, 0xFFF59E0B, 0xFFFBBF24},
        {"available", &AppTheme::available, 0xFF22C55E, 0xFF4ADE80},
        {"highlight", &AppTheme::highlight, 0xFF6C5CE7, 0xFF8B7BFF},
        {"danger", &AppTheme::danger, 0xFFEF4444, 0xFFF87171},
        {"soldOutBackground", &AppTheme::soldOutBackground, 0xFFFEEBEB, 0xFF3A1D1D},
        {"lowStockBackground", &AppTheme::lowStockBackground, 0xFFFEF3E2, 0xFF3A2F17},
        {"availableBackground", &AppTheme::availableBackground, 0xFFE7F8EE, 0xFF153226},
        {"info", &AppTheme::info, 0xFF2563EB, 0xFF60A5FA},
    };
    for (const Case& c : cases) {
        // Applies the member pointer to each look; the getter's name labels any failure.
        EXPECT_EQ((light.*c.color)().rgba(), c.light) << c.name;
        EXPECT_EQ((dark.*c.color)().rgba(), c.dark) << c.name;
    }
}

// Every style is set in Cairo, and with the shipped font files registered the
// family and weights resolve to real Cairo faces rather than a fallback.
TEST(AppTheme, TextStylesUseCairo)
{
    // Registers the five weight files from the source assets. addApplicationFont returns -1 on
    // failure, so a negative id stops the test.
    for (const char* file :
         {"Cairo-Regular.ttf", "Cairo-Medium.ttf", "Cairo-SemiBold.ttf", "Cairo-Bold.ttf", "Cairo-Black.ttf"}) {
        ASSERT_GE(
            QFontDatabase::addApplicationFont(QStringLiteral(SORVAN_SOURCE_ASSETS "/fonts/") + QLatin1String(file)), 0)
            << file;
    }
    const AppTheme theme = AppTheme::build(kBlue, false);
    // Walks the styles by integer value from first to last, which requires the enumerators to be
    // consecutive.
    for (int i = int(TextStyle::DisplayLarge); i <= int(TextStyle::LabelSmall); ++i) {
        const auto style = TextStyle(i);
        const QFont font = theme.font(style);
        EXPECT_EQ(font.family(), QLatin1String("Cairo")) << i;
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QLatin1String("Cairo")) << i;
        // QFontInfo describes the face actually matched, so equal pixel size and weight show that
        // no other face was substituted.
        EXPECT_EQ(info.pixelSize(), font.pixelSize()) << i;
        EXPECT_EQ(info.weight(), font.weight()) << i;
        // Styles up to TitleSmall in enum order count as headings and take the primary text
        // colour; every later style takes the secondary one.
        const bool heading = style <= TextStyle::TitleSmall;
        EXPECT_EQ(theme.textColor(style), heading ? theme.palette().textPrimary : theme.palette().textSecondary) << i;
    }
}

TEST(AppTheme, PaletteOfEachLook)
{
    const AppTheme dark = AppTheme::build(kBlue, true);
    const AppTheme light = AppTheme::build(kBlue, false);
    EXPECT_EQ(hex(dark.palette().background), QLatin1String("#141821"));
    EXPECT_EQ(hex(dark.palette().surface), QLatin1String("#1c212c"));
    EXPECT_EQ(hex(light.palette().background), QLatin1String("#f3f5f9"));
    EXPECT_EQ(hex(light.palette().surface), QLatin1String("#ffffff"));

    // Window maps to background, Base to surface and WindowText to primary text. Highlight takes
    // the accent-derived primary rather than the fixed accent, and PlaceholderText takes muted
    // text.
    const QPalette qp = dark.qpalette();
    EXPECT_EQ(qp.color(QPalette::Window), dark.palette().background);
    EXPECT_EQ(qp.color(QPalette::Base), dark.palette().surface);
    EXPECT_EQ(qp.color(QPalette::WindowText), dark.palette().textPrimary);
    EXPECT_EQ(qp.color(QPalette::Highlight), dark.scheme().primary);
    EXPECT_EQ(qp.color(QPalette::PlaceholderText), dark.palette().textMuted);
}

// The style sheet carries the look's colours and the accent-derived primary
// where the components use it, and the fixed accent for progress.
TEST(AppTheme, StyleSheetFollowsLookAndAccent)
{
    for (bool dark : {false, true}) {
        // Three accents in each of the two looks, six style sheets in all.
        for (const QColor& accent : {kBlue, kRed, QColor(0xFB, 0x8C, 0x00)}) {
            SCOPED_TRACE(hex(accent).toStdString() + (dark ? " dark" : " light"));
            const AppTheme theme = AppTheme::build(accent, dark);
            const QString primary = hex(theme.scheme().primary);
            const ThemePalette& p = theme.palette();

            EXPECT_EQ(styleValue(theme, QStringLiteral("QMainWindow"), QStringLiteral("background-color")),
                      hex(p.background));
            // ".QPushButton" with its leading dot is a different selector from "QPushButton", and
            // ruleFor compares selectors exactly.
            EXPECT_EQ(styleValue(theme, QStringLiteral(".QPushButton"), QStringLiteral("background-color")), primary);
            // Text on the primary fill is the on-primary role: white in the light look.
            EXPECT_EQ(styleValue(theme, QStringLiteral(".QPushButton"), QStringLiteral("color")),
                      dark ? hex(theme.scheme().onPrimary) : QLatin1String("#ffffff"));
            EXPECT_EQ(styleValue(theme, QStringLiteral(".QPushButton[variant=\"filled\"]"),
                                 QStringLiteral("background-color")),
                      primary);
            EXPECT_EQ(styleValue(theme, QStringLiteral(".QPushButton[variant=\"text\"]"), QStringLiteral("color")),
                      primary);
            EXPECT_EQ(styleValue(theme, QStringLiteral(".QPushButton[variant=\"outlined\"]"), QStringLiteral("color")),
                      hex(p.textPrimary));
            EXPECT_EQ(styleValue(theme, QStringLiteral(".QPushButton[variant=\"outlined\"]"), QStringLiteral("border")),
                      QStringLiteral("1px solid ") + hex(p.border));
            EXPECT_EQ(styleValue(theme, QStringLiteral("QLineEdit"), QStringLiteral("background-color")),
                      hex(p.surface));
            EXPECT_EQ(styleValue(theme, QStringLiteral("QLineEdit"), QStringLiteral("border")),
                      QStringLiteral("1px solid ") + hex(p.border));
            // Focused fields get a 2px border in the primary, while unfocused ones keep the 1px
            // border colour.
            EXPECT_EQ(styleValue(theme, QStringLiteral("QLineEdit:focus"), QStringLiteral("border")),
                      QStringLiteral("2px solid ") + primary);
            EXPECT_EQ(styleValue(theme, QStringLiteral("QComboBox:focus"), QStringLiteral("border")),
                      QStringLiteral("2px solid ") + primary);
            EXPECT_EQ(styleValue(theme, QStringLiteral("QTabBar::tab:selected"), QStringLiteral("color")), primary);
            EXPECT_EQ(styleValue(theme, QStringLiteral("QFrame[card=\"true\"]"), QStringLiteral("background-color")),
                      hex(p.surface));
            EXPECT_EQ(styleValue(theme, QStringLiteral("QFrame[card=\"true\"]"), QStringLiteral("border-radius")),
                      QLatin1String("16px"));
            EXPECT_EQ(styleValue(theme, QStringLiteral("QDialog"), QStringLiteral("background-color")), hex(p.surface));
            // No blanket text colour: it would override the colours screens give
            // their labels through the palette (sold out, low stock, ...).
            EXPECT_TRUE(styleValue(theme, QStringLiteral("QWidget"), QStringLiteral("color")).isEmpty());
            EXPECT_TRUE(styleValue(theme, QStringLiteral("QLabel"), QStringLiteral("color")).isEmpty());
            EXPECT_EQ(styleValue(theme, QStringLiteral("QLabel[role=\"muted\"]"), QStringLiteral("color")),
                      hex(p.textMuted));
            // Progress chunks take the fixed accent of the look, not the accent-derived primary.
            EXPECT_EQ(styleValue(theme, QStringLiteral("QProgressBar::chunk"), QStringLiteral("background-color")),
                      QLatin1String(dark ? "#8b7bff" : "#6c5ce7"));
        }
    }
}

TEST(AppTheme, CurrentThemeDefaultsToLightBlueAndNotifies)
{
    // The default checks hold only while no earlier test in this process has left another theme in
    // force.
    const AppTheme& initial = currentTheme();
    EXPECT_FALSE(isDark());
    EXPECT_FALSE(initial.dark());
    EXPECT_EQ(hex(initial.scheme().primary), QLatin1String("#39608f"));

    // Counts each emission of changed on the shared notifier from here on; one set must emit
    // exactly once.
    QSignalSpy spy(ThemeNotifier::instance(), &ThemeNotifier::changed);
    setCurrentTheme(AppTheme::build(kRed, true));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(currentTheme().dark());
    EXPECT_EQ(hex(currentTheme().scheme().primary), QLatin1String("#ffb4ac"));
    EXPECT_TRUE(isDark()) << "isDark() reads the look in force";
    // Restores the light blue default so later tests in the process start from the same look.
    setCurrentTheme(AppTheme::build(kBlue, false));
    EXPECT_FALSE(isDark());
}
