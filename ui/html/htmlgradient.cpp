/*
 * Fills a rectangle with n solid colour bands that step linearly from c1 towards c2. Pen and brush
 * are left set to the last band's colour.
 */
#include "ui/html/htmlgradient.h"

#include "ui/html/htmlline.h"

#include <algorithm>
#include <cmath>

using htmlline::sat;

void DrawHTMLGradient(Canvas &canvas, TColor c1, TColor c2, int n, const CanvasRect &r,
                      bool horizontal)
{
    // A zero or negative band count paints the whole rectangle as a single band in c1.
    if (n <= 0)
        n = 1;
    const TColor from = ColorToRGB(c1);
    const TColor to = ColorToRGB(c2);
    const int r1 = GetRValue(from), g1 = GetGValue(from), b1 = GetBValue(from);
    const int dr = GetRValue(to) - r1, dg = GetGValue(to) - g1, db = GetBValue(to) - b1;
    const long long extent = horizontal ? static_cast<long long>(r.right) - r.left
                                        : static_cast<long long>(r.bottom) - r.top;
    const double size = double(extent) / n;
    const long long origin = horizontal ? r.left : r.top;
    const long long end = horizontal ? r.right : r.bottom;
    TColor band = from;
    for (int k = 0; k < n; ++k) {
        // Band k goes k/n of the way, so the last band stops one step short of c2. For red going
        // from 0 to 255 with n = 4, the bands are 0, 64, 128 and 191.
        band = RGBColor(r1 + int(std::lround(double(k) * dr / n)),
                        g1 + int(std::lround(double(k) * dg / n)),
                        b1 + int(std::lround(double(k) * db / n)));
        const long long start = origin + std::llround(k * size);
        // Each band reaches one pixel past its nominal size so that rounding leaves no gaps, but
        // it never passes the rectangle's far edge.
        const long long stop = std::min(end, start + static_cast<long long>(size) + 1);
        if (stop <= start)
            continue;
        const CanvasRect part = horizontal ? CanvasRect{sat(start), r.top, sat(stop), r.bottom}
                                           : CanvasRect{r.left, sat(start), r.right, sat(stop)};
        canvas.fillSolid(part, band);
    }
    canvas.setPenColor(band);
    canvas.setBrushColor(band);
}
