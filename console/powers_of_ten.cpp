// The ten binary-step constants and the product that builds 10^p from them.
// Scaling a value and reading the digits out are left to the callers.
#include "console/powers_of_ten.h"

#include <array>
#include <cassert>
#include <cstdint>

#include "runtime/arithmetic.h"
#include "runtime/wide_integer.h"

namespace kelvo {
namespace {

// Every 10^(p mod 8) is an integer below 2^24, exact in any format.
constexpr std::array<std::int32_t, 8> small_powers = {1,      10,      100,      1000,
                                                      10000, 100000, 1000000, 10000000};

// 10^(8*2^j), j = 0..9, each the nearest 80-bit value, written with its 64-bit
// significand; the first two are exact.
constexpr std::array<Extended, 10> binary_step_powers = {
    0xb.ebc2p+23_ext,           0x8.e1bc9bf04p+50_ext,      0x9.dc5ada82b70b59ep+103_ext,
    0xc.2781f49ffcfa6d5p+209_ext, 0x9.3ba47c980e98cep+422_ext, 0xa.a7eebfb9df9de8ep+847_ext,
    0xe.319a0aea60e91c7p+1697_ext, 0xc.976758681750c17p+3398_ext, 0x9.e8b3b5dc53d5de5p+6800_ext,
    0xc.46052028a20979bp+13603_ext};

constexpr int largest_built_power = 8 * 1024 - 1;
constexpr int large_step = 4096;

// The same constants as significand and binary exponent.
constexpr std::array<BinaryPower, 10> binary_step_bits = {{
    {0xbebc200000000000u, -37},
    {0x8e1bc9bf04000000u, -10},
    {0x9dc5ada82b70b59eu, 43},
    {0xc2781f49ffcfa6d5u, 149},
    {0x93ba47c980e98ce0u, 362},
    {0xaa7eebfb9df9de8eu, 787},
    {0xe319a0aea60e91c7u, 1637},
    {0xc976758681750c17u, 3338},
    {0x9e8b3b5dc53d5de5u, 6740},
    {0xc46052028a20979bu, 13543},
}};

// a * b rounded to 64 bits, to nearest, ties to even, as the unit multiplies
// two normal values whose product stays in range.
constexpr BinaryPower rounded_product(BinaryPower a, BinaryPower b) {
  const wide::U128 x = wide::multiply(a.significand, b.significand);  // [2^126, 2^128)
  const int dropped = (x.high >> 63) != 0 ? 64 : 63;
  auto kept = wide::shift_right(x, dropped).low;
  const wide::U128 rest = wide::low_bits(x, dropped);
  const wide::U128 half = wide::shift_left({0, 1}, dropped - 1);
  int exponent = a.exponent + b.exponent + dropped;
  if (wide::less(half, rest) || (rest == half && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {kept, exponent};
}

constexpr BinaryPower built_power_bits(int p) {
  std::uint64_t small = static_cast<std::uint64_t>(small_powers[static_cast<std::size_t>(p % 8)]);
  int exponent = 0;
  while ((small >> 63) == 0) {
    small <<= 1;
    --exponent;
  }
  BinaryPower power{small, exponent};
  const int steps = p / 8;
  for (std::size_t j = 0; j < binary_step_bits.size(); ++j) {
    if ((steps >> j) & 1) power = rounded_product(power, binary_step_bits[j]);
  }
  return power;
}

constexpr std::array<BinaryPower, tabled_power_limit + 1> tabled_powers = [] {
  std::array<BinaryPower, tabled_power_limit + 1> powers{};
  for (int p = 0; p <= tabled_power_limit; ++p) powers[static_cast<std::size_t>(p)] = built_power_bits(p);
  return powers;
}();

}  // namespace

BinaryPower tabled_power_of_ten(int p) {
  assert(p >= 0 && p <= tabled_power_limit);
  return tabled_powers[static_cast<std::size_t>(p)];
}

Extended power_of_ten(int p) {
  assert(p >= 0);
  if (p > largest_built_power) p = largest_built_power;  // already infinite
  Extended power = extended_from_integer(small_powers[static_cast<std::size_t>(p % 8)]);
  const int steps = p / 8;
  for (std::size_t j = 0; j < binary_step_powers.size(); ++j) {
    if ((steps >> j) & 1) power = extended_product(power, binary_step_powers[j]);
  }
  return power;
}

Extended scale_by_power_of_ten(Extended value, int exponent) {
  // Widened so that the magnitude of the most negative int is representable.
  long long p = exponent < 0 ? -static_cast<long long>(exponent) : exponent;
  if (p > large_step) {
    value = exponent > 0 ? extended_product(value, binary_step_powers.back())
                         : extended_quotient(value, binary_step_powers.back());
    p -= large_step;
  }
  if (p == 0) return value;
  const Extended power = power_of_ten(p > largest_built_power ? largest_built_power : static_cast<int>(p));
  return exponent > 0 ? extended_product(value, power) : extended_quotient(value, power);
}

}  // namespace kelvo
