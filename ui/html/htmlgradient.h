#pragma once

#include "platform/canvas.h"

// Paints r in n bands from c1 to c2, left to right or top to bottom.
void DrawHTMLGradient(Canvas &canvas, TColor c1, TColor c2, int n, const CanvasRect &r,
                      bool horizontal);
