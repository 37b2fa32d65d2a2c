#include "core/theme/material_color/hct.h"

#include "core/theme/material_color/cam16.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace materialcolor
{

namespace
{

// Relative luminance of a linear RGB colour (the Y row of sRGB -> XYZ).
double yOfLinrgb(const Vec3& c)
{
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// True when `x` lies on the arc that runs counter-clockwise from `a` to `b`.
bool onArc(double a, double x, double b)
{
    return sanitizeDegrees(x - a) <= sanitizeDegrees(b - a);
}

// The colour of the requested hue and chroma whose luminance is `y`, found by
// Newton steps on the CAM16 lightness J (Y grows roughly with J squared).
// A luminance within 0.002 of `y` is close enough; after five steps the last
// estimate stands. Returns false when the colour is not displayable.
bool findByLightness(double hue, double chroma, double y, Argb* result)
{
    const ViewingConditions& vc = ViewingConditions::standard();
    double j = std::sqrt(y) * 11.0;
    for (int round = 0; round < 5; ++round) {
        const Cam16 cam = Cam16::fromJch(j, chroma, hue, vc);
        const Vec3 linrgb = linrgbFromXyz(cam.toXyz(vc));
        if (linrgb[0] < 0.0 || linrgb[1] < 0.0 || linrgb[2] < 0.0) {
            return false;
        }
        const double fy = yOfLinrgb(linrgb);
        if (!(fy > 0.0)) {
            return false;
        }
        if (round == 4 || std::abs(fy - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) {
                return false;
            }
            *result = argbFromLinrgb(linrgb);
            return true;
        }
        j -= (fy - y) * j / (2.0 * fy);
    }
    return false;
}

// The most chromatic displayable colour with luminance `y` and the given hue.
// The colours of luminance `y` inside the RGB cube form a convex polygon around
// the grey; its rim, walked in hue order, holds the answer.
Argb boundaryColor(double hue, double y)
{
    struct Vertex
    {
        Vec3 rgb;
        double hue;
    };
    static constexpr double kWeights[3] = {0.2126, 0.7152, 0.0722};
    std::vector<Vertex> rim;
    // Every cube edge runs along one axis with the other two fixed at 0 or 100.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (double fu : {0.0, 100.0}) {
            for (double fv : {0.0, 100.0}) {
                const double rest = y - kWeights[u] * fu - kWeights[v] * fv;
                const double value = rest / kWeights[axis];
                if (value < 0.0 || value > 100.0) {
                    continue;
                }
                Vec3 point{};
                point[axis] = value;
                point[u] = fu;
                point[v] = fv;
                rim.push_back({point, cam16HueOfLinrgb(point)});
            }
        }
    }
    if (rim.size() < 2) {
        return argbFromLstar(lstarFromY(y));
    }
    std::sort(rim.begin(), rim.end(), [](const Vertex& a, const Vertex& b) { return a.hue < b.hue; });

    // The rim edge whose ends enclose the hue.
    size_t left = rim.size() - 1;
    for (size_t i = 0; i < rim.size(); ++i) {
        const size_t next = (i + 1) % rim.size();
        if (onArc(rim[i].hue, hue, rim[next].hue)) {
            left = i;
            break;
        }
    }
    const Vertex& a = rim[left];
    const Vertex& b = rim[(left + 1) % rim.size()];

    auto pointAt = [&](double t) {
        return Vec3{a.rgb[0] + (b.rgb[0] - a.rgb[0]) * t, a.rgb[1] + (b.rgb[1] - a.rgb[1]) * t,
                    a.rgb[2] + (b.rgb[2] - a.rgb[2]) * t};
    };
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2.0;
        if (onArc(a.hue, cam16HueOfLinrgb(pointAt(mid)), hue)) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return argbFromLinrgb(pointAt((low + high) / 2.0));
}

} // namespace

Argb solveToArgb(double hue, double chroma, double tone)
{
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
        return argbFromLstar(tone);
    }
    hue = sanitizeDegrees(hue);
    const double y = yFromLstar(tone);
    Argb exact = 0;
    if (findByLightness(hue, chroma, y, &exact)) {
        return exact;
    }
    return boundaryColor(hue, y);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return fromArgb(solveToArgb(hue, chroma, tone));
}

Hct Hct::fromArgb(Argb argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    Hct hct;
    hct.m_hue = cam.hue;
    hct.m_chroma = cam.chroma;
    hct.m_tone = lstarFromArgb(argb);
    hct.m_argb = argb;
    return hct;
}

} // namespace materialcolor
