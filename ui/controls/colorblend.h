#pragma once

#include "platform/color.h"

// Darkens each channel of a colour by a percentage (normally negative). A
// channel of 0 takes a non-negative percentage as its value and stays 0 for a
// negative one; other channels are scaled by min(100 + p, 100) / 100 and
// rounded half to even, so a positive percentage never lightens them.
// System colours are resolved first; clNone passes through unchanged.
TColor Darken(TColor color, int percentR, int percentG, int percentB);
TColor Darken(TColor color, int percent);

// Mixes p percent of a with the rest of b. p >= 100 gives a, p < 1 gives b,
// and a missing colour (clNone) yields the other one.
TColor Blend(TColor a, TColor b, int percent);
