// The two real formats of the calculator: Single, the binary32 format in which
// every value is stored, and Extended, the 80-bit extended format in which every
// expression is evaluated. Extended is the compiler's long double, which is
// either that 80-bit format itself (x86-64) or binary128 (aarch64 and others),
// which holds every 80-bit value exactly; there the software unit keeps every
// result on the 80-bit grid, so the program sees the same values either way.
#pragma once

#include <bit>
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
static_assert(!extended_is_native_80_bit || std::endian::native == std::endian::little,
              "the 80-bit format is read in the x86 layout");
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

// binary128 shares the exponent's width and bias with the 80-bit format and
// its denormals begin at the same power of two, so an 80-bit value moves into
// it field by field: the 63 fraction bits become the top of the 112. Its two
// 64-bit halves are read as integers, the high one first in memory on a
// big-endian processor, so no step depends on the byte order.
struct Binary128Halves {
  std::uint64_t high;  // sign, exponent and the top 48 fraction bits
  std::uint64_t low;
};

inline Binary128Halves binary128_halves(Extended x) {
  std::uint64_t words[2];
  static_assert(sizeof words >= sizeof x);
  std::memcpy(words, &x, sizeof x);
  if constexpr (std::endian::native == std::endian::big) return {words[0], words[1]};
  return {words[1], words[0]};
}

inline Extended from_binary128_halves(Binary128Halves h) {
  std::uint64_t words[2];
  if constexpr (std::endian::native == std::endian::big) {
    words[0] = h.high;
    words[1] = h.low;
  } else {
    words[0] = h.low;
    words[1] = h.high;
  }
  Extended x;
  static_assert(sizeof words >= sizeof x);
  std::memcpy(&x, words, sizeof x);
  return x;
}

// Where long double is binary128 the value must lie on the 80-bit grid; a NaN
// keeps the top 63 bits of its fraction.
inline ExtendedBits extended_bits(Extended x) {
  if constexpr (extended_is_native_80_bit) {
    // The x86 layout: bytes 0..7 the significand (little-endian, as the
    // processor), bytes 8..9 sign and exponent.
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &x, sizeof x);
    ExtendedBits b;
    std::memcpy(&b.significand, bytes, sizeof b.significand);
    const unsigned top = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
    b.biased_exponent = static_cast<std::uint16_t>(top & extended_all_ones_exponent);
    b.sign = (top & 0x8000u) != 0;
    return b;
  } else {
    const Binary128Halves h = binary128_halves(x);
    ExtendedBits b;
    b.sign = (h.high >> 63) != 0;
    b.biased_exponent = static_cast<std::uint16_t>((h.high >> 48) & extended_all_ones_exponent);
    const std::uint64_t fraction = ((h.high & 0xffffffffffffu) << 15) | (h.low >> 49);
    b.significand = (b.biased_exponent != 0 ? extended_integer_bit : 0) | fraction;
    return b;
  }
}

// Builds the value of the fields. Where long double is binary128 the fields
// must describe a number, an infinity or a NaN (integer bit set under a
// non-zero exponent); the other x87 patterns exist only in the native format,
// except a pseudo-denormal, which becomes the equal normal value.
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
    std::uint64_t exponent = b.biased_exponent & extended_all_ones_exponent;
    if (exponent == 0 && (b.significand & extended_integer_bit) != 0) exponent = 1;
    const std::uint64_t fraction = b.significand & ~extended_integer_bit;
    return from_binary128_halves({(b.sign ? std::uint64_t{1} << 63 : 0) | (exponent << 48) | (fraction >> 15),
                                  fraction << 49});
  }
}

}  // namespace kelvo
