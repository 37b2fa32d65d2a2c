#pragma once
// The tonal-spot dynamic scheme: six tonal palettes derived from a seed colour
// and the colour roles read from them, each role at a tone that keeps its
// contrast against the role it is drawn on.
#include "core/theme/material_color/color_utils.h"
#include "core/theme/material_color/hct.h"
#include "core/theme/material_color/tonal_palette.h"

namespace materialcolor
{

enum class Role
{
    Primary,
    OnPrimary,
    PrimaryContainer,
    OnPrimaryContainer,
    Secondary,
    OnSecondary,
    SecondaryContainer,
    OnSecondaryContainer,
    Tertiary,
    OnTertiary,
    TertiaryContainer,
    OnTertiaryContainer,
    Error,
    OnError,
    ErrorContainer,
    OnErrorContainer,
    Background,
    OnBackground,
    Surface,
    OnSurface,
    SurfaceVariant,
    OnSurfaceVariant,
    SurfaceDim,
    SurfaceBright,
    SurfaceContainerLowest,
    SurfaceContainerLow,
    SurfaceContainer,
    SurfaceContainerHigh,
    SurfaceContainerHighest,
    Outline,
    OutlineVariant,
    InverseSurface,
    InverseOnSurface,
    InversePrimary,
    Shadow,
    Scrim,
    SurfaceTint,
};

inline constexpr int kRoleCount = int(Role::SurfaceTint) + 1;

// The role's name in lower camel case ("primaryContainer").
const char* roleName(Role role);

struct DynamicScheme
{
    Hct source;
    bool isDark = false;
    double contrastLevel = 0.0; // -1 (reduced) .. 0 (standard) .. 1 (high)
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;

    // Tonal spot: calm, a low-chroma primary with a tertiary 60 degrees round the hue wheel.
    static DynamicScheme tonalSpot(Argb seed, bool isDark, double contrastLevel = 0.0);

    double tone(Role role) const;
    Argb color(Role role) const;
};

} // namespace materialcolor
