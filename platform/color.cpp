#include "platform/color.h"

#include <array>

namespace {

// The desktop's default system colours.
std::array<TColor, 31> &sysColors()
{
    static std::array<TColor, 31> colors = {
        RGBColor(200, 200, 200), // 0 scroll bar
        RGBColor(0, 0, 0),       // 1 desktop
        RGBColor(153, 180, 209), // 2 active caption
        RGBColor(191, 205, 219), // 3 inactive caption
        RGBColor(240, 240, 240), // 4 menu
        RGBColor(255, 255, 255), // 5 window
        RGBColor(100, 100, 100), // 6 window frame
        RGBColor(0, 0, 0),       // 7 menu text
        RGBColor(0, 0, 0),       // 8 window text
        RGBColor(0, 0, 0),       // 9 caption text
        RGBColor(180, 180, 180), // 10 active border
        RGBColor(244, 247, 252), // 11 inactive border
        RGBColor(171, 171, 171), // 12 application workspace
        RGBColor(0, 120, 215),   // 13 highlight
        RGBColor(255, 255, 255), // 14 highlight text
        RGBColor(240, 240, 240), // 15 button face
        RGBColor(160, 160, 160), // 16 button shadow
        RGBColor(109, 109, 109), // 17 grey text
        RGBColor(0, 0, 0),       // 18 button text
        RGBColor(0, 0, 0),       // 19 inactive caption text
        RGBColor(255, 255, 255), // 20 button highlight
        RGBColor(105, 105, 105), // 21 3D dark shadow
        RGBColor(227, 227, 227), // 22 3D light
        RGBColor(0, 0, 0),       // 23 info text
        RGBColor(255, 255, 225), // 24 info background
        RGBColor(0, 0, 0),       // 25 unused
        RGBColor(0, 102, 204),   // 26 hot light
        RGBColor(185, 209, 234), // 27 gradient active caption
        RGBColor(215, 228, 242), // 28 gradient inactive caption
        RGBColor(0, 120, 215),   // 29 menu highlight
        RGBColor(240, 240, 240), // 30 menu bar
    };
    return colors;
}

} // namespace

TColor GetSysColor(int index)
{
    if (index < 0 || index >= int(sysColors().size()))
        return 0;
    return sysColors()[size_t(index)];
}

void SetSysColor(int index, TColor value)
{
    if (index >= 0 && index < int(sysColors().size()))
        sysColors()[size_t(index)] = value & 0xFFFFFF;
}

TColor ColorToRGB(TColor c)
{
    if (IsSystemColor(c))
        return GetSysColor(int(c & 0xFF));
    if (c == clNone || c == clDefault)
        return clBlack;
    return c & 0xFFFFFF;
}

QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor &c) { return RGBColor(c.red(), c.green(), c.blue()); }
