// Powers of ten in Extended, built one way for every user: the digit generator
// scales by them and the number syntax of entries applies them. This file owns
// only the construction and the one scaling step; the rounding mode (always to
// nearest here) and the exception flags the multiplications leave are the
// callers' business.
#pragma once

#include <cstdint>

#include "runtime/extended.h"

namespace kelvo {

// 10^p for p >= 0: the exact integer 10^(p mod 8), then, for each set bit j of
// p div 8 (j = 0..9), one multiplication by the nearest Extended to 10^(8*2^j),
// each product rounded to Extended. Exact up to 10^27. From p = 4933 on the
// product passes the Extended range and the result is infinity (the last
// multiplication raises overflow); p above 8191, whose bits the ten constants
// cannot build, gives that same infinity.
Extended power_of_ten(int p);

// A power as power_of_ten builds it, in integers: significand * 2^exponent,
// the significand's bit 63 set. The digit generator scales with these and no
// floating-point instruction.
struct BinaryPower {
  std::uint64_t significand = 0;
  int exponent = 0;
};

// The powers held in a table, 10^0 .. 10^1024: far past every Single and
// binary64 value; the rare Extended beyond them takes the unit's own path.
inline constexpr int tabled_power_limit = 1024;

// power_of_ten(p) for 0 <= p <= tabled_power_limit, the same products rounded
// the same way (64 bits, to nearest, ties to even), worked in integers.
BinaryPower tabled_power_of_ten(int p);

// value * 10^exponent in the digit generator's way: when |exponent| exceeds
// 4096, one multiplication (division for a negative exponent) by 10^4096
// first; then one multiplication by power_of_ten of what is left, or one
// division for a negative exponent, nothing for 0.
Extended scale_by_power_of_ten(Extended value, int exponent);

}  // namespace kelvo
