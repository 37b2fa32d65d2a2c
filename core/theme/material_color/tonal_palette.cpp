#include "core/theme/material_color/tonal_palette.h"

#include <cmath>

namespace materialcolor
{

TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(hue)
    , m_chroma(chroma)
{ }

TonalPalette TonalPalette::fromArgb(Argb argb)
{
    const Hct hct = Hct::fromArgb(argb);
    return TonalPalette(hct.hue(), hct.chroma());
}

Argb TonalPalette::tone(double tone) const
{
    // Just below white the most chromatic yellows collapse to a pinkish white;
    // tone 99 of the yellows is the mean of tones 98 and 100 instead.
    if (tone == 99.0 && m_hue >= 105.0 && m_hue < 125.0) {
        const Argb a = solveToArgb(m_hue, m_chroma, 98.0);
        const Argb b = solveToArgb(m_hue, m_chroma, 100.0);
        auto mean = [](int x, int y) { return int(std::lround((x + y) / 2.0)); };
        return argbFromRgb(mean(redOf(a), redOf(b)), mean(greenOf(a), greenOf(b)), mean(blueOf(a), blueOf(b)));
    }
    return solveToArgb(m_hue, m_chroma, tone);
}

} // namespace materialcolor
