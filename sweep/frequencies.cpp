// The logarithm and the power come from the C library in long double; where
// that is binary128 their results carry 113 bits and are rounded here, while
// the steps between them are the arithmetic unit's own, which round once.
#include "sweep/frequencies.h"

#include <algorithm>
#include <cmath>

#include "runtime/arithmetic.h"

namespace kelvo::sweep {

Extended nearest_extended(Extended x) {
  if constexpr (extended_is_native_80_bit) {
    return x;
  } else {
    if (!std::isfinite(x) || x == 0) return x;
    // The grid's spacing at x: 64 significant bits, never finer than the
    // denormals' 2^-16445. Scaling by it is exact; so is scaling back, or it
    // overflows to infinity as the 80-bit format would.
    const int quantum = std::max(std::ilogb(x) - 63, -16445);
    return std::ldexp(std::nearbyint(std::ldexp(x, -quantum)), quantum);
  }
}

FrequencyGrid frequency_grid(const Range& range) {
  FrequencyGrid grid{.range = range, .log_from = 0, .log_step = 0};
  if (range.points < 2) return grid;
  ArithmeticEnvironment env;  // the ends are above 0: no step can fail
  grid.log_from = nearest_extended(std::log10(range.from_mhz));
  const Extended log_to = nearest_extended(std::log10(range.to_mhz));
  grid.log_step = divide(env, subtract(env, log_to, grid.log_from), static_cast<Extended>(range.points - 1));
  return grid;
}

Extended grid_frequency(const FrequencyGrid& grid, std::int64_t index) {
  if (index <= 0) return grid.range.from_mhz;
  if (index >= grid.range.points - 1) return grid.range.to_mhz;
  ArithmeticEnvironment env;
  const Extended exponent = add(env, grid.log_from, multiply(env, grid.log_step, static_cast<Extended>(index)));
  return nearest_extended(std::pow(10.0L, exponent));
}

}  // namespace kelvo::sweep
