// The ten binary-step constants and the product that builds 10^p from them.
// Scaling a value and reading the digits out are left to the callers.
#include "console/powers_of_ten.h"

#include <array>
#include <cassert>
#include <cstdint>

namespace kelvo {
namespace {

// Every 10^(p mod 8) is an integer below 2^24, exact in any format.
constexpr std::array<std::int32_t, 8> small_powers = {1,      10,      100,      1000,
                                                      10000, 100000, 1000000, 10000000};

// 10^(8*2^j), j = 0..9. The compiler rounds each long double literal
// correctly, so these are the nearest Extended values; 1e8L..1e16L are exact.
constexpr std::array<Extended, 10> binary_step_powers = {
    1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};

constexpr int largest_built_power = 8 * 1024 - 1;
constexpr int large_step = 4096;

}  // namespace

Extended power_of_ten(int p) {
  assert(p >= 0);
  if (p > largest_built_power) p = largest_built_power;  // already infinite
  Extended power = small_powers[static_cast<std::size_t>(p % 8)];
  const int steps = p / 8;
  for (std::size_t j = 0; j < binary_step_powers.size(); ++j) {
    if ((steps >> j) & 1) power *= binary_step_powers[j];
  }
  return power;
}

Extended scale_by_power_of_ten(Extended value, int exponent) {
  // Widened so that the magnitude of the most negative int is representable.
  long long p = exponent < 0 ? -static_cast<long long>(exponent) : exponent;
  if (p > large_step) {
    value = exponent > 0 ? value * binary_step_powers.back() : value / binary_step_powers.back();
    p -= large_step;
  }
  if (p == 0) return value;
  const Extended power = power_of_ten(p > largest_built_power ? largest_built_power : static_cast<int>(p));
  return exponent > 0 ? value * power : value / power;
}

}  // namespace kelvo
