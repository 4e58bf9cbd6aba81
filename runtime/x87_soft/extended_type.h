// Extended on the software unit: its own record of the three fields, whatever
// the host's long double is. The record has no arithmetic of its own: the
// unit's operations are the only way to compute with it, so no host
// floating-point step can creep into a value.
#pragma once

#include <bit>
#include <cstdint>

namespace kelvo {

struct Extended {
  bool sign = false;
  std::uint16_t biased_exponent = 0;  // 15 bits
  std::uint64_t significand = 0;      // with its explicit integer bit

  // Only the three fields make a record: no number converts into one, not
  // even by brace elision into its first field.
  constexpr Extended() = default;
  constexpr Extended(bool s, std::uint16_t e, std::uint64_t m) : sign(s), biased_exponent(e), significand(m) {}
};

constexpr ExtendedBits extended_bits(Extended x) { return {x.sign, x.biased_exponent, x.significand}; }

constexpr Extended from_extended_bits(ExtendedBits b) {
  return {b.sign, static_cast<std::uint16_t>(b.biased_exponent & extended_all_ones_exponent), b.significand};
}

constexpr Extended extended_constant(ExtendedBits b) { return from_extended_bits(b); }

constexpr Extended flip_sign(Extended x) { return {!x.sign, x.biased_exponent, x.significand}; }

namespace extended_load {

// A binary interchange value with `fraction_bits` and an exponent field of
// `exponent_bits`, taken apart and put into the 80-bit fields: every such
// value is exact there. A signalling NaN comes in quieted, as fld loads it.
template <int fraction_bits, int exponent_bits>
constexpr Extended interchange(std::uint64_t bits) {
  constexpr int format_bias = (1 << (exponent_bits - 1)) - 1;
  constexpr std::uint64_t all_ones = (std::uint64_t{1} << exponent_bits) - 1;
  const bool sign = ((bits >> (fraction_bits + exponent_bits)) & 1) != 0;
  const std::uint64_t field = (bits >> fraction_bits) & all_ones;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
  const std::uint64_t top_of_fraction = fraction << (63 - fraction_bits);
  if (field == all_ones) {
    const std::uint64_t quiet = fraction != 0 ? std::uint64_t{1} << 62 : 0;
    return {sign, extended_all_ones_exponent, extended_integer_bit | quiet | top_of_fraction};
  }
  if (field == 0) {
    if (fraction == 0) return {sign, 0, 0};
    // fraction * 2^(1 - format_bias - fraction_bits), normalised.
    const int lead = std::countl_zero(fraction);
    const int biased = extended_exponent_bias + 63 + 1 - format_bias - fraction_bits - lead;
    return {sign, static_cast<std::uint16_t>(biased), fraction << lead};
  }
  const auto biased = static_cast<int>(field) - format_bias + extended_exponent_bias;
  return {sign, static_cast<std::uint16_t>(biased), extended_integer_bit | top_of_fraction};
}

}  // namespace extended_load

// fild and fld: every 64-bit integer, Single and binary64 value is exact.
constexpr Extended extended_from_integer(std::int64_t value) {
  if (value == 0) return {};
  const bool sign = value < 0;
  const std::uint64_t m = sign ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  const int lead = std::countl_zero(m);
  return {sign, static_cast<std::uint16_t>(extended_exponent_bias + 63 - lead), m << lead};
}

// __builtin_bit_cast is std::bit_cast, which not every C++ library of the
// targets has yet (the web build's).
constexpr Extended extended_from_single(float value) {
  return extended_load::interchange<23, 8>(__builtin_bit_cast(std::uint32_t, value));
}

constexpr Extended extended_from_double(double value) {
  return extended_load::interchange<52, 11>(__builtin_bit_cast(std::uint64_t, value));
}

}  // namespace kelvo
