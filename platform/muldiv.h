#pragma once

// a * b / c as the Windows layouts compute it: a 64-bit product, rounded to
// the nearest integer with halves away from zero; -1 when c is 0 or the
// result does not fit an int.
int MulDiv(int a, int b, int c);
