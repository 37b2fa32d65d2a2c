#pragma once
// CAM16 colour appearance: hue, chroma, lightness J and the rest of the
// correlates of a colour under given viewing conditions, plus the uniform
// J*a*b* coordinates used for colour distance.
#include "core/theme/material_color/color_utils.h"
#include "core/theme/material_color/viewing_conditions.h"

namespace materialcolor
{

struct Cam16
{
    double hue = 0;
    double chroma = 0;
    double j = 0;
    double q = 0;
    double m = 0;
    double s = 0;
    double jstar = 0;
    double astar = 0;
    double bstar = 0;

    static Cam16 fromArgb(Argb argb, const ViewingConditions& vc = ViewingConditions::standard());
    static Cam16 fromXyz(const Vec3& xyz, const ViewingConditions& vc = ViewingConditions::standard());
    static Cam16 fromJch(double j, double chroma, double hue,
                         const ViewingConditions& vc = ViewingConditions::standard());

    Vec3 toXyz(const ViewingConditions& vc = ViewingConditions::standard()) const;
    Argb toArgb(const ViewingConditions& vc = ViewingConditions::standard()) const;
    double distance(const Cam16& other) const;
};

// The CAM16 hue (degrees) of a linear RGB colour, without the other correlates.
double cam16HueOfLinrgb(const Vec3& linrgb, const ViewingConditions& vc = ViewingConditions::standard());

} // namespace materialcolor
