// decimal_digits: the decimal exponent from the binary one, the scaling to an
// 18-digit integer, and the cut to the requested count with its carry. Laying
// digits out as text belongs to the free format and the fixed fields.
#include "console/decimal_digits.h"

#include <cassert>
#include <cstdint>

#include "console/powers_of_ten.h"
#include "runtime/arithmetic.h"
#include "runtime/wide_integer.h"

namespace kelvo {
namespace {

constexpr int working_digits = decimal_integer_digits;

// The unit's way, for the values beyond the tabled powers: y = round(m *
// 10^p), ties to even, a whole number in [10^16, 2^64) read from its fields.
// The caller clears the unit's flags after.
std::uint64_t unit_scaled_integer(Extended m, int p) {
  const ExtendedBits w = extended_bits(extended_nearest_whole(scale_by_power_of_ten(m, p)));
  const int fraction_bits = 63 - (w.biased_exponent - extended_exponent_bias);
  return fraction_bits < 0 || fraction_bits > 63 ? 0 : w.significand >> fraction_bits;
}

// significand * 2^exponent rounded to a whole number, ties to even. Here the
// value lies in [10^16, 2^64), so the shift is 0 to 63 places to the right.
bool round_to_whole(std::uint64_t significand, int exponent, std::uint64_t& whole) {
  if (exponent > 0 || exponent < -63) return false;
  if (exponent == 0) {
    whole = significand;
    return true;
  }
  const int shift = -exponent;
  const std::uint64_t fraction = significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  whole = significand >> shift;
  if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
  return true;
}

// y = round(m * 2^e * 10^p) with the unit's two roundings: the product (or
// the quotient, for p < 0) rounded to 64 bits to nearest, ties to even, and
// that rounded to a whole number. False when 10^|p| is not tabled.
bool integer_scaled(std::uint64_t m, int e, int p, std::uint64_t& y) {
  if (p == 0) return round_to_whole(m, e, y);
  if (p > tabled_power_limit || -p > tabled_power_limit) return false;
  const BinaryPower power = tabled_power_of_ten(p > 0 ? p : -p);
  std::uint64_t kept;
  int exponent;
  bool above_half;  // the dropped part exceeds half a unit of kept
  bool at_half;     // it is exactly half
  if (p > 0) {
    const wide::U128 x = wide::multiply(m, power.significand);  // [2^126, 2^128)
    const int dropped = (x.high >> 63) != 0 ? 64 : 63;
    kept = wide::shift_right(x, dropped).low;
    const wide::U128 rest = wide::low_bits(x, dropped);
    const wide::U128 half = wide::shift_left({0, 1}, dropped - 1);
    above_half = wide::less(half, rest);
    at_half = rest == half;
    exponent = e + power.exponent + dropped;
  } else {
    // m * 2^64 / P lies in (2^63, 2^65): 64 or 65 quotient bits.
    std::uint64_t remainder = 0;
    wide::U128 quotient = wide::divide_whole({m, 0}, power.significand, remainder);
    exponent = e - 64 - power.exponent;
    if (quotient.high != 0) {
      const bool low_bit = (quotient.low & 1) != 0;
      quotient = wide::shift_right(quotient, 1);
      ++exponent;
      above_half = low_bit && remainder != 0;
      at_half = low_bit && remainder == 0;
    } else {
      const wide::U128 twice = wide::shift_left({0, remainder}, 1);
      above_half = wide::less({0, power.significand}, twice);
      at_half = twice == wide::U128{0, power.significand};
    }
    kept = quotient.low;
  }
  if (above_half || (at_half && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return round_to_whole(kept, exponent, y);
}

[[gnu::always_inline]] inline void put_four(std::uint32_t n, char* out) {  // n < 10^4
  const std::size_t high = 2 * static_cast<std::size_t>(n / 100);
  const std::size_t low = 2 * static_cast<std::size_t>(n % 100);
  out[0] = digit_pairs[high];
  out[1] = digit_pairs[high + 1];
  out[2] = digit_pairs[low];
  out[3] = digit_pairs[low + 1];
}

[[gnu::always_inline]] inline void put_nine(std::uint32_t n, char* out) {  // n < 10^9
  out[0] = static_cast<char>('0' + n / 100000000);
  const std::uint32_t rest = n % 100000000;
  put_four(rest / 10000, out + 1);
  put_four(rest % 10000, out + 5);
}

// Writes the first `needed` of y's 18 decimal digits (10^17 <= y < 10^18), or
// a few more: the halves of nine digits each split into short independent
// chains, and a count of 8 or less needs the first half alone.
void write_working_digits(std::uint64_t y, int needed, char* out) {
  constexpr std::uint64_t half = 1000000000;
  put_nine(static_cast<std::uint32_t>(y / half), out);
  if (needed > 9) put_nine(static_cast<std::uint32_t>(y % half), out + 9);
}

}  // namespace

int decimal_exponent_estimate(int e2) {
  assert(e2 >= -16446 && e2 <= 16384);
  // 19728 / 2^16 lies 4.6e-6 below log10 2, and the shift rounds toward minus
  // infinity, so over this range the product is e2 * log10 2 lowered by less
  // than 0.076 for e2 >= 0 and raised by less than 0.076 for e2 < 0.
  return (e2 * 19728) >> 16;
}

bool round_digits_half_up(char* digits, std::size_t kept, char next) {
  if (next < '5') return false;
  for (std::size_t i = kept; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

namespace {

// decimal_integer, inlined into decimal_digits.
[[gnu::always_inline]] inline DecimalInteger scaled_integer(ExtendedBits f) {
  DecimalInteger result;

  if (f.biased_exponent == 0) return result;
  // An unnormal (integer bit clear under a non-zero exponent) is no number to
  // the arithmetic unit either: every operation on it gives a NaN.
  const bool integer_bit = (f.significand & extended_integer_bit) != 0;
  if (f.biased_exponent == extended_all_ones_exponent || !integer_bit) {
    result.finite = false;
    result.negative = f.sign;
    result.not_finite_letters =
        f.biased_exponent == extended_all_ones_exponent && (f.significand >> 48) == 0x8000 ? "INF" : "NAN";
    return result;
  }

  // Scale: k under-estimates log10 m by at most one for e2 >= 0, so y lands in
  // [10^17, 10^19) and one division by 10 fixes it. For e2 below about -680
  // the estimate can over-shoot by one instead; then y stays below 10^17 and
  // the scaling is redone with k - 1, so d1 is never '0'. The scaling is
  // integer work wherever the power is tabled; beyond, the unit does it and
  // its flags are cleared after.
  const int e2 = static_cast<int>(f.biased_exponent) - extended_exponent_bias;
  const int e = e2 - 63;  // magnitude = significand * 2^e
  int k = decimal_exponent_estimate(e2);
  const auto scaled = [&](int p) {
    std::uint64_t y;
    if (integer_scaled(f.significand, e, p, y)) return y;
    y = unit_scaled_integer(from_extended_bits({false, f.biased_exponent, f.significand}), p);
    clear_arithmetic_flags();
    return y;
  };
  constexpr std::uint64_t ten_to_17 = 100000000000000000u;
  std::uint64_t y = scaled(17 - k);
  if (y < ten_to_17) {
    --k;
    y = scaled(17 - k);
  }
  if (y >= 10 * ten_to_17) {
    // The unit's y / 10 keeps 4 or more bits below the point, so its rounding
    // to a whole number is that of the exact quotient: no tie appears or vanishes.
    const std::uint64_t rest = y % 10;
    y /= 10;
    if (rest > 5 || (rest == 5 && (y & 1) != 0)) ++y;
    ++k;
  }

  result.negative = f.sign;
  result.digits = y;
  result.exponent = static_cast<std::int16_t>(k + 1);
  return result;
}

}  // namespace

DecimalInteger decimal_integer(ExtendedBits bits) { return scaled_integer(bits); }

DecimalInteger decimal_integer(Extended value) { return scaled_integer(extended_bits(value)); }

DecimalDigits decimal_digits(Extended value, int count) {
  assert(count >= 1 && count <= max_decimal_digits);
  const DecimalInteger scaled = scaled_integer(extended_bits(value));
  DecimalDigits result;
  result.count = count;
  if (!scaled.finite) {
    result.finite = false;
    result.negative = scaled.negative;
    result.not_finite_letters = scaled.not_finite_letters;
    return result;
  }
  if (scaled.digits == 0) {
    result.digits.fill('0');
    return result;
  }
  // The working digits go straight into the result; only digit count+1
  // decides the cut, the digits behind it are never looked at.
  static_assert(max_decimal_digits >= working_digits);
  write_working_digits(scaled.digits, count + 1, result.digits.data());
  int exponent = scaled.exponent;
  if (count == max_decimal_digits) result.digits[working_digits] = '0';
  if (count < working_digits &&
      round_digits_half_up(result.digits.data(), static_cast<std::size_t>(count),
                           result.digits[static_cast<std::size_t>(count)])) {
    result.digits[0] = '1';
    ++exponent;
  }

  result.negative = scaled.negative;
  result.exponent = static_cast<std::int16_t>(exponent);
  return result;
}

}  // namespace kelvo
