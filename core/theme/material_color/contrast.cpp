/*
 * Works on tones (L*) by converting them to relative luminance Y and comparing (lighter Y + 5) /
 * (darker Y + 5). lighter() and darker() solve that ratio for the other Y and convert it back to a
 * tone. The Unsafe variants replace a failed solve with the extreme tone.
 */
#include "core/theme/material_color/contrast.h"

#include "core/theme/material_color/color_utils.h"

#include <algorithm>
#include <cmath>

namespace materialcolor::contrast
{

namespace
{

double ratioOfYs(double y1, double y2)
{
    const double lighterY = std::max(y1, y2);
    // Argument order does not matter: Y 100 against Y 0 gives 105 / 5 = 21 either way, and equal
    // Ys give 1.
    const double darkerY = lighterY == y2 ? y1 : y2;
    return (lighterY + 5.0) / (darkerY + 5.0);
}

} // namespace

double ratioOfTones(double toneA, double toneB)
{
    toneA = std::clamp(toneA, 0.0, 100.0);
    toneB = std::clamp(toneB, 0.0, 100.0);
    return ratioOfYs(yFromLstar(toneA), yFromLstar(toneB));
}

double lighter(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0) {
        return -1.0;
    }
    const double darkY = yFromLstar(tone);
    // Solved from the ratio: tone 0 (Y 0) at ratio 4.5 gives Y = 4.5 × 5 − 5 = 17.5.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double reached = ratioOfYs(lightY, darkY);
    if (reached < ratio && std::abs(reached - ratio) > 0.04) {
        return -1.0;
    }
    // A little margin so rounding to sRGB does not fall short of the ratio.
    const double result = lstarFromY(lightY) + 0.4;
    // A Y beyond 100 has no tone: tone 100 at ratio 4.5 needs Y 467.5, so -1 comes back.
    if (result < 0.0 || result > 100.0) {
        return -1.0;
    }
    return result;
}

double darker(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0) {
        return -1.0;
    }
    const double lightY = yFromLstar(tone);
    // Tone 100 (Y 100) at ratio 4.5 gives 105 / 4.5 − 5 ≈ 18.3. The 0.4 taken off the result below
    // gives the same margin as in lighter().
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double reached = ratioOfYs(lightY, darkY);
    if (reached < ratio && std::abs(reached - ratio) > 0.04) {
        return -1.0;
    }
    const double result = lstarFromY(darkY) - 0.4;
    if (result < 0.0 || result > 100.0) {
        return -1.0;
    }
    return result;
}

double lighterUnsafe(double tone, double ratio)
{
    const double safe = lighter(tone, ratio);
    return safe < 0.0 ? 100.0 : safe;
}

double darkerUnsafe(double tone, double ratio)
{
    const double safe = darker(tone, ratio);
    return safe < 0.0 ? 0.0 : safe;
}

} // namespace materialcolor::contrast
