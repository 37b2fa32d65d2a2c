#pragma once
// HCT: CAM16 hue and chroma with CIE L* as tone. Any hue/chroma/tone request
// is answered with a displayable sRGB colour of exactly that hue and tone and
// the closest chroma that sRGB can show.
#include "core/theme/material_color/color_utils.h"

namespace materialcolor
{

class Hct
{
public:
    static Hct from(double hue, double chroma, double tone);
    static Hct fromArgb(Argb argb);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb toArgb() const { return m_argb; }

private:
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    Argb m_argb = 0xFF000000u;
};

// The sRGB colour for a hue (degrees), chroma and tone (L*). When the chroma
// cannot be reached at that hue and tone, the most chromatic colour of that
// hue and tone is returned.
Argb solveToArgb(double hue, double chroma, double tone);

} // namespace materialcolor
