// The grid's logarithms and powers are the correctly rounded ones of
// runtime/decimal_logarithm.h, the same on every processor; the steps between
// them are the arithmetic unit's own, which round once.
#include "sweep/frequencies.h"

#include "runtime/arithmetic.h"
#include "runtime/decimal_logarithm.h"

namespace kelvo::sweep {

FrequencyGrid frequency_grid(const Range& range) {
  FrequencyGrid grid{.range = range, .log_from = {}, .log_step = {}};
  if (range.points < 2 || !range.list.empty()) return grid;
  ArithmeticEnvironment env;  // the ends are above 0: no step can fail
  grid.log_from = decimal_logarithm(range.from_mhz);
  const Extended log_to = decimal_logarithm(range.to_mhz);
  grid.log_step = divide(env, subtract(env, log_to, grid.log_from), extended_from_integer(range.points - 1));
  return grid;
}

Extended grid_frequency(const FrequencyGrid& grid, std::int64_t index) {
  if (!grid.range.list.empty()) return grid.range.list[static_cast<std::size_t>(index)];
  if (index <= 0) return grid.range.from_mhz;
  if (index >= grid.range.points - 1) return grid.range.to_mhz;
  ArithmeticEnvironment env;
  const Extended exponent = add(env, grid.log_from, multiply(env, grid.log_step, extended_from_integer(index)));
  return decimal_power(exponent);
}

}  // namespace kelvo::sweep
