// Expected values written with the host's long double, for tests: ext() takes
// such a value to the nearest 80-bit value (ties to even) and host() brings an
// Extended back. Where long double holds every 80-bit value (the x87 format
// or binary128) host() is exact, and ext() rounds a binary128 value once:
// that differs from rounding the exact value only for a binary128 value
// exactly halfway between two 80-bit ones, which no expected value here is.
// Where long double is binary64 (armhf), a literal that binary64 holds comes
// through exactly, but a computed reference loses bits; the IBM double-double
// pair (ppc64el) has the bits but only a double's exponent range, so the
// references over the whole 80-bit range overflow or underflow. The tests that
// need a reference ask host_long_double_is_wide first, which asks for both the
// precision and the range.
//
// Also, for the software unit's record, the == and << that GoogleTest's
// EXPECT_EQ wants: the same fields, and the fields in hexadecimal.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <ostream>
#include <type_traits>

#include "runtime/extended.h"

namespace kelvo {

inline constexpr bool host_long_double_is_wide =
    std::numeric_limits<long double>::digits >= 64 && std::numeric_limits<long double>::max_exponent >= 16384;

inline Extended ext(long double x) {
  if (std::isnan(x)) {
    return from_extended_bits({std::signbit(x), extended_all_ones_exponent, extended_integer_bit | (extended_integer_bit >> 1)});
  }
  if (std::isinf(x)) return from_extended_bits({std::signbit(x), extended_all_ones_exponent, extended_integer_bit});
  if (x == 0) return from_extended_bits({std::signbit(x), 0, 0});
  int e = 0;
  const long double m = std::frexp(std::fabs(x), &e);  // [0.5, 1): x = m 2^e
  int biased = e - 1 + extended_exponent_bias;
  const int kept = biased >= 1 ? 64 : 64 - (1 - biased);  // a denormal keeps fewer bits
  if (biased < 1) biased = 0;
  const long double whole = std::nearbyint(std::ldexp(m, kept));
  std::uint64_t significand = 0;
  if (kept == 64 && whole >= 0x1p64L) {
    significand = extended_integer_bit;
    ++biased;
  } else {
    significand = static_cast<std::uint64_t>(whole);
    if (biased == 0 && (significand & extended_integer_bit) != 0) biased = 1;
  }
  return from_extended_bits({std::signbit(x), static_cast<std::uint16_t>(biased), significand});
}

inline long double host(Extended x) {
  const ExtendedBits b = extended_bits(x);
  long double v = 0;
  if (b.biased_exponent == extended_all_ones_exponent) {
    v = (b.significand << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                  : std::numeric_limits<long double>::quiet_NaN();
  } else if (b.significand != 0) {
    const int exponent = (b.biased_exponent == 0 ? 1 : b.biased_exponent) - extended_exponent_bias - 63;
    // In two halves, so that a binary64 long double rounds once.
    v = std::ldexp(static_cast<long double>(b.significand >> 32), exponent + 32) +
        std::ldexp(static_cast<long double>(b.significand & 0xffffffffu), exponent);
  }
  return b.sign ? -v : v;
}

template <typename T>
  requires(std::same_as<T, Extended> && !std::is_floating_point_v<T>)
bool operator==(const T& a, const T& b) {
  const ExtendedBits x = extended_bits(a);
  const ExtendedBits y = extended_bits(b);
  return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
}

template <typename T>
  requires(std::same_as<T, Extended> && !std::is_floating_point_v<T>)
std::ostream& operator<<(std::ostream& out, const T& x) {
  const ExtendedBits b = extended_bits(x);
  const std::ios_base::fmtflags flags = out.flags();
  out << (b.sign ? "-" : "+") << std::hex << "0x" << b.biased_exponent << ":0x" << b.significand << " ("
      << static_cast<double>(host(x)) << ")";
  out.flags(flags);
  return out;
}

}  // namespace kelvo

namespace kelvo {

// A table entry that reads as it is written: an Extended, a long double
// literal (through ext) or a whole number.
struct Written {
  Extended x;
  Written(Extended e) : x(e) {}
  template <std::floating_point T>
    requires(!std::same_as<T, Extended>)
  Written(T v) : x(ext(v)) {}
  template <std::integral T>
  Written(T v) : x(extended_from_integer(v)) {}
  operator Extended() const { return x; }
};

inline std::ostream& operator<<(std::ostream& out, const Written& v) { return out << v.x; }

}  // namespace kelvo

namespace kelvo {

inline constexpr Extended quiet_nan = extended_constant({false, extended_all_ones_exponent, 0xc000000000000000});

}  // namespace kelvo
