// The two real formats of the calculator: Single, the binary32 format in which
// every value is stored, and Extended, the 80-bit extended format in which every
// expression is evaluated. On x86-64 the compiler's long double is exactly the
// 80-bit format of the arithmetic unit; any other target must supply a software
// Extended before it builds.
#pragma once

#include <cstdint>
#include <limits>

namespace kelvo {

using Extended = long double;
using Single = float;

static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<Single>::digits == 24, "Single must be binary32");

}  // namespace kelvo
