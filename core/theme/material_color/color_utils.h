#pragma once
// Conversions between 8-bit sRGB, linear RGB, CIE XYZ and CIE L*, the ground
// floor of the colour science. Colours travel as 0xAARRGGBB integers; linear
// RGB and XYZ components use the 0..100 scale.
#include <array>
#include <cstdint>

namespace materialcolor
{

using Argb = std::uint32_t;
using Vec3 = std::array<double, 3>;

Argb argbFromRgb(int red, int green, int blue);
int redOf(Argb argb);
int greenOf(Argb argb);
int blueOf(Argb argb);

// sRGB component 0..255 -> linear 0..100, and back (rounded and clamped).
double linearized(int component);
int delinearized(double linear);

Vec3 linrgbFromArgb(Argb argb);
Argb argbFromLinrgb(const Vec3& linrgb);
Vec3 xyzFromArgb(Argb argb);
Argb argbFromXyz(const Vec3& xyz);
Vec3 xyzFromLinrgb(const Vec3& linrgb);
Vec3 linrgbFromXyz(const Vec3& xyz);

// L* (0..100) <-> relative luminance Y (0..100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
Argb argbFromLstar(double lstar); // the grey of that lightness

// The D65 white point in XYZ.
const Vec3& whitePointD65();

double sanitizeDegrees(double degrees);
double signum(double value);
double lerp(double start, double stop, double amount);

} // namespace materialcolor
