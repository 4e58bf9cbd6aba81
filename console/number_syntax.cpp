// The scanner behind every keyboard number. Decimal numbers keep at most 18
// significant digits as an exact integer M and the place of the point as a
// decimal scale S, then meet the power of ten once, so a typed number is
// rounded exactly once. The powers themselves come from powers_of_ten.
#include "console/number_syntax.h"

#include <algorithm>
#include <cstdint>

#include "console/powers_of_ten.h"
#include "runtime/arithmetic.h"

namespace kelvo {
namespace {

constexpr int kept_digits_max = 18;          // 10^18 - 1 < 2^63: M is exact in Extended
constexpr int exponent_magnitude_max = 9999;
constexpr std::int64_t scale_saturates = 4933;  // 10^4932 is near the top of Extended
constexpr int power_exceeds_range = 4932;
constexpr Extended saturated_value = 0x1p127_ext;  // fits a Single, unlike 10^4933

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// 0..35 for a digit or letter, 36 for anything else: above every radix.
int radix_digit_value(char c) {
  if (is_decimal_digit(c)) return c - '0';
  const char upper = to_upper(c);
  if (upper >= 'A' && upper <= 'Z') return upper - 'A' + 10;
  return 36;
}

// text[0] is '&'.
NumberScan parse_radix_number(std::string_view text) {
  std::size_t i = 1;
  int radix = 8;  // a character that names no radix is left for the digits
  if (i < text.size()) {
    switch (to_upper(text[i])) {
      case 'H': radix = 16; ++i; break;
      case 'O':
      case 'Q': radix = 8; ++i; break;
      case 'B': radix = 2; ++i; break;
      default: break;
    }
  }
  std::uint32_t value = 0;
  bool any_digit = false;
  bool too_large = false;
  for (; i < text.size(); ++i) {
    const int digit = radix_digit_value(text[i]);
    if (digit >= radix) break;
    any_digit = true;
    // Digits past an overflow are still part of the number; only the value is lost.
    if (!too_large) {
      value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
      too_large = value > 0xFFFF;
    }
  }
  if (!any_digit) return {Extended{}, i, NumberStatus::no_digits};
  if (too_large) return {Extended{}, i, NumberStatus::out_of_range};
  const auto as_signed = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return {extended_from_integer(as_signed), i, NumberStatus::number};
}

struct DecimalParts {
  std::uint64_t mantissa = 0;  // M: the first significant digits, at most 18
  int kept = 0;                // n: the digits in M
  std::int64_t scale = 0;      // S: significant digits before the point, plus the exponent
  bool any_digit = false;      // a mantissa digit, zero or not
  bool significant = false;    // a non-zero mantissa digit
  bool negative = false;
  std::size_t used = 0;
};

// Digits with at most one point; returns the index after them.
std::size_t scan_mantissa(std::string_view text, std::size_t i, DecimalParts& parts) {
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) break;
      point = true;
      continue;
    }
    if (!is_decimal_digit(c)) break;
    parts.any_digit = true;
    if (!parts.significant && c == '0') {
      // Leading zeros carry no digit; after the point they move S down.
      if (point) --parts.scale;
      continue;
    }
    parts.significant = true;
    if (!point) ++parts.scale;
    if (parts.kept < kept_digits_max) {
      parts.mantissa = parts.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++parts.kept;
    }
  }
  return i;
}

// An exponent letter, an optional sign and digits; a letter alone is exponent 0.
std::size_t scan_exponent(std::string_view text, std::size_t i, DecimalParts& parts) {
  if (i >= text.size()) return i;
  const char letter = to_upper(text[i]);
  if (letter != 'E' && letter != 'D') return i;
  ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int magnitude = 0;
  for (; i < text.size() && is_decimal_digit(text[i]); ++i)
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), exponent_magnitude_max);
  parts.scale += negative ? -magnitude : magnitude;
  return i;
}

// The unsigned value M * 10^(S - n), or a saturated or flushed result.
NumberScan decimal_value(const DecimalParts& parts) {
  if (!parts.any_digit) return {Extended{}, parts.used, NumberStatus::no_digits};
  if (!parts.significant) return {Extended{}, parts.used, NumberStatus::number};
  if (parts.scale >= scale_saturates) return {saturated_value, parts.used, NumberStatus::out_of_range};
  if (parts.scale <= -scale_saturates) return {Extended{}, parts.used, NumberStatus::out_of_range};
  // |S| <= 4932 and 1 <= n <= 18, so the power fits an int and, when it
  // multiplies, stays below 10^4932.
  const int power = static_cast<int>(parts.scale) - parts.kept;
  const Extended mantissa = extended_from_integer(static_cast<std::int64_t>(parts.mantissa));
  if (power >= 0) return {extended_product(mantissa, power_of_ten(power)), parts.used, NumberStatus::number};
  if (power <= -power_exceeds_range) return {Extended{}, parts.used, NumberStatus::out_of_range};
  return {extended_quotient(mantissa, power_of_ten(-power)), parts.used, NumberStatus::number};
}

NumberScan parse_decimal_number(std::string_view text) {
  DecimalParts parts;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    parts.negative = text[0] == '-';
    ++i;
  }
  i = scan_mantissa(text, i, parts);
  parts.used = scan_exponent(text, i, parts);
  NumberScan scan = decimal_value(parts);
  // Last, so that every zero result keeps the sign too ("-0", "-1E-5000").
  if (parts.negative) scan.value = flip_sign(scan.value);
  return scan;
}

}  // namespace

NumberScan parse_number_text(std::string_view text) {
  if (!text.empty() && text[0] == '&') return parse_radix_number(text);
  return parse_decimal_number(text);
}

std::optional<Extended> parse_whole_number(std::string_view text) {
  const NumberScan scan = parse_number_text(text);
  if (scan.status != NumberStatus::number || scan.used != text.size()) return std::nullopt;
  return scan.value;
}

}  // namespace kelvo
