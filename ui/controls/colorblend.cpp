/*
 * Per-channel colour arithmetic. Darken and Blend first resolve each colour to RGB. They then run
 * a helper on the red, green and blue channels separately and rebuild the colour with RGBColor.
 * Each helper rounds with nearbyint and clamps its result into 0..255.
 */
#include "ui/controls/colorblend.h"

#include <algorithm>
#include <cmath>

namespace {

int darkenChannel(int c, int p)
{
    if (c == 0)
        return p >= 0 ? std::min(p, 255) : 0;
    // nearbyint rounds half to even in the default rounding mode.
    const double v = std::nearbyint(double(c) * double(std::min(100 + p, 100)) / 100.0);
    return std::clamp(int(v), 0, 255);
}

int blendChannel(int a, int b, int p)
{
    // With a = 200, b = 100 and p = 30 this gives 0.3 * 200 + 0.7 * 100 = 130.
    const double v = std::nearbyint(double(p) / 100.0 * a + (1.0 - double(p) / 100.0) * b);
    return std::clamp(int(v), 0, 255);
}

} // namespace

TColor Darken(TColor color, int percentR, int percentG, int percentB)
{
    if (color == clNone)
        return color;
    const TColor rgb = ColorToRGB(color);
    return RGBColor(darkenChannel(GetRValue(rgb), percentR),
                    darkenChannel(GetGValue(rgb), percentG),
                    darkenChannel(GetBValue(rgb), percentB));
}

TColor Darken(TColor color, int percent)
{
    return Darken(color, percent, percent, percent);
}

TColor Blend(TColor a, TColor b, int percent)
{
    // The percent checks run before the clNone checks, so a percent outside 1..99 returns that
    // endpoint even when it is clNone.
    if (percent >= 100)
        return a;
    if (percent < 1)
        return b;
    if (a == clNone)
        return b;
    if (b == clNone)
        return a;
    const TColor ra = ColorToRGB(a);
    const TColor rb = ColorToRGB(b);
    return RGBColor(blendChannel(GetRValue(ra), GetRValue(rb), percent),
                    blendChannel(GetGValue(ra), GetGValue(rb), percent),
                    blendChannel(GetBValue(ra), GetBValue(rb), percent));
}
