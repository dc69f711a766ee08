/*
 * Computes a*b/c on magnitudes in 64 bits, applies the sign afterwards, and maps a zero divisor or
 * an out-of-range quotient to -1.
 */
#include "platform/muldiv.h"

#include <cstdint>
#include <limits>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::uint64_t p = product < 0 ? 0 - std::uint64_t(product) : std::uint64_t(product);
    const std::uint64_t d = c < 0 ? 0 - std::uint64_t(std::int64_t(c)) : std::uint64_t(c);
    // Adding half the divisor rounds halves away from zero: 7*1/2 gives (7+1)/2 = 4, and -7*1/2
    // gives -4.
    const std::uint64_t q = (p + d / 2) / d;
    // A negative result may be one larger in magnitude than INT_MAX, so INT_MIN is still returned.
    if (q > std::uint64_t(std::numeric_limits<int>::max()) + (negative ? 1 : 0))
        return -1;
    return negative ? int(-std::int64_t(q)) : int(q);
}
