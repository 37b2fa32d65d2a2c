#pragma once
// Contrast ratios between tones (WCAG: (lighter Y + 5) / (darker Y + 5)) and
// the tones that reach a wanted ratio against another.
namespace materialcolor::contrast
{

double ratioOfTones(double toneA, double toneB);
// A tone lighter (darker) than `tone` with at least `ratio`, or -1 when none exists.
double lighter(double tone, double ratio);
double darker(double tone, double ratio);
// As above, but 100 (0) when no tone reaches the ratio.
double lighterUnsafe(double tone, double ratio);
double darkerUnsafe(double tone, double ratio);

} // namespace materialcolor::contrast
