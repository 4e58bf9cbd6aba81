// log10 x and 10^y correctly rounded to the 80-bit format (to nearest, ties to
// even), in integer code: the same values on every processor and with either
// arithmetic unit. For the frequency grid of a sweep, whose points must not
// depend on the C library of the target. Nothing is flagged or recorded.
#pragma once

#include "runtime/extended.h"

namespace kelvo {

// x > 0 and finite; anything else gives the unit's indefinite NaN.
Extended decimal_logarithm(Extended x);

// y finite; beyond the format's range infinity or 0, and a NaN or an
// infinity gives the unit's indefinite NaN.
Extended decimal_power(Extended y);

}  // namespace kelvo
