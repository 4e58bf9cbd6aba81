// decimal_digits: the decimal exponent from the binary one, the scaling to an
// 18-digit integer, and the cut to the requested count with its carry. Laying
// digits out as text belongs to the free format and the fixed fields.
#include "console/decimal_digits.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "console/powers_of_ten.h"
#include "runtime/arithmetic.h"

namespace kelvo {
namespace {

constexpr int working_digits = 18;

// y = round(m * 10^(17 - k)), ties to even. rint and not nearbyint: the two
// differ only in the inexact flag, which this generator clears anyway, and
// nearbyint saves and restores the whole floating-point environment per call.
Extended scaled_integer(Extended magnitude, int k) {
  return std::rint(scale_by_power_of_ten(magnitude, 17 - k));
}

// "00" to "99": two digits for each division, half the divisions of one at a time.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes y (10^17 <= y < 10^18) as its 18 decimal digits.
void write_working_digits(Extended y, std::array<char, working_digits>& out) {
  static_assert(working_digits % 2 == 0);
  auto n = static_cast<std::uint64_t>(y);
  for (std::size_t i = working_digits; i > 0; i -= 2) {
    const std::size_t pair = 2 * static_cast<std::size_t>(n % 100);
    out[i - 2] = digit_pairs[pair];
    out[i - 1] = digit_pairs[pair + 1];
    n /= 100;
  }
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

DecimalDigits decimal_digits(Extended value, int count) {
  assert(count >= 1 && count <= max_decimal_digits);
  DecimalDigits result;
  result.count = count;
  const ExtendedBits f = extended_bits(value);

  if (f.biased_exponent == 0) {
    result.digits.fill('0');
    clear_arithmetic_flags();
    return result;
  }
  // An unnormal (integer bit clear under a non-zero exponent) is no number to
  // the arithmetic unit either: every operation on it gives a NaN.
  const bool integer_bit = (f.significand & extended_integer_bit) != 0;
  if (f.biased_exponent == extended_all_ones_exponent || !integer_bit) {
    result.finite = false;
    result.negative = f.sign;
    result.not_finite_letters =
        f.biased_exponent == extended_all_ones_exponent && (f.significand >> 48) == 0x8000 ? "INF" : "NAN";
    clear_arithmetic_flags();
    return result;
  }

  // Scale: k under-estimates log10 m by at most one for e2 >= 0, so y lands in
  // [10^17, 10^19) and one division by 10 fixes it. For e2 below about -680
  // the estimate can over-shoot by one instead; then y stays below 10^17 and
  // the scaling is redone with k - 1, so d1 is never '0'.
  const Extended magnitude = f.sign ? -value : value;
  int k = decimal_exponent_estimate(static_cast<int>(f.biased_exponent) - extended_exponent_bias);
  Extended y = scaled_integer(magnitude, k);
  if (y < 1e17L) y = scaled_integer(magnitude, --k);
  if (y >= 1e18L) {
    y = std::rint(extended_quotient(y, 10));
    ++k;
  }

  std::array<char, working_digits> d{};
  write_working_digits(y, d);

  // Cut: only digit count+1 decides, the digits behind it are never looked at.
  int exponent = k + 1;
  const int kept = count < working_digits ? count : working_digits;
  for (int i = 0; i < kept; ++i) result.digits[static_cast<std::size_t>(i)] = d[static_cast<std::size_t>(i)];
  if (count == max_decimal_digits) result.digits[working_digits] = '0';
  if (count < working_digits &&
      round_digits_half_up(result.digits.data(), static_cast<std::size_t>(count),
                           d[static_cast<std::size_t>(count)])) {
    result.digits[0] = '1';
    ++exponent;
  }

  result.negative = f.sign;
  result.exponent = static_cast<std::int16_t>(exponent);
  clear_arithmetic_flags();
  return result;
}

}  // namespace kelvo
