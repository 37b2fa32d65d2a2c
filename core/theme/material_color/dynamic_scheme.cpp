/*
 * Gives each colour role of a scheme a tone and a palette, then reads the colour from that palette
 * at that tone. A static table of rules gives each role its palette, a starting tone for light and
 * dark schemes, and optionally a background role, a contrast curve and a partner it must stay
 * apart from. toneOf resolves a role by first resolving its background recursively, with surfaces
 * ending the chain. It then moves the starting tone until the curve's ratio at the scheme's
 * contrast level holds. Paired roles go through pairedTone, which settles both partners together.
 * tonalSpot builds every palette from one seed colour.
 */
#include "core/theme/material_color/dynamic_scheme.h"

#include "core/theme/material_color/contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace materialcolor
{

namespace
{

enum class Palette
{
    Primary,
    Secondary,
    Tertiary,
    Neutral,
    NeutralVariant,
    Error
};

// Minimum contrast ratio at reduced, standard, medium and high contrast.
struct ContrastCurve
{
    // The minimum ratios at contrast levels -1, 0, 0.5 and 1.
    double low, normal, medium, high;

    // Interpolates linearly between neighbouring points and clamps outside [-1, 1]. For kAccent,
    // level 0.25 gives lerp(4.5, 7.0, 0.5) = 5.75, and level -0.5 gives 3.75.
    double at(double level) const
    {
        if (level <= -1.0) {
            return low;
        }
        if (level < 0.0) {
            return lerp(low, normal, level + 1.0);
        }
        if (level < 0.5) {
            return lerp(normal, medium, level / 0.5);
        }
        if (level < 1.0) {
            return lerp(medium, high, (level - 0.5) / 0.5);
        }
        return high;
    }
};

enum class Polarity
{
    Nearer,
    Farther
};

// Two roles that must stay at least `delta` tones apart, e.g. a container and
// its accent; `roleA` is the one nearer to (or farther from) the background.
struct ToneDeltaPair
{
    Role roleA;
    Role roleB;
    double delta;
    Polarity polarity;
    // Decides what happens when the farther role lands in 50..59: true moves both roles out of
    // that band, false moves only the farther one.
    bool stayTogether;
};

using ToneFn = double (*)(const DynamicScheme&);

// tone gives the starting tone. A background together with a curve sets the minimum ratio that
// toneOf enforces. A pair sends the role through pairedTone instead. isBackground marks roles that
// others are drawn on.
struct RoleRule
{
    Palette palette;
    ToneFn tone;
    bool isBackground = false;
    std::optional<Role> background;
    bool backgroundIsHighestSurface = false; // drawn on surfaceDim (light) or surfaceBright (dark)
    std::optional<ContrastCurve> curve;
    std::optional<ToneDeltaPair> pair;
};

// Accents need 4.5 at standard contrast. Containers need only 1, meaning no constraint, until
// medium contrast raises it to 3.
constexpr ContrastCurve kAccent{3.0, 4.5, 7.0, 7.0};
constexpr ContrastCurve kContainer{1.0, 1.0, 3.0, 4.5};
constexpr ContrastCurve kOnAccent{4.5, 7.0, 11.0, 21.0};
constexpr ContrastCurve kOnContainer{3.0, 4.5, 7.0, 11.0};

double light(const DynamicScheme& s, double lightTone, double darkTone)
{
    return s.isDark ? darkTone : lightTone;
}

RoleRule accentRule(Palette palette, Role role, Role container)
{
    // Accents start at 40 (light) or 80 (dark) and are paired with their container. The container
    // is the Nearer roleA, so it stays closer to the background, with the accent at least 10 tones
    // farther away.
    return {palette, [](const DynamicScheme& s) { return light(s, 40, 80); },    true, Role::Surface, true,
            kAccent, ToneDeltaPair{container, role, 10, Polarity::Nearer, false}};
}

RoleRule onAccentRule(Palette palette, Role accent)
{
    // On-accent text starts at the opposite extreme: 100 on a light scheme's accent and 20 on a
    // dark one's. It must reach kOnAccent against the accent itself.
    return {palette,     [](const DynamicScheme& s) { return light(s, 100, 20); }, false, accent, false, kOnAccent,
            std::nullopt};
}

RoleRule containerRule(Palette palette, Role accent, Role container)
{
    // Builds the same pair as accentRule, so resolving either the accent or the container settles
    // both the same way.
    return {palette,    [](const DynamicScheme& s) { return light(s, 90, 30); },      true, Role::Surface, true,
            kContainer, ToneDeltaPair{container, accent, 10, Polarity::Nearer, false}};
}

RoleRule onContainerRule(Palette palette, Role container)
{
    return {palette,     [](const DynamicScheme& s) { return light(s, 30, 90); }, false, container, false, kOnContainer,
            std::nullopt};
}

RoleRule surfaceRule(ToneFn tone)
{
    // Surfaces have no background and no curve, so toneOf returns their starting tone unchanged
    // and they end every recursion.
    return {Palette::Neutral, tone, true, std::nullopt, false, std::nullopt, std::nullopt};
}

RoleRule onSurfaceRule(Palette palette, ToneFn tone, ContrastCurve curve)
{
    return {palette, tone, false, Role::Surface, true, curve, std::nullopt};
}

RoleRule plainRule(Palette palette, ToneFn tone)
{
    return {palette, tone, false, std::nullopt, false, std::nullopt, std::nullopt};
}

const std::array<RoleRule, kRoleCount>& rules()
{
    // Built once, on first use. Each Role indexes its own entry, so every role passed to toneOf
    // needs an entry set here.
    static const std::array<RoleRule, kRoleCount> table = [] {
        std::array<RoleRule, kRoleCount> t{};
        auto set = [&t](Role role, const RoleRule& rule) { t[size_t(role)] = rule; };

        set(Role::Primary, accentRule(Palette::Primary, Role::Primary, Role::PrimaryContainer));
        set(Role::OnPrimary, onAccentRule(Palette::Primary, Role::Primary));
        set(Role::PrimaryContainer, containerRule(Palette::Primary, Role::Primary, Role::PrimaryContainer));
        set(Role::OnPrimaryContainer, onContainerRule(Palette::Primary, Role::PrimaryContainer));
        set(Role::Secondary, accentRule(Palette::Secondary, Role::Secondary, Role::SecondaryContainer));
        set(Role::OnSecondary, onAccentRule(Palette::Secondary, Role::Secondary));
        set(Role::SecondaryContainer, containerRule(Palette::Secondary, Role::Secondary, Role::SecondaryContainer));
        set(Role::OnSecondaryContainer, onContainerRule(Palette::Secondary, Role::SecondaryContainer));
        set(Role::Tertiary, accentRule(Palette::Tertiary, Role::Tertiary, Role::TertiaryContainer));
        set(Role::OnTertiary, onAccentRule(Palette::Tertiary, Role::Tertiary));
        set(Role::TertiaryContainer, containerRule(Palette::Tertiary, Role::Tertiary, Role::TertiaryContainer));
        set(Role::OnTertiaryContainer, onContainerRule(Palette::Tertiary, Role::TertiaryContainer));
        set(Role::Error, accentRule(Palette::Error, Role::Error, Role::ErrorContainer));
        set(Role::OnError, onAccentRule(Palette::Error, Role::Error));
        set(Role::ErrorContainer, containerRule(Palette::Error, Role::Error, Role::ErrorContainer));
        set(Role::OnErrorContainer, onContainerRule(Palette::Error, Role::ErrorContainer));

        set(Role::Background, surfaceRule([](const DynamicScheme& s) { return light(s, 98, 6); }));
        set(Role::OnBackground,
            {Palette::Neutral, [](const DynamicScheme& s) { return light(s, 10, 90); }, false, Role::Background, false,
             ContrastCurve{3.0, 3.0, 4.5, 7.0}, std::nullopt});
        set(Role::Surface, surfaceRule([](const DynamicScheme& s) { return light(s, 98, 6); }));
        set(Role::SurfaceDim, surfaceRule([](const DynamicScheme& s) {
                // On light schemes SurfaceDim darkens as contrast rises: 87 at standard, 80 at
                // 0.5, 75 at 1. Dark schemes keep 6.
                return s.isDark ? 6.0 : ContrastCurve{87, 87, 80, 75}.at(s.contrastLevel);
            }));
        set(Role::SurfaceBright, surfaceRule([](const DynamicScheme& s) {
                return s.isDark ? ContrastCurve{24, 24, 29, 34}.at(s.contrastLevel) : 98.0;
            }));
        set(Role::SurfaceContainerLowest, surfaceRule([](const DynamicScheme& s) {
                return s.isDark ? ContrastCurve{4, 4, 2, 0}.at(s.contrastLevel) : 100.0;
            }));
        set(Role::SurfaceContainerLow, surfaceRule([](const DynamicScheme& s) {
                return s.isDark ? ContrastCurve{10, 10, 11, 12}.at(s.contrastLevel)
                                : ContrastCurve{96, 96, 96, 95}.at(s.contrastLevel);
            }));
        set(Role::SurfaceContainer, surfaceRule([](const DynamicScheme& s) {
                return s.isDark ? ContrastCurve{12, 12, 16, 20}.at(s.contrastLevel)
                                : ContrastCurve{94, 94, 92, 90}.at(s.contrastLevel);
            }));
        set(Role::SurfaceContainerHigh, surfaceRule([](const DynamicScheme& s) {
                return s.isDark ? ContrastCurve{17, 17, 21, 25}.at(s.contrastLevel)
                                : ContrastCurve{92, 92, 88, 85}.at(s.contrastLevel);
            }));
        set(Role::SurfaceContainerHighest, surfaceRule([](const DynamicScheme& s) {
                return s.isDark ? ContrastCurve{22, 22, 26, 30}.at(s.contrastLevel)
                                : ContrastCurve{90, 90, 84, 80}.at(s.contrastLevel);
            }));
        set(Role::OnSurface,
            onSurfaceRule(Palette::Neutral, [](const DynamicScheme& s) { return light(s, 10, 90); },
                          {4.5, 7.0, 11.0, 21.0}));
        // Uses the same tones as a container but draws from the neutral-variant palette. With no
        // background, it keeps its starting tone.
        RoleRule surfaceVariant = surfaceRule([](const DynamicScheme& s) { return light(s, 90, 30); });
        surfaceVariant.palette = Palette::NeutralVariant;
        set(Role::SurfaceVariant, surfaceVariant);
        set(Role::OnSurfaceVariant,
            onSurfaceRule(Palette::NeutralVariant, [](const DynamicScheme& s) { return light(s, 30, 80); },
                          {3.0, 4.5, 7.0, 11.0}));
        set(Role::Outline,
            onSurfaceRule(Palette::NeutralVariant, [](const DynamicScheme& s) { return light(s, 50, 60); },
                          {1.5, 3.0, 4.5, 7.0}));
        set(Role::OutlineVariant,
            onSurfaceRule(Palette::NeutralVariant, [](const DynamicScheme& s) { return light(s, 80, 30); },
                          {1.0, 1.0, 3.0, 4.5}));
        set(Role::InverseSurface, plainRule(Palette::Neutral, [](const DynamicScheme& s) { return light(s, 20, 90); }));
        set(Role::InverseOnSurface,
            {Palette::Neutral, [](const DynamicScheme& s) { return light(s, 95, 20); }, false, Role::InverseSurface,
             false, ContrastCurve{4.5, 7.0, 11.0, 21.0}, std::nullopt});
        set(Role::InversePrimary,
            {Palette::Primary, [](const DynamicScheme& s) { return light(s, 80, 40); }, false, Role::InverseSurface,
             false, kAccent, std::nullopt});
        set(Role::Shadow, plainRule(Palette::Neutral, [](const DynamicScheme&) { return 0.0; }));
        set(Role::Scrim, plainRule(Palette::Neutral, [](const DynamicScheme&) { return 0.0; }));
        // Uses the same tones as the primary accent, but as a plain surface rule it gets no
        // pairing and no contrast adjustment.
        RoleRule tint = surfaceRule([](const DynamicScheme& s) { return light(s, 40, 80); });
        tint.palette = Palette::Primary;
        set(Role::SurfaceTint, tint);
        return t;
    }();
    return table;
}

const TonalPalette& paletteOf(const DynamicScheme& s, Palette palette)
{
    switch (palette) {
    case Palette::Primary:
        return s.primary;
    case Palette::Secondary:
        return s.secondary;
    case Palette::Tertiary:
        return s.tertiary;
    case Palette::Neutral:
        return s.neutral;
    case Palette::NeutralVariant:
        return s.neutralVariant;
    case Palette::Error:
        return s.error;
    }
    // Reached only for a value outside the enumerators.
    return s.neutral;
}

bool prefersLightForeground(double tone)
{
    // The tone is rounded first, so 59.6 counts as 60 and prefers a dark foreground.
    return std::round(tone) < 60.0;
}

// The tone with `ratio` contrast against `bgTone`, on the side that suits it.
double foregroundTone(double bgTone, double ratio)
{
    // The Unsafe variants fall back to 100 or 0, so both sides always have a candidate to compare.
    const double lighterTone = contrast::lighterUnsafe(bgTone, ratio);
    const double darkerTone = contrast::darkerUnsafe(bgTone, ratio);
    const double lighterRatio = contrast::ratioOfTones(lighterTone, bgTone);
    const double darkerRatio = contrast::ratioOfTones(darkerTone, bgTone);
    // On a dark background the lighter tone is kept when it reaches the ratio, beats the darker
    // tone, or both fall short by nearly the same amount. Otherwise the darker tone is used. On a
    // light background, such as tone 90 at ratio 4.5, the darker tone wins unless it misses the
    // ratio and the lighter tone does strictly better.
    if (prefersLightForeground(bgTone)) {
        const bool negligible =
            std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
        return (lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible) ? lighterTone : darkerTone;
    }
    return (darkerRatio >= ratio || darkerRatio >= lighterRatio) ? darkerTone : lighterTone;
}

std::optional<Role> backgroundOf(const DynamicScheme& s, const RoleRule& rule)
{
    if (rule.backgroundIsHighestSurface) {
        // This flag overrides `background`: SurfaceBright on dark schemes, SurfaceDim on light
        // ones.
        return s.isDark ? Role::SurfaceBright : Role::SurfaceDim;
    }
    return rule.background;
}

double toneOf(const DynamicScheme& s, Role role);

double pairedTone(const DynamicScheme& s, Role role, const RoleRule& rule)
{
    const ToneDeltaPair& pair = *rule.pair;
    // Every pair built here comes from accentRule or containerRule, which set
    // backgroundIsHighestSurface. The background is therefore the highest surface, and both
    // partners have curves.
    const double bgTone = toneOf(s, *backgroundOf(s, rule));
    const bool aIsNearer = pair.polarity == Polarity::Nearer;
    const Role nearer = aIsNearer ? pair.roleA : pair.roleB;
    const Role farther = aIsNearer ? pair.roleB : pair.roleA;
    const RoleRule& nearRule = rules()[size_t(nearer)];
    const RoleRule& farRule = rules()[size_t(farther)];
    // "Farther" means lighter on a dark scheme and darker on a light one. The ±1 turns that into a
    // signed tone direction.
    const double expansion = s.isDark ? 1.0 : -1.0;
    const double delta = pair.delta;

    const double nearRatio = nearRule.curve->at(s.contrastLevel);
    const double farRatio = farRule.curve->at(s.contrastLevel);
    const double nearInitial = nearRule.tone(s);
    const double farInitial = farRule.tone(s);
    // On a light scheme at standard contrast the background is SurfaceDim at 87. The container
    // starts at 90 and needs ratio 1, so it keeps 90. The primary starts at 40, and 87 against 40
    // gives about 4.6, above 4.5, so it keeps 40. The two are then 50 apart, well over the delta
    // of 10.
    double nearTone =
        contrast::ratioOfTones(bgTone, nearInitial) >= nearRatio ? nearInitial : foregroundTone(bgTone, nearRatio);
    double farTone =
        contrast::ratioOfTones(bgTone, farInitial) >= farRatio ? farInitial : foregroundTone(bgTone, farRatio);
    // At reduced contrast both partners move to the tone that just reaches the lower ratio,
    // whatever their starting tones.
    if (s.contrastLevel < 0.0) {
        nearTone = foregroundTone(bgTone, nearRatio);
        farTone = foregroundTone(bgTone, farRatio);
    }

    // When the two are too close, the farther role moves delta beyond the nearer one: on a dark
    // scheme, near 60 and far 65 give far 70. If clamping at 0 or 100 stops that, the nearer role
    // moves back instead.
    if ((farTone - nearTone) * expansion < delta) {
        farTone = std::clamp(nearTone + delta * expansion, 0.0, 100.0);
        if ((farTone - nearTone) * expansion < delta) {
            nearTone = std::clamp(farTone - delta * expansion, 0.0, 100.0);
        }
    }

    // Tones 50 to 59 contrast poorly with both black and white: step out of them.
    if (nearTone >= 50.0 && nearTone < 60.0) {
        // The nearer role steps to 60 on dark schemes or 49 on light ones, and the farther role
        // follows to keep the delta. On a dark scheme, near 55 and far 62 become 60 and 70.
        if (expansion > 0) {
            nearTone = 60.0;
            farTone = std::max(farTone, nearTone + delta * expansion);
        } else {
            nearTone = 49.0;
            farTone = std::min(farTone, nearTone + delta * expansion);
        }
    } else if (farTone >= 50.0 && farTone < 60.0) {
        if (pair.stayTogether) {
            if (expansion > 0) {
                nearTone = 60.0;
                farTone = std::max(farTone, nearTone + delta * expansion);
            } else {
                nearTone = 49.0;
                farTone = std::min(farTone, nearTone + delta * expansion);
            }
        } else {
            // Without stayTogether only the farther role leaves the band, and it may end up closer
            // than delta to the nearer one.
            farTone = expansion > 0 ? 60.0 : 49.0;
        }
    }
    // Both roles of a pair run this same computation, and each returns its own side.
    return role == nearer ? nearTone : farTone;
}

double toneOf(const DynamicScheme& s, Role role)
{
    // The recursion ends because, in this table, every background chain reaches a surface or
    // InverseSurface, and neither has a background of its own.
    const RoleRule& rule = rules()[size_t(role)];
    if (rule.pair) {
        return pairedTone(s, role, rule);
    }
    double answer = rule.tone(s);
    const std::optional<Role> background = backgroundOf(s, rule);
    if (!background || !rule.curve) {
        return answer;
    }
    const double bgTone = toneOf(s, *background);
    const double wanted = rule.curve->at(s.contrastLevel);
    // At reduced contrast the tone is always recomputed; otherwise only when the starting tone
    // misses the ratio.
    if (contrast::ratioOfTones(bgTone, answer) < wanted || s.contrastLevel < 0.0) {
        answer = foregroundTone(bgTone, wanted);
    }
    // A background role that lands in 50..59 moves to 49 when that still meets the ratio against
    // its own background, and to 60 otherwise.
    if (rule.isBackground && answer >= 50.0 && answer < 60.0) {
        answer = contrast::ratioOfTones(49.0, bgTone) >= wanted ? 49.0 : 60.0;
    }
    return answer;
}

// roleName indexes this table by the Role's value, so the entries must follow the enum's order.
constexpr const char* kRoleNames[kRoleCount] = {
    "primary",
    "onPrimary",
    "primaryContainer",
    "onPrimaryContainer",
    "secondary",
    "onSecondary",
    "secondaryContainer",
    "onSecondaryContainer",
    "tertiary",
    "onTertiary",
    "tertiaryContainer",
    "onTertiaryContainer",
    "error",
    "onError",
    "errorContainer",
    "onErrorContainer",
    "background",
    "onBackground",
    "surface",
    "onSurface",
    "surfaceVariant",
    "onSurfaceVariant",
    "surfaceDim",
    "surfaceBright",
    "surfaceContainerLowest",
    "surfaceContainerLow",
    "surfaceContainer",
    "surfaceContainerHigh",
    "surfaceContainerHighest",
    "outline",
    "outlineVariant",
    "inverseSurface",
    "inverseOnSurface",
    "inversePrimary",
    "shadow",
    "scrim",
    "surfaceTint",
};

} // namespace

const char* roleName(Role role)
{
    return kRoleNames[size_t(role)];
}

DynamicScheme DynamicScheme::tonalSpot(Argb seed, bool isDark, double contrastLevel)
{
    DynamicScheme s;
    // The seed is kept in HCT form, and only its hue feeds the palettes.
    s.source = Hct::fromArgb(seed);
    s.isDark = isDark;
    s.contrastLevel = contrastLevel;
    const double hue = s.source.hue();
    // Primary, secondary, neutral and neutral variant share the seed's hue and differ only in the
    // second argument. Tertiary's hue is rotated by 60 degrees. Error is fixed at 25 and 84
    // whatever the seed.
    s.primary = TonalPalette(hue, 36.0);
    s.secondary = TonalPalette(hue, 16.0);
    s.tertiary = TonalPalette(sanitizeDegrees(hue + 60.0), 24.0);
    s.neutral = TonalPalette(hue, 6.0);
    s.neutralVariant = TonalPalette(hue, 8.0);
    s.error = TonalPalette(25.0, 84.0);
    return s;
}

double DynamicScheme::tone(Role role) const
{
    // Recomputed on every call with nothing cached. A paired role also resolves its partner and
    // its background on the way.
    return toneOf(*this, role);
}

Argb DynamicScheme::color(Role role) const
{
    // The palette comes from the role's rule and the tone from toneOf. A role's colour therefore
    // changes with isDark and contrastLevel even though the palettes themselves do not.
    return paletteOf(*this, rules()[size_t(role)].palette).tone(tone(role));
}

} // namespace materialcolor
