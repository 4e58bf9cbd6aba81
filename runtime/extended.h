// The two real formats of the calculator: Single, the binary32 format in which
// every value is stored, and Extended, the 80-bit extended format in which every
// expression is evaluated. Extended is the compiler's long double, which is
// either that 80-bit format itself (x86-64) or binary128 (aarch64 and others),
// which holds every 80-bit value exactly; there the software unit keeps every
// result on the 80-bit grid, so the program sees the same values either way.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kelvo {

using Extended = long double;
using Single = float;

// True when long double is the 80-bit format, so that it can also hold the
// patterns that only the x87 unit knows (pseudo-denormals, unnormals).
inline constexpr bool extended_is_native_80_bit = std::numeric_limits<Extended>::digits == 64;

static_assert(std::numeric_limits<Extended>::max_exponent == 16384 &&
                  (extended_is_native_80_bit || std::numeric_limits<Extended>::digits == 113),
              "Extended must be the 80-bit extended format or binary128");
static_assert(std::numeric_limits<Single>::digits == 24, "Single must be binary32");

inline constexpr int extended_exponent_bias = 16383;
inline constexpr std::uint16_t extended_all_ones_exponent = 0x7fff;
inline constexpr std::uint64_t extended_integer_bit = std::uint64_t{1} << 63;

// The fields of an 80-bit value: sign, 15-bit biased exponent, and the 64-bit
// significand with its explicit integer bit (bit 63).
struct ExtendedBits {
  bool sign = false;
  std::uint16_t biased_exponent = 0;
  std::uint64_t significand = 0;
};

// Where long double is binary128 the value must lie on the 80-bit grid; a NaN
// keeps the top 63 bits of its fraction.
inline ExtendedBits extended_bits(Extended x) {
  if constexpr (extended_is_native_80_bit) {
    // x86-64 layout: bytes 0..7 the significand, bytes 8..9 sign and exponent.
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &x, sizeof x);
    ExtendedBits b;
    std::memcpy(&b.significand, bytes, sizeof b.significand);
    const unsigned top = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
    b.biased_exponent = static_cast<std::uint16_t>(top & extended_all_ones_exponent);
    b.sign = (top & 0x8000u) != 0;
    return b;
  } else {
    // binary128 shares the exponent's width and bias with the 80-bit format.
    ExtendedBits b;
    b.sign = std::signbit(x);
    const Extended magnitude = std::fabs(x);
    if (std::isnan(x)) {
      unsigned char bytes[sizeof(Extended)];
      std::memcpy(bytes, &x, sizeof x);
      std::uint64_t high;  // little-endian: sign, exponent and the top 48 fraction bits
      std::uint64_t low;
      std::memcpy(&low, bytes, 8);
      std::memcpy(&high, bytes + 8, 8);
      b.biased_exponent = extended_all_ones_exponent;
      b.significand = extended_integer_bit | ((high & 0xffffffffffffu) << 15) | (low >> 49);
    } else if (std::isinf(x)) {
      b.biased_exponent = extended_all_ones_exponent;
      b.significand = extended_integer_bit;
    } else if (magnitude != 0) {
      int e = 0;
      const Extended fraction = std::frexp(magnitude, &e);  // [0.5, 1), exact
      int biased = e - 1 + extended_exponent_bias;
      if (biased >= 1) {
        b.significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
      } else {
        // An 80-bit denormal: a normal binary128 value below 2^-16382.
        b.significand = static_cast<std::uint64_t>(std::ldexp(magnitude, 16382 + 63));
        biased = 0;
      }
      b.biased_exponent = static_cast<std::uint16_t>(biased);
    }
    return b;
  }
}

// Builds the value of the fields. Where long double is binary128 the fields
// must describe a number, an infinity or a NaN (integer bit set under a
// non-zero exponent); the other x87 patterns exist only in the native format.
inline Extended from_extended_bits(ExtendedBits b) {
  if constexpr (extended_is_native_80_bit) {
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &b.significand, sizeof b.significand);
    const unsigned top = (b.sign ? 0x8000u : 0u) | (b.biased_exponent & extended_all_ones_exponent);
    bytes[8] = static_cast<unsigned char>(top & 0xff);
    bytes[9] = static_cast<unsigned char>(top >> 8);
    // The empty statement hides the bytes from the optimiser: a compiler that
    // folded the copy into a constant would normalise the patterns that its
    // own model of the format lacks (a pseudo-denormal, an unnormal).
    asm volatile("" : : "r"(bytes) : "memory");
    Extended x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
  } else {
    Extended x;
    if (b.biased_exponent == extended_all_ones_exponent) {
      const std::uint64_t fraction = b.significand & ~extended_integer_bit;
      if (fraction == 0) {
        x = std::numeric_limits<Extended>::infinity();
      } else {
        const std::uint64_t high = (std::uint64_t{0x7fff} << 48) | (fraction >> 15);
        const std::uint64_t low = fraction << 49;
        unsigned char bytes[sizeof(Extended)];
        std::memcpy(bytes, &low, 8);
        std::memcpy(bytes + 8, &high, 8);
        std::memcpy(&x, bytes, sizeof x);
      }
    } else {
      const int exponent = (b.biased_exponent == 0 ? 1 : b.biased_exponent) - extended_exponent_bias - 63;
      x = std::ldexp(static_cast<Extended>(b.significand), exponent);
    }
    return b.sign ? -x : x;
  }
}

}  // namespace kelvo
