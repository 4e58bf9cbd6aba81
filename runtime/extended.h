// The two real formats of the calculator: Single, the binary32 format in which
// every value is stored, and Extended, the 80-bit extended format in which every
// expression is evaluated. What an Extended is depends on the arithmetic unit
// the build chose (extended_type.h of runtime/x87_hardware or runtime/x87_soft,
// found through the include path): the processor's own 80-bit long double, or
// the software unit's record of the three fields. Either way it holds every
// 80-bit pattern, and code outside the unit touches its values only through
// the unit's operations (runtime/arithmetic.h), the exact loads and the bit
// access below, so the program computes the same values with either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kelvo {

using Single = float;
static_assert(std::numeric_limits<Single>::digits == 24 && std::numeric_limits<Single>::is_iec559,
              "Single must be binary32");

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

}  // namespace kelvo

// Extended itself, with, for every unit:
//   ExtendedBits extended_bits(Extended) and Extended from_extended_bits(ExtendedBits);
//   constexpr Extended extended_constant(ExtendedBits), for a canonical value;
//   constexpr Extended flip_sign(Extended): exact, no operation of the unit,
//   so no flag (as fchs), NaNs included;
//   constexpr Extended extended_from_integer(std::int64_t), extended_from_single(Single)
//   and extended_from_double(double), the exact loads of the unit's fild and fld.
#include "extended_type.h"

namespace kelvo {

// Exact constants without the host's long double: `0xb.504f333f9de6484p-3_ext`
// (a hexadecimal significand of at most 64 bits and a binary exponent) or
// `65536_ext` (a decimal integer below 2^64). A literal that the format cannot
// hold exactly as a normal number or zero does not compile.
namespace extended_literal {

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// value = significand * 2^exponent, exactly.
template <char... text>
consteval ExtendedBits parse() {
  constexpr char chars[] = {text..., '\0'};
  std::uint64_t significand = 0;
  long exponent = 0;
  std::size_t i = 0;
  auto take = [&](std::uint64_t digit, int bits_per_digit, std::uint64_t base) {
    // A digit that would push bits off the top must be zero and only scales.
    if (significand > (~std::uint64_t{0} - digit) / base) {
      if (digit != 0) throw "the literal has more than 64 significant bits";
      exponent += bits_per_digit;
      return false;
    }
    significand = significand * base + digit;
    return true;
  };
  if (chars[0] == '0' && (chars[1] == 'x' || chars[1] == 'X')) {
    i = 2;
    bool point = false;
    for (; chars[i] != '\0' && chars[i] != 'p' && chars[i] != 'P'; ++i) {
      if (chars[i] == '\'') continue;
      if (chars[i] == '.') {
        point = true;
        continue;
      }
      const int d = hex_digit(chars[i]);
      if (d < 0) throw "not a hexadecimal digit";
      take(static_cast<std::uint64_t>(d), 4, 16);
      if (point) exponent -= 4;
    }
    if (chars[i] != '\0') {
      ++i;
      bool negative = false;
      if (chars[i] == '-' || chars[i] == '+') negative = chars[i++] == '-';
      long e = 0;
      for (; chars[i] != '\0'; ++i) {
        if (chars[i] < '0' || chars[i] > '9') throw "not a binary exponent";
        e = e * 10 + (chars[i] - '0');
        if (e > 100000) throw "the exponent is out of range";
      }
      exponent += negative ? -e : e;
    }
  } else {
    for (; chars[i] != '\0'; ++i) {
      if (chars[i] == '\'') continue;
      if (chars[i] < '0' || chars[i] > '9') throw "only whole decimal numbers are exact";
      if (!take(static_cast<std::uint64_t>(chars[i] - '0'), 0, 10)) throw "the number is 2^64 or more";
    }
  }
  if (significand == 0) return {};
  int shift = 0;
  while ((significand << shift & extended_integer_bit) == 0) ++shift;
  const long biased = exponent + 63 - shift + extended_exponent_bias;
  if (biased < 1 || biased >= extended_all_ones_exponent) throw "the literal is no normal 80-bit number";
  return {false, static_cast<std::uint16_t>(biased), significand << shift};
}

}  // namespace extended_literal

template <char... text>
consteval Extended operator""_ext() {
  return extended_constant(extended_literal::parse<text...>());
}

// The sign bit, whatever the value (zeros and NaNs included).
inline bool sign_bit(Extended x) { return extended_bits(x).sign; }

// x with the sign bit cleared or flipped: exact, and no operation of the
// unit, so no flag (as fabs and fchs).
inline Extended magnitude(Extended x) {
  ExtendedBits b = extended_bits(x);
  b.sign = false;
  return from_extended_bits(b);
}

// What a value is, from its fields. The x87-only patterns (unnormals,
// pseudo-infinities and pseudo-NaNs) count as NaN, as the unit treats them.
enum class ExtendedClass { zero, denormal, normal, infinity, nan };

inline ExtendedClass classify(Extended x) {
  const ExtendedBits b = extended_bits(x);
  const bool integer_bit = (b.significand & extended_integer_bit) != 0;
  if (b.biased_exponent == extended_all_ones_exponent) {
    return integer_bit && (b.significand & ~extended_integer_bit) == 0 ? ExtendedClass::infinity : ExtendedClass::nan;
  }
  if (b.biased_exponent == 0) return b.significand == 0 ? ExtendedClass::zero : ExtendedClass::denormal;
  return integer_bit ? ExtendedClass::normal : ExtendedClass::nan;
}

inline bool is_finite(Extended x) {
  const ExtendedClass c = classify(x);
  return c != ExtendedClass::infinity && c != ExtendedClass::nan;
}

inline constexpr Extended extended_infinity = extended_constant({false, extended_all_ones_exponent, extended_integer_bit});
// The unit's default not-a-number (the "real indefinite"), negative.
inline constexpr Extended extended_indefinite =
    extended_constant({true, extended_all_ones_exponent, extended_integer_bit | (std::uint64_t{1} << 62)});
inline constexpr Extended extended_max = extended_constant({false, 0x7ffe, ~std::uint64_t{0}});

}  // namespace kelvo
