// The one digit generator: an Extended value becomes a fixed count of rounded
// decimal digits and a decimal exponent, not text. The free format and the
// fixed fields lay the digits out; the powers of ten come from powers_of_ten.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/extended.h"

namespace kelvo {

inline constexpr int max_decimal_digits = 19;

// For a finite value the magnitude, rounded to count digits, is
// 0.d1 d2 ... d(count) x 10^exponent, with d1 not '0' unless the value is 0.
// Zero (either sign, and every Extended denormal) is count '0' digits with
// exponent 1 and negative false.
struct DecimalDigits {
  bool negative = false;
  bool finite = true;
  std::array<char, max_decimal_digits> digits{};  // '0'..'9'; only [0, count) hold digits
  int count = 0;
  std::int16_t exponent = 1;
  std::string_view not_finite_letters;  // "INF" or "NAN" when !finite
};

inline constexpr int decimal_integer_digits = 18;

// 10^0 to 10^18: the scales of the generator's working integer.
inline constexpr std::array<std::uint64_t, decimal_integer_digits + 1> whole_powers_of_ten = [] {
  std::array<std::uint64_t, decimal_integer_digits + 1> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// "00" to "99": two digits for each division, half the divisions of one at a time.
inline constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The generator's working integer before any cut: for a finite non-zero value
// the magnitude is y x 10^(exponent - 18), y rounded as below and within one
// unit of the exact value, 10^17 <= y < 10^18, so y's digits are the d1..d18
// of every count. Zero (either sign, and every
// Extended denormal) is y = 0 with exponent 1 and negative false. A layout
// that rounds to its own positions works on y in integers and writes only the
// digits it shows.
struct DecimalInteger {
  bool negative = false;
  bool finite = true;
  std::uint64_t digits = 0;  // y
  std::int16_t exponent = 1;
  std::string_view not_finite_letters;  // "INF" or "NAN" when !finite
};

DecimalInteger decimal_integer(Extended value);
// The same from the value's fields, for a caller that has them already.
DecimalInteger decimal_integer(ExtendedBits bits);

// count is 1..19. Every finite non-zero value passes through an 18-digit
// integer y = round(m * 10^(17-k)), so count <= 17 rounds half up on digit
// count+1 of y alone, while 18 and 19 take y's digits unrounded (the 19th
// position is '0'). Example: decimal_digits(0.5L, 3) is {"500", exponent 0}.
// y is the unit's own result, rounded as it rounds (the product or quotient by
// the power to 64 bits, then to a whole number, to nearest, ties to even), but
// worked in integers wherever the power is tabled: no exception and no flag.
// Beyond, the unit computes it and its flags are cleared after, so the
// generator never leaves a flag of its own.
DecimalDigits decimal_digits(Extended value, int count);

// floor(e2 * log10 2) or one less for 0 <= e2 <= 16384; floor(e2 * log10 2)
// or one more for -16446 <= e2 < 0 (the binary exponents of every finite
// Extended, denormals included). The digit generator corrects the miss by one.
int decimal_exponent_estimate(int e2);

// The one decimal carry: rounds the first `kept` digits half up on `next`, the
// digit right after them, alone. Returns true when the carry ran out of the
// first digit; the kept digits are then all '0' and the caller places the '1'.
bool round_digits_half_up(char* digits, std::size_t kept, char next);

}  // namespace kelvo
