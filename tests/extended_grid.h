// Expected values on the 80-bit grid for tests that write them as long double
// expressions: where long double is binary128 a literal or a C library result
// carries 113 bits, and nearest_extended rounds it to the nearest 80-bit value
// (ties to even, with the 80-bit denormals). That second rounding differs from
// rounding the exact value once only when the binary128 value lies exactly
// halfway between two 80-bit values; no expected value here does.
#pragma once

#include <algorithm>
#include <cmath>

#include "runtime/extended.h"

namespace kelvo {

inline Extended nearest_extended(Extended x) {
  if constexpr (extended_is_native_80_bit) {
    return x;
  } else {
    if (!std::isfinite(x) || x == 0) return x;
    const int quantum = std::max(std::ilogb(x) - 63, -16445);
    return std::ldexp(std::rint(std::ldexp(x, -quantum)), quantum);  // beyond the range: infinity
  }
}

}  // namespace kelvo
