#pragma once
// A tonal palette: one hue and chroma, any tone from 0 (black) to 100 (white).
#include "core/theme/material_color/color_utils.h"
#include "core/theme/material_color/hct.h"

namespace materialcolor
{

class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma);
    static TonalPalette fromArgb(Argb argb);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    Argb tone(double tone) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
};

} // namespace materialcolor
