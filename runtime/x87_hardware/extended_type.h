// Extended on the processor's unit: the compiler's long double, which is the
// 80-bit format itself in the x86 layout (bytes 0..7 the significand,
// little-endian, bytes 8..9 sign and exponent).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kelvo {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64 && std::numeric_limits<Extended>::max_exponent == 16384,
              "the processor's unit needs long double to be the 80-bit format");
static_assert(std::endian::native == std::endian::little, "the 80-bit format is read in the x86 layout");

namespace extended_layout {
struct Bytes {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::uint16_t unused[(sizeof(Extended) - 10) / 2];
};
static_assert(sizeof(Bytes) == sizeof(Extended));
}  // namespace extended_layout

inline ExtendedBits extended_bits(Extended x) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &x, sizeof x);
  ExtendedBits b;
  std::memcpy(&b.significand, bytes, sizeof b.significand);
  const unsigned top = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
  b.biased_exponent = static_cast<std::uint16_t>(top & extended_all_ones_exponent);
  b.sign = (top & 0x8000u) != 0;
  return b;
}

// Any pattern, the x87-only ones (pseudo-denormals, unnormals) included.
inline Extended from_extended_bits(ExtendedBits b) {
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
}

constexpr Extended extended_constant(ExtendedBits b) {
  return std::bit_cast<Extended>(extended_layout::Bytes{
      b.significand,
      static_cast<std::uint16_t>((b.sign ? 0x8000u : 0u) | (b.biased_exponent & extended_all_ones_exponent)),
      {}});
}

constexpr Extended flip_sign(Extended x) { return -x; }

// fild and fld: every 64-bit integer, Single and binary64 value is exact.
constexpr Extended extended_from_integer(std::int64_t value) { return static_cast<Extended>(value); }
constexpr Extended extended_from_single(float value) { return value; }
constexpr Extended extended_from_double(double value) { return value; }

}  // namespace kelvo
