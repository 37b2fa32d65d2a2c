#pragma once
// The surroundings a colour is seen in, as CAM16 needs them: the values that
// depend only on the white point, the adapting luminance, the background and
// the surround are worked out once here.
#include "core/theme/material_color/color_utils.h"

namespace materialcolor
{

struct ViewingConditions
{
    double n = 0; // background luminance relative to the white
    double aw = 0; // achromatic response of the white
    double nbb = 0; // background induction factor
    double ncb = 0; // chromatic induction factor
    double c = 0; // exponential non-linearity of the surround
    double nc = 0; // chromatic induction of the surround
    Vec3 rgbD{}; // degree-of-adaptation gains per cone channel
    double fl = 0; // luminance-level adaptation factor
    double flRoot = 0; // fl^0.25
    double z = 0; // base exponential non-linearity

    static ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
                                  double surround, bool discountingIlluminant);

    // sRGB viewed on an average display: D65 white, 200/pi * Y(L*=50) cd/m2,
    // a background of L* 50, an average surround and no discounting.
    static const ViewingConditions& standard();
};

// The CAM16 cone space: XYZ -> cone responses and back.
Vec3 cam16RgbFromXyz(const Vec3& xyz);
Vec3 xyzFromCam16Rgb(const Vec3& rgb);

} // namespace materialcolor
