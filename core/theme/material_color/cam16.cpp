/*
 * Computes CAM16 appearance correlates. The forward path goes from ARGB to XYZ, then to discounted
 * and compressed cone responses, then to opponent components. From those come hue, lightness J,
 * brightness Q, chroma, colourfulness M, saturation s and the J*a*b* coordinates. fromJch fills
 * the same correlates from J, chroma and hue without going through XYZ, and toXyz runs the forward
 * steps backwards. Every step reads its constants from the ViewingConditions passed in, so a
 * colour must be converted back under the same conditions it was measured under.
 */
#include "core/theme/material_color/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace materialcolor
{

namespace
{

constexpr double kPi = std::numbers::pi;

// Post-adaptation cone responses of an XYZ colour.
Vec3 adaptedResponses(const Vec3& xyz, const ViewingConditions& vc)
{
    const Vec3 cone = cam16RgbFromXyz(xyz);
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        // Each cone response is scaled by its discount factor, then compressed. The sign is
        // handled separately, so negative responses compress symmetrically, and the magnitude
        // stays below 400.
        const double d = vc.rgbD[i] * cone[i];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    return adapted;
}

double hueFromAdapted(const Vec3& a, double* redGreen = nullptr, double* yellowBlue = nullptr)
{
    // These are the red-green and yellow-blue opponent components. The hue is their atan2 in
    // degrees, moved into [0, 360), so -90 becomes 270.
    const double ra = (11.0 * a[0] - 12.0 * a[1] + a[2]) / 11.0;
    const double yb = (a[0] + a[1] - 2.0 * a[2]) / 9.0;
    if (redGreen) {
        *redGreen = ra;
    }
    if (yellowBlue) {
        *yellowBlue = yb;
    }
    const double degrees = std::atan2(yb, ra) * 180.0 / kPi;
    if (degrees < 0) {
        return degrees + 360.0;
    }
    if (degrees >= 360.0) {
        return degrees - 360.0;
    }
    return degrees;
}

double eccentricity(double hue)
{
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    // The eccentricity factor. Since cos lies in [-1, 1], the factor ranges from 0.7 to 1.2.
    return 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
}

} // namespace

Cam16 Cam16::fromArgb(Argb argb, const ViewingConditions& vc)
{
    return fromXyz(xyzFromArgb(argb), vc);
}

Cam16 Cam16::fromXyz(const Vec3& xyz, const ViewingConditions& vc)
{
    const Vec3 a = adaptedResponses(xyz, vc);
    double redGreen = 0;
    double yellowBlue = 0;
    const double hue = hueFromAdapted(a, &redGreen, &yellowBlue);
    const double u = (20.0 * a[0] + 20.0 * a[1] + 21.0 * a[2]) / 20.0;
    const double p2 = (40.0 * a[0] + 20.0 * a[1] + a[2]) / 20.0;

    // The achromatic response. J is exactly 100 when it equals vc.aw, the white's response, and
    // otherwise follows the power c·z of their quotient.
    const double ac = p2 * vc.nbb;
    Cam16 cam;
    cam.hue = hue;
    cam.j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    cam.q = 4.0 / vc.c * std::sqrt(cam.j / 100.0) * (vc.aw + 4.0) * vc.flRoot;

    const double p1 = 50000.0 / 13.0 * eccentricity(hue) * vc.nc * vc.ncb;
    // t grows with the size of the opponent components and shrinks as u rises. Alpha, derived from
    // t, is the chroma before the lightness factor sqrt(J/100) is applied.
    const double t = p1 * std::hypot(redGreen, yellowBlue) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    cam.chroma = alpha * std::sqrt(cam.j / 100.0);
    cam.m = cam.chroma * vc.flRoot;
    cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));

    // The uniform coordinates used by distance(). J* keeps J = 100 at 1.7 × 100 / 1.7 = 100 and
    // lifts middle values. M* is log(1 + 0.0228 M) / 0.0228, so M = 0 gives 0.
    cam.jstar = (1.0 + 100.0 * 0.007) * cam.j / (1.0 + 0.007 * cam.j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * cam.m);
    const double hueRadians = hue * kPi / 180.0;
    cam.astar = mstar * std::cos(hueRadians);
    cam.bstar = mstar * std::sin(hueRadians);
    return cam;
}

Cam16 Cam16::fromJch(double j, double chroma, double hue, const ViewingConditions& vc)
{
    Cam16 cam;
    cam.j = j;
    cam.chroma = chroma;
    cam.hue = hue;
    cam.q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    cam.m = chroma * vc.flRoot;
    // fromXyz sets chroma to alpha times sqrt(J/100), so dividing recovers alpha: chroma 40 at J
    // 25 gives alpha 80.
    const double alpha = chroma / std::sqrt(j / 100.0);
    cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    cam.jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * cam.m);
    const double hueRadians = hue * kPi / 180.0;
    cam.astar = mstar * std::cos(hueRadians);
    cam.bstar = mstar * std::sin(hueRadians);
    return cam;
}

Vec3 Cam16::toXyz(const ViewingConditions& vc) const
{
    // Zero chroma or zero J gives alpha 0, which avoids dividing by sqrt(0) for black.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hueRadians = hue * kPi / 180.0;
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;

    // Inverts the opponent and achromatic formulas, recovering the three compressed cone responses
    // from p2, a and b.
    const Vec3 adapted = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                          (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone;
    for (int i = 0; i < 3; ++i) {
        // Undoes the compression. A magnitude over 400 would make the denominator negative, so the
        // base is floored at 0. Dividing by rgbD then undoes the discount.
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return xyzFromCam16Rgb(cone);
}

Argb Cam16::toArgb(const ViewingConditions& vc) const
{
    return argbFromXyz(toXyz(vc));
}

double Cam16::distance(const Cam16& other) const
{
    const double dj = jstar - other.jstar;
    const double da = astar - other.astar;
    const double db = bstar - other.bstar;
    // ΔE' = 1.41 × ΔE^0.63 over J*a*b*: identical colours give 0, and a Euclidean ΔE of 1 gives
    // 1.41.
    return 1.41 * std::pow(std::sqrt(dj * dj + da * da + db * db), 0.63);
}

double cam16HueOfLinrgb(const Vec3& linrgb, const ViewingConditions& vc)
{
    // Runs only the steps up to the hue and skips the other correlates.
    return hueFromAdapted(adaptedResponses(xyzFromLinrgb(linrgb), vc));
}

} // namespace materialcolor
